// Screen recording outside the shell: a browser that is always there, the address check of the
// back end's shape, a login kept per profile in memory, an explore session on a fixed example
// page (a heading, two buttons and a text box) and a recording of two seconds per step, full HD
// across for the desktop layout and upright otherwise.
import { thScreenrec } from "../../i18n/thScreenrec";
import type { PageSnapshot, RecordResult } from "../commands.gen";
import { pageError } from "../errors";
import { runProgress } from "./progress";
import type { FakeAnswers } from "./table";

const T = thScreenrec.fake;
const STEP_SECONDS = 2;

const logins = new Map<string, { open: boolean; hasProfile: boolean }>();
const sessions = new Map<string, string>();
let sessionCount = 0;

function checkUrl(text: string): { url: string; host: string; origin: string } {
  let parsed: URL;
  try {
    parsed = new URL(text.trim());
  } catch {
    throw pageError("invalid_request", thScreenrec.url.bad);
  }
  if ((parsed.protocol !== "http:" && parsed.protocol !== "https:") || !parsed.hostname) {
    throw pageError("url_refused", thScreenrec.url.bad);
  }
  parsed.hash = "";
  return { url: parsed.href, host: parsed.hostname, origin: parsed.origin };
}

function snapshot(url: string): PageSnapshot {
  return {
    url,
    title: T.title,
    text: [
      `heading "${T.heading}"`,
      `textbox "${T.reason}"`,
      `button "${T.submit}"`,
      `button "${T.cancel}"`,
    ].join("\n"),
    echoedWrites: 0,
    blockedOffsite: [],
  };
}

function session(sessionId: string): string {
  const url = sessions.get(sessionId);
  if (url === undefined) throw pageError("session_closed", T.closed);
  return url;
}

/** A grey 16:9 picture standing for the page. */
const SCREENSHOT =
  "data:image/svg+xml;base64," +
  btoa(
    '<svg xmlns="http://www.w3.org/2000/svg" width="320" height="180"><rect width="320" height="180" fill="#e5e7eb"/></svg>',
  );

export const screenrecAnswers: FakeAnswers = {
  screenrec_status: () => ({ browser: { path: "chrome", kind: "chrome" }, ffmpeg: true }),
  screenrec_check_url: ({ url }) => checkUrl(url),
  screenrec_login_open: ({ profile, url }) => {
    checkUrl(url);
    logins.set(profile, { open: true, hasProfile: logins.get(profile)?.hasProfile ?? false });
    return null;
  },
  screenrec_login_finish: ({ profile }) => {
    logins.set(profile, { open: false, hasProfile: true });
    return null;
  },
  screenrec_login_state: ({ profile }) => ({
    ...(logins.get(profile) ?? { open: false, hasProfile: false }),
  }),
  screenrec_profile_clear: ({ profile }) => {
    logins.delete(profile);
    return null;
  },
  screenrec_explore_open: ({ request }) => {
    const { url } = checkUrl(request.url);
    sessionCount += 1;
    const sessionId = `explore-fake-${sessionCount}`;
    sessions.set(sessionId, url);
    return { sessionId, snapshot: snapshot(url) };
  },
  screenrec_explore_act: ({ sessionId }) => {
    const url = session(sessionId);
    return { ok: true, outcome: { targetCss: null, url }, snapshot: snapshot(url) };
  },
  screenrec_explore_snapshot: ({ sessionId }) => snapshot(session(sessionId)),
  screenrec_explore_screenshot: ({ sessionId }) => {
    session(sessionId);
    return SCREENSHOT;
  },
  screenrec_explore_close: ({ sessionId }) => {
    sessions.delete(sessionId);
    return null;
  },
  async screenrec_record({ projectDir, request, jobId }): Promise<RecordResult> {
    const asked = request as {
      url?: string;
      layout?: string;
      mode?: string;
      steps?: { id?: string; say?: string; action?: { type?: string } }[];
    };
    const { url } = checkUrl(asked.url ?? "");
    const steps = Array.isArray(asked.steps) ? asked.steps : [];
    if (steps.length === 0) throw pageError("invalid_request", thScreenrec.record.noSteps);
    await runProgress(jobId ?? "screenrec-fake", ["prepare", "record", "finish"]);
    const desktop = asked.layout !== "mobile";
    const [width, height] = desktop ? [1920, 1080] : [1080, 1920];
    const duration = steps.length * STEP_SECONDS;
    const folder = `${projectDir}/screenrec/fake-${Date.now().toString(36)}`;
    const screen = desktop
      ? { x: 160, y: 130, w: 1600, h: 900 }
      : { x: 150, y: 260, w: 780, h: 1400 };
    return {
      video: `${folder}/recording.mp4`,
      timelinePath: `${folder}/timeline.json`,
      poster: `${folder}/poster.jpg`,
      duration,
      width,
      height,
      fps: 30,
      timeline: {
        version: 1,
        url,
        layout: {
          kind: desktop ? "desktop" : "mobile",
          width,
          height,
          viewportW: desktop ? 1280 : 390,
          viewportH: desktop ? 720 : 844,
          dpr: desktop ? 1.25 : 2,
          screen,
          chrome: screen,
          radius: desktop ? 12 : 48,
        },
        fps: 30,
        duration,
        mode: asked.mode === "real" ? "real" : "rehearsal",
        steps: steps.map((step, index) => {
          const action = step.action?.type;
          return {
            index,
            ...(typeof step.id === "string" ? { id: step.id } : {}),
            start: index * STEP_SECONDS,
            end: (index + 1) * STEP_SECONDS,
            say: typeof step.say === "string" ? step.say : "",
            action:
              action === "click" ||
              action === "fill" ||
              action === "press" ||
              action === "scroll" ||
              action === "navigate" ||
              action === "wait"
                ? action
                : "none",
            speechMs: STEP_SECONDS * 1000 - 400,
            speechEstimated: true,
            url,
          };
        }),
        echoedWrites: 0,
        framesReceived: duration * 30,
        framesDuplicated: 0,
        recordedAt: new Date().toISOString(),
      },
    };
  },
};
