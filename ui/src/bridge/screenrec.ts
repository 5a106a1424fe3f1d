// Screen recording of web pages: the browser check, the address check, a channel's kept login,
// explore sessions (always rehearsal: the back end answers every page write itself) and the
// recording job. The replies the panel and the voice-over flow read are checked here.
import type {
  CheckedUrl,
  CommandReplies,
  ExploreOpened,
  ExploreRequest,
  ExploreStepReply,
  LoginState,
  PageSnapshot,
  RecordResult,
  RectF,
  ScreenrecStatus,
} from "./commands.gen";
import { invoke } from "./invoke";
import { checked, z } from "./reply";

export type {
  CheckedUrl,
  ExploreOpened,
  ExploreRequest,
  ExploreStepReply,
  LoginState,
  PageSnapshot,
  RecordLayout,
  RecordResult,
  RecordingTimeline,
  RectF,
  ScreenrecStatus,
  TimelineStep,
} from "./commands.gen";

export const SCREEN_ACTION_TYPES = [
  "none",
  "click",
  "fill",
  "press",
  "scroll",
  "navigate",
  "wait",
] as const;
export type ScreenActionType = (typeof SCREEN_ACTION_TYPES)[number];

/** A page element: its accessibility role and name, or text seen on the page. */
export interface ScreenTarget {
  role?: string;
  name?: string;
  text?: string;
  /** Which of several matches, from 0. */
  nth?: number;
}

export interface ScreenAction {
  type: ScreenActionType;
  target?: ScreenTarget;
  value?: string;
  key?: string;
  dy?: number;
  url?: string;
  ms?: number;
}

/** One step of a recording: the narrator's line and what happens on the page meanwhile. */
export interface ScreenStep {
  id?: string;
  say: string;
  action: ScreenAction;
  /** true: ring the action's own target; a target: ring that element. */
  highlight?: boolean | ScreenTarget;
  durationMs?: number;
  padMs?: number;
}

export type ScreenLayout = "desktop" | "mobile";

export interface RecordRequest {
  profile: string;
  url: string;
  layout: ScreenLayout;
  mode: "rehearsal" | "real";
  /** The host the creator typed to allow a real recording. */
  confirmHost?: string;
  steps: readonly ScreenStep[];
  extraOrigins: readonly string[];
  /** Background colour behind the device frame. */
  bgFrom?: string;
}

// Made when a reply is checked, so that a page which never records carries none of it.
const rect = () =>
  z.object({
    x: z.number(),
    y: z.number(),
    w: z.number(),
    h: z.number(),
  }) satisfies z.ZodMiniType<RectF>;

const snapshotSchema = () =>
  z.object({
    url: z.string(),
    title: z.string(),
    text: z.string(),
    echoedWrites: z.number(),
    blockedOffsite: z.array(z.string()),
  }) satisfies z.ZodMiniType<PageSnapshot>;

const statusSchema = () =>
  z.object({
    browser: z.nullable(z.object({ path: z.string(), kind: z.string() })),
    ffmpeg: z.boolean(),
  }) satisfies z.ZodMiniType<ScreenrecStatus>;

const checkedUrlSchema = () =>
  z.object({
    url: z.string(),
    host: z.string(),
    origin: z.string(),
  }) satisfies z.ZodMiniType<CheckedUrl>;

const loginStateSchema = () =>
  z.object({ open: z.boolean(), hasProfile: z.boolean() }) satisfies z.ZodMiniType<LoginState>;

const openedSchema = () =>
  z.object({
    sessionId: z.string(),
    snapshot: snapshotSchema(),
  }) satisfies z.ZodMiniType<ExploreOpened>;

const actSchema = () =>
  z.object({
    ok: z.boolean(),
    error: z.optional(z.string()),
    outcome: z.optional(z.object({ targetCss: z.nullable(rect()), url: z.string() })),
    snapshot: z.optional(snapshotSchema()),
  }) satisfies z.ZodMiniType<ExploreStepReply>;

const screenshotSchema = () =>
  z.string() satisfies z.ZodMiniType<CommandReplies["screenrec_explore_screenshot"]>;

const ACTIONS = z.enum(SCREEN_ACTION_TYPES);

const recordSchema = () =>
  z.object({
    video: z.string(),
    timelinePath: z.string(),
    poster: z.string(),
    duration: z.number(),
    width: z.number(),
    height: z.number(),
    fps: z.number(),
    timeline: z.object({
      version: z.number(),
      url: z.string(),
      layout: z.object({
        kind: z.enum(["desktop", "mobile"]),
        width: z.number(),
        height: z.number(),
        viewportW: z.number(),
        viewportH: z.number(),
        dpr: z.number(),
        screen: rect(),
        chrome: rect(),
        radius: z.number(),
      }),
      fps: z.number(),
      duration: z.number(),
      mode: z.enum(["rehearsal", "real"]),
      steps: z.array(
        z.object({
          index: z.number(),
          id: z.optional(z.string()),
          start: z.number(),
          end: z.number(),
          say: z.string(),
          action: ACTIONS,
          speechMs: z.number(),
          speechEstimated: z.boolean(),
          targetCss: z.optional(rect()),
          targetBox: z.optional(rect()),
          url: z.string(),
        }),
      ),
      echoedWrites: z.number(),
      framesReceived: z.number(),
      framesDuplicated: z.number(),
      recordedAt: z.string(),
    }),
  }) satisfies z.ZodMiniType<RecordResult>;

/** Which browser records (nothing when none is installed) and whether ffmpeg is there. */
export function screenrecStatus(): Promise<ScreenrecStatus> {
  return invoke("screenrec_status").then(checked("screenrec_status", statusSchema()));
}

/** The address normalised, its host and origin; refused or unreachable addresses reject. */
export function screenrecCheckUrl(url: string): Promise<CheckedUrl> {
  return invoke("screenrec_check_url", { url }).then(
    checked("screenrec_check_url", checkedUrlSchema()),
  );
}

/** Opens a visible browser on the channel's profile for the creator to sign in. */
export async function screenrecLoginOpen(profile: string, url: string): Promise<void> {
  await invoke("screenrec_login_open", { profile, url });
}

/** Closes the login window and keeps the login of the profile. */
export async function screenrecLoginFinish(profile: string): Promise<void> {
  await invoke("screenrec_login_finish", { profile });
}

export function screenrecLoginState(profile: string): Promise<LoginState> {
  return invoke("screenrec_login_state", { profile }).then(
    checked("screenrec_login_state", loginStateSchema()),
  );
}

/** Removes the kept login data of the profile. */
export async function screenrecProfileClear(profile: string): Promise<void> {
  await invoke("screenrec_profile_clear", { profile });
}

/** A headless rehearsal session on the start page, with the page's first snapshot. */
export function screenrecExploreOpen(request: ExploreRequest): Promise<ExploreOpened> {
  return invoke("screenrec_explore_open", { request }).then(
    checked("screenrec_explore_open", openedSchema()),
  );
}

/** Performs one step in the session; a step the page cannot do answers `ok` false. */
export function screenrecExploreAct(
  sessionId: string,
  step: ScreenStep,
): Promise<ExploreStepReply> {
  return invoke("screenrec_explore_act", { sessionId, step }).then(
    checked("screenrec_explore_act", actSchema()),
  );
}

export function screenrecExploreSnapshot(sessionId: string): Promise<PageSnapshot> {
  return invoke("screenrec_explore_snapshot", { sessionId }).then(
    checked("screenrec_explore_snapshot", snapshotSchema()),
  );
}

/** A picture of the session's page as an image source. */
export function screenrecExploreScreenshot(sessionId: string): Promise<string> {
  return invoke("screenrec_explore_screenshot", { sessionId }).then(
    checked("screenrec_explore_screenshot", screenshotSchema()),
  );
}

export async function screenrecExploreClose(sessionId: string): Promise<void> {
  await invoke("screenrec_explore_close", { sessionId });
}

/** Records the steps into a video of the project, with progress on `jobId`. */
export function screenrecRecord(
  projectDir: string,
  request: RecordRequest,
  jobId: string,
): Promise<RecordResult> {
  return invoke("screenrec_record", { projectDir, request, jobId }).then(
    checked("screenrec_record", recordSchema()),
  );
}
