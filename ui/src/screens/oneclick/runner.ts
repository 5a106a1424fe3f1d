// The one-click run: it presses the same flow actions a creator would, step by step, and watches
// their jobs on the job board until each ends. One asynchronous loop per run; it holds no locks,
// only polls, and every wait gives up at once when the run is cancelled.
import { normalizeError, pageError, type PageError } from "../../bridge/errors";
import type { Job, JobKind } from "../../flow/tracker";
import { clock } from "../../lib/cut/replan";
import type { Channel, Clip, Project, Ratio, StoryOption } from "../../lib/project/types";
import { storyClipId } from "../../lib/project/ids";
import { optionStoryMode } from "../../lib/story/storyStep";
import {
  STEP_IDS,
  type MagicMode,
  type MagicRecord,
  type Run,
  type RunStep,
  type StepId,
} from "./magicRules";

export const POLL_MS = 250;
export const APPEAR_MS = 4000;

/** The flow actions the run presses. */
export interface RunnerFlow {
  openProject(projectId: string): Promise<void>;
  setTranscriptionPaused(projectId: string, paused: boolean): Promise<void>;
  proposeStories(projectId: string): Promise<void>;
  buildStoryboards(projectId: string): Promise<void>;
  renderClip(projectId: string, clipId: string, ratio: Ratio): Promise<void>;
  renderReusable(projectId: string, clipId: string, ratio: Ratio): Promise<boolean>;
  autoPickBroll(projectId: string, clipId: string): Promise<void>;
  /**
   * The voice-over flows' "make every missing voice and picture" of a clip; until the app offers
   * it, a voice-over clip stops at `media` and is voiced on its storyboard.
   */
  voiceover?: { makeAll(projectId: string, clipId: string): Promise<void> };
}

/** One row of a clip's finishing choices, as the finish step lists them. */
export interface DecorationItem {
  id: string;
  label: string;
  value: string;
}

export interface RunnerDeps {
  flow: RunnerFlow;
  project(projectId: string): Project | undefined;
  channel(project: Project): Channel | undefined;
  jobs(): Readonly<Record<string, Job>>;
  paused(projectId: string): boolean;
  /** A change of the project that is never an undo step. */
  update(projectId: string, change: (project: Project) => Project): void;
  cancelJob(jobId: string): void;
  /** The clip's finishing choices with the channel's settings. */
  decorationItems(project: Project, channel: Channel, clip: Clip): Promise<DecorationItem[]>;
  sleep(ms: number): Promise<void>;
  now(): number;
}

const FAILED_STEP = "ทำขั้นนี้ไม่สำเร็จ";
const UNEXPECTED = "เกิดข้อผิดพลาด ลองใหม่อีกครั้ง";
const BOARD_HINT = "เปิดขั้น Storyboard แล้วลองใหม่";
/** The finishing choices the decoration step names. */
const DECORATION_ITEMS = ["opening", "music", "sfx", "transitions"];

/** The run was stopped: its step goes back to waiting and the run reads cancelled. */
class RunCancelled extends Error {
  constructor() {
    super("cancelled");
  }
}

const fail = (code: string, message: string, hint?: string): PageError =>
  pageError(code, message, hint ? { hint } : {});

const withClip = (project: Project, clipId: string): Clip | undefined =>
  project.clips.find((c) => c.id === clipId);

/** The selected stories the run can make, in the project's story order. */
export function selectedStories(project: Project): StoryOption[] {
  return project.storyOptions.filter((o) => o.selected && o.ratios.length > 0 && !!o.concept);
}

const isVoiceoverStory = (option: StoryOption) => optionStoryMode(option) === "footage-vo";

const clipOfStory = (project: Project, option: StoryOption) =>
  project.clips.find((c) => c.storyOptionId === option.id);

const voiceoverScenes = (clip: Clip): readonly unknown[] | undefined =>
  Array.isArray(clip.voiceover?.scenes) ? clip.voiceover.scenes : undefined;

/** A clip voiced by the AI over pictures, rather than cut from the creator's speech. */
const isVoiceoverClip = (project: Project, clip: Clip): boolean => {
  if (clip.board) return false;
  if (clip.voiceover) return true;
  const option = project.storyOptions.find((o) => o.id === clip.storyOptionId);
  return !!option && isVoiceoverStory(option);
};

const boardLength = (clip: Clip): number | undefined => {
  const total = clip.board?.totalSec;
  return typeof total === "number" && total > 0 ? total : undefined;
};

export function newRun(
  projectId: string,
  allStories: boolean,
  storyPicked: boolean,
  now: number,
): Run {
  return {
    id: `magic-${now.toString(36)}`,
    projectId,
    status: "running",
    steps: STEP_IDS.map((id) => ({ id, state: "waiting" })),
    startedAt: now,
    allStories,
    storyPicked,
    record: { at: now, notes: {} },
  };
}

/**
 * The run made ready to go on: from the failed step, else the first step not done or skipped,
 * else `render`; the steps before it keep their states and notes, the rest wait again.
 */
export function resumedRun(run: Run): Run {
  const failed = run.steps.findIndex((s) => s.state === "failed");
  const open = run.steps.findIndex((s) => s.state !== "done" && s.state !== "skipped");
  const from = failed >= 0 ? failed : open >= 0 ? open : STEP_IDS.indexOf("render");
  const notes: MagicRecord["notes"] = {};
  const steps: RunStep[] = run.steps.map((step, i) => {
    if (i < from) {
      if (run.record.notes[step.id] !== undefined) notes[step.id] = run.record.notes[step.id];
      return step;
    }
    return { id: step.id, state: "waiting" };
  });
  const next: Run = { ...run, status: "running", steps, record: { ...run.record, notes } };
  delete next.error;
  delete next.finishedAt;
  return next;
}

/**
 * Drives a run to its end. `publish` receives every change; `isCancelled` is read by every
 * wait. Answers the run as it ended.
 */
export async function driveRun(
  start: Run,
  deps: RunnerDeps,
  publish: (run: Run) => void,
  isCancelled: () => boolean,
): Promise<Run> {
  let run = start;
  const { projectId, allStories } = run;
  const set = (change: Partial<Run>) => {
    run = { ...run, ...change };
    publish(run);
  };
  const setStep = (id: StepId, change: Partial<RunStep>) =>
    set({ steps: run.steps.map((s) => (s.id === id ? { ...s, ...change } : s)) });
  const note = (id: StepId, text: string) => {
    setStep(id, { note: text });
    set({ record: { ...run.record, notes: { ...run.record.notes, [id]: text } } });
  };
  const project = () => {
    const found = deps.project(projectId);
    if (!found) throw fail("not_found", "ไม่พบโปรเจกต์นี้");
    return found;
  };

  async function waitFor<T>(check: () => T, limitMs?: number): Promise<T | undefined> {
    const until = limitMs === undefined ? undefined : deps.now() + limitMs;
    for (;;) {
      const value = check();
      if (value) return value;
      if (isCancelled()) throw new RunCancelled();
      if (until !== undefined && deps.now() >= until) return undefined;
      await deps.sleep(POLL_MS);
    }
  }

  const jobsOf = (kind: JobKind, key?: string) =>
    Object.values(deps.jobs())
      .filter(
        (j) =>
          j.projectId === projectId && j.kind === kind && (key === undefined || j.target === key),
      )
      .sort((a, b) => a.startedAt - b.startedAt);

  /** Starts the job unless one runs, waits for it to show and then to end. */
  async function runJob(kind: JobKind, key: string | undefined, start: () => Promise<unknown>) {
    const before = jobsOf(kind, key);
    const running = before.find((j) => j.status === "running");
    const lastId = before.at(-1)?.id;
    if (!running) {
      // The action's own failure shows on its job; one that fails before any job shows as none.
      void start().catch(() => undefined);
    }
    const shown = await waitFor(() => {
      const all = jobsOf(kind, key);
      return running
        ? all.find((j) => j.id === running.id)
        : all.find((j) => j.id !== lastId && !before.some((b) => b.id === j.id));
    }, APPEAR_MS);
    if (!shown) return undefined;
    return waitFor(() => {
      const job = deps.jobs()[shown.id];
      return job && job.status !== "running" ? job : undefined;
    });
  }

  const check = (job: Job | undefined, error: PageError): Job => {
    if (!job) throw error;
    if (job.status === "cancelled") throw new RunCancelled();
    if (job.status === "error") {
      throw job.error ?? fail("internal", FAILED_STEP);
    }
    return job;
  };

  /** One action per item; with several, a failed item becomes a note instead of the step's end. */
  async function perItem<T>(
    items: readonly T[],
    action: (item: T) => Promise<string>,
    name: (item: T) => string,
  ): Promise<string> {
    const notes: string[] = [];
    let firstFailure: unknown;
    let succeeded = 0;
    for (const item of items) {
      try {
        notes.push(await action(item));
        succeeded += 1;
      } catch (error) {
        if (items.length === 1 || error instanceof RunCancelled) throw error;
        firstFailure ??= error;
        const message = normalizeError(error).message || "ทำไม่สำเร็จ";
        notes.push(`ข้าม "${name(item)}" (${message})`);
      }
    }
    if (succeeded === 0 && firstFailure !== undefined) throw firstFailure;
    return notes.length === 1 ? notes[0]! : notes.map((n, i) => `เรื่อง ${i + 1}: ${n}`).join(" · ");
  }

  const storiesToMake = () => {
    const selected = selectedStories(project());
    return allStories ? selected : selected.slice(0, 1);
  };

  const runClips = (): Clip[] => {
    const p = project();
    const ids = run.record.clipIds ?? (run.record.clipId ? [run.record.clipId] : []);
    const byRecord = ids.map((id) => withClip(p, id)).filter((c): c is Clip => !!c);
    if (byRecord.length > 0) return byRecord;
    const first = selectedStories(p)[0];
    const clip = first ? clipOfStory(p, first) : undefined;
    return clip ? [clip] : [];
  };

  /** A job of the clip (its id, or its id and a part) that was not there before. */
  const newJobOf = (kind: JobKind, clipId: string, before: ReadonlySet<string>) =>
    jobsOf(kind)
      .filter((j) => j.target === clipId || !!j.target?.startsWith(`${clipId}:`))
      .find((j) => !before.has(j.id) && j.status !== "running");

  const jobIds = (kind: JobKind) => new Set(jobsOf(kind).map((j) => j.id));

  /** The AI voices the clip's lines and finds its pictures. */
  async function voiceAndPictures(clip: Clip): Promise<string> {
    const noVoice = fail(
      "no_voice",
      "ยังทำเสียงพากย์ไม่ได้",
      'เปิดขั้น Storyboard แล้วกด "สร้างเสียงพากย์ที่ยังขาด"',
    );
    const makeAll = deps.flow.voiceover?.makeAll;
    if (!makeAll) throw noVoice;
    const voicesBefore = jobIds("voice");
    const picturesBefore = jobIds("visuals");
    await makeAll(projectId, clip.id);
    const voice = check(
      await waitFor(() => newJobOf("voice", clip.id, voicesBefore), APPEAR_MS),
      noVoice,
    );
    const pictures = await waitFor(() => newJobOf("visuals", clip.id, picturesBefore), APPEAR_MS);
    if (pictures?.status === "cancelled") throw new RunCancelled();
    const picturesText =
      pictures?.status === "error"
        ? "บางฉากยังไม่มีภาพ (ใช้ภาพคลิปของคุณ) — เปลี่ยนภาพเองได้ใน Storyboard"
        : (pictures?.message ?? "");
    return [voice.message, picturesText].filter(Boolean).join(" · ") || "เสียงพากย์และภาพพร้อมแล้ว";
  }

  /** The empty b-roll slots of a footage clip are filled; what could not be found is noted. */
  async function broll(clip: Clip): Promise<string> {
    const before = jobsOf("broll", clip.id);
    const wasRunning = before.some((j) => j.status === "running");
    await deps.flow.autoPickBroll(projectId, clip.id);
    await deps.sleep(POLL_MS);
    await waitFor(() => !jobsOf("broll", clip.id).some((j) => j.status === "running"));
    const last = jobsOf("broll", clip.id).at(-1);
    const fresh = last && (wasRunning || !before.some((b) => b.id === last.id));
    if (!last || !fresh) return "ไม่มีช่วงที่ต้องหา B-roll เพิ่ม";
    if (last.status === "cancelled") throw new RunCancelled();
    if (last.status === "error") {
      return `ยังเลือก B-roll ไม่ครบ (${last.error?.message || "หาไม่เจอ"}) — ช่วงที่ขาดใช้ภาพคนพูดแทน เลือกเองได้ใน Storyboard`;
    }
    return last.message || "เลือก B-roll แล้ว";
  }

  const steps: Record<StepId, () => Promise<void>> = {
    async transcribe() {
      await deps.flow.openProject(projectId);
      const usable = () =>
        project().footage.filter((f) => !!f.media?.hash && f.sourceState !== "missing");
      if (usable().length === 0) {
        throw fail(
          "no_footage",
          "ยังไม่มีฟุตเทจในโปรเจกต์นี้",
          "นำเข้าคลิปในขั้นฟุตเทจก่อน แล้วกด Rorov Magic อีกครั้ง",
        );
      }
      let resumed = false;
      await waitFor(() => {
        const items = usable();
        const waiting = items.filter(
          (f) => f.transcriptStatus === "queued" || f.transcriptStatus === "running",
        );
        const done = items.filter(
          (f) => f.transcriptStatus === "done" || f.transcriptStatus === "no-audio",
        ).length;
        const text = `ถอดเสียงแล้ว ${done}/${items.length} คลิป`;
        if (run.steps.find((s) => s.id === "transcribe")?.note !== text)
          setStep("transcribe", { note: text });
        if (waiting.length === 0) return true;
        if (deps.paused(projectId)) {
          const last = jobsOf("transcribe").at(-1);
          if (last?.status === "error") throw last.error ?? fail("internal", FAILED_STEP);
          if (!resumed) {
            resumed = true;
            void deps.flow.setTranscriptionPaused(projectId, false);
          }
        }
        return false;
      });
      const items = usable();
      const spoken = items.filter((f) => f.transcriptStatus === "done").length;
      const silent = items.filter((f) => f.transcriptStatus === "no-audio").length;
      const failed = items.filter((f) => f.transcriptStatus === "error").length;
      if (spoken + silent === 0) {
        const last = jobsOf("transcribe").at(-1);
        if (last?.status === "error" && last.error) throw last.error;
        throw fail(
          "no_footage",
          "ยังไม่มีคลิปที่ถอดเสียงได้",
          items.find((f) => f.transcriptError)?.transcriptError ?? "ลองถอดเสียงใหม่ในขั้นฟุตเทจ",
        );
      }
      note(
        "transcribe",
        [
          spoken > 0 ? `ถอดเสียง ${spoken} คลิป` : "",
          silent > 0 ? `คลิปภาพไม่มีเสียงพูด ${silent} คลิป` : "",
          failed > 0 ? `ข้าม ${failed} คลิปที่ถอดเสียงไม่สำเร็จ` : "",
        ]
          .filter(Boolean)
          .join(" · "),
      );
    },

    async stories() {
      let proposed = false;
      if (selectedStories(project()).length === 0) {
        const job = await runJob("stories", undefined, () => deps.flow.proposeStories(projectId));
        check(
          job,
          fail("not_started", "ยังเริ่มให้ AI เสนอเรื่องไม่ได้", 'เปิดขั้น "เลือกเรื่อง" แล้วกด "ให้ AI เสนอเรื่อง"'),
        );
        proposed = true;
      }
      if (selectedStories(project()).length === 0 || (allStories && proposed)) {
        const p = project();
        const wantedKind = p.storyMode;
        const withConcept = p.storyOptions.filter(
          (o) => !!o.concept && (!wantedKind || optionStoryMode(o) === wantedKind),
        );
        const candidate = selectedStories(p)[0] ?? withConcept[0];
        if (!candidate) {
          throw fail("no_stories", "AI ยังไม่ได้เสนอเรื่องมา", 'เปิดขั้น "เลือกเรื่อง" แล้วกด "เสนอใหม่"');
        }
        const kind = optionStoryMode(candidate);
        const pick = new Set(
          allStories
            ? p.storyOptions
                .filter((o) => !!o.concept && optionStoryMode(o) === kind)
                .map((o) => o.id)
            : [candidate.id],
        );
        deps.update(projectId, (doc) => ({
          ...doc,
          storyOptions: doc.storyOptions.map((o) =>
            pick.has(o.id)
              ? { ...o, selected: true, ratios: o.ratios.length > 0 ? o.ratios : [doc.brief.ratio] }
              : o,
          ),
        }));
        await waitFor(() => selectedStories(project()).length > 0, APPEAR_MS);
      }
      const selected = selectedStories(project());
      if (selected.length === 0) {
        throw fail("no_stories", "เลือกเรื่องไม่สำเร็จ", 'เปิดขั้น "เลือกเรื่อง" แล้วเลือกเรื่องเอง');
      }
      if (!allStories && selected.length > 1) {
        const keep = selected[0]!.id;
        deps.update(projectId, (doc) => ({
          ...doc,
          storyOptions: doc.storyOptions.map((o) =>
            o.selected && o.id !== keep ? { ...o, selected: false } : o,
          ),
        }));
      }
      const making = storiesToMake();
      const first = making[0]!;
      const mode: MagicMode = isVoiceoverStory(first) ? "footage-vo" : "speech";
      const makingIds = new Set(making.map((o) => o.id));
      const others = project().storyOptions.filter(
        (o) =>
          !!o.concept &&
          (mode === "footage-vo") === isVoiceoverStory(o) &&
          optionStoryMode(o) !== "music" &&
          !makingIds.has(o.id),
      ).length;
      set({
        record: {
          ...run.record,
          story: { optionId: first.id, title: first.title, others, reused: run.storyPicked },
          mode,
        },
      });
      let text =
        making.length > 1
          ? `ทำทุกเรื่อง ${making.length} เรื่อง: ${making.map((o) => `"${o.title}"`).join(" · ")}`
          : run.storyPicked
            ? `ใช้เรื่องที่เลือกไว้: "${first.title}"`
            : `เลือกเรื่องอันดับ 1: "${first.title}"`;
      if (others > 0) text += ` (มีอีก ${others} เรื่องให้เปลี่ยน)`;
      if (mode === "footage-vo") text += " · AI พากย์ทับภาพ";
      note("stories", text);
    },

    async storyboard() {
      const making = storiesToMake();
      if (making.length === 0) {
        throw fail("no_stories", "ยังไม่ได้เลือกเรื่อง", 'เปิดขั้น "เลือกเรื่อง" แล้วเลือกเรื่องที่ต้องการ');
      }
      const made: string[] = [];
      const ready = (option: StoryOption) => {
        const clip = clipOfStory(project(), option);
        if (!clip) return undefined;
        return (isVoiceoverStory(option) ? (voiceoverScenes(clip)?.length ?? 0) > 0 : !!clip.board)
          ? clip
          : undefined;
      };
      const text = await perItem(
        making,
        async (option) => {
          let message = "";
          if (!ready(option)) {
            if (isVoiceoverStory(option)) {
              await deps.flow.buildStoryboards(projectId);
            } else {
              const job = await runJob("storyboard", storyClipId(option.id), () =>
                deps.flow.buildStoryboards(projectId),
              );
              if (job?.status === "error") {
                throw pageError("storyboard_failed", "ทำ Storyboard ไม่สำเร็จ", {
                  hint: job.error?.message || BOARD_HINT,
                });
              }
              // With no job to show, the clip itself tells below whether its board came.
              if (job)
                message = check(job, fail("storyboard_failed", "ทำ Storyboard ไม่สำเร็จ")).message;
            }
          }
          const clip = await waitFor(() => ready(option), APPEAR_MS);
          if (!clip) throw fail("storyboard_failed", "ทำ Storyboard ไม่สำเร็จ", BOARD_HINT);
          made.push(clip.id);
          const length = boardLength(clip);
          const scenes = isVoiceoverStory(option)
            ? (voiceoverScenes(clip)?.length ?? 0)
            : clip.scenes.length;
          return [`${scenes} ฉาก`, length !== undefined ? `ยาว ${clock(length)}` : "", message]
            .filter(Boolean)
            .join(" · ");
        },
        (option) => option.title,
      );
      set({
        record: {
          ...run.record,
          clipId: made[0]!,
          ...(allStories ? { clipIds: made } : {}),
        },
      });
      note("storyboard", text);
    },

    async media() {
      const clips = runClips();
      if (clips.length === 0) {
        throw fail("no_clip", "ไม่พบคลิปที่ทำ Storyboard ไว้", BOARD_HINT);
      }
      const text = await perItem(
        clips,
        (clip) => (isVoiceoverClip(project(), clip) ? voiceAndPictures(clip) : broll(clip)),
        (clip) => clip.title,
      );
      note("media", text);
    },

    async decorate() {
      const clip = runClips()[0];
      const p = project();
      const channel = deps.channel(p);
      if (!clip || !channel) {
        throw fail("no_clip", "ไม่พบคลิปที่จะตกแต่ง", BOARD_HINT);
      }
      if (p.step < 5) deps.update(projectId, (doc) => ({ ...doc, step: Math.max(doc.step, 5) }));
      const items = await deps.decorationItems(p, channel, clip).catch(() => []);
      const shown = items.filter((item) => DECORATION_ITEMS.includes(item.id));
      note(
        "decorate",
        shown.length > 0
          ? `ใช้ค่าของช่อง: ${shown.map((item) => `${item.label} ${item.value}`).join(" · ")}`
          : "ใช้ค่าของช่อง",
      );
    },

    async render() {
      const clips = runClips();
      if (clips.length === 0) throw fail("no_clip", "ไม่พบคลิปที่จะตัดต่อ", BOARD_HINT);
      const text = await perItem(
        clips,
        async (clip) => {
          const ratios: Ratio[] =
            clip.ratios.length > 0 ? [...clip.ratios] : [project().brief.ratio];
          const reused: Ratio[] = [];
          const rendered: Ratio[] = [];
          for (const ratio of ratios) {
            const ok = await deps.flow.renderReusable(projectId, clip.id, ratio).catch(() => false);
            if (ok) reused.push(ratio);
          }
          for (const ratio of ratios.filter((r) => !reused.includes(r))) {
            const job = await runJob("render", `${clip.id}:${ratio}`, () =>
              deps.flow.renderClip(projectId, clip.id, ratio),
            );
            check(job, fail("render_refused", "ยังเริ่มตัดต่อไม่ได้"));
            rendered.push(ratio);
          }
          const latest = withClip(project(), clip.id) ?? clip;
          const length = boardLength(latest);
          return [
            rendered.length > 0 ? `ตัดต่อแล้ว ${rendered.join(" · ")}` : "",
            reused.length > 0 ? `ใช้ไฟล์ที่ตัดต่อไว้แล้ว ${reused.join(" · ")}` : "",
            length !== undefined ? `ยาว ${clock(length)}` : "",
          ]
            .filter(Boolean)
            .join(" · ");
        },
        (clip) => clip.title,
      );
      note("render", text);
    },
  };

  let current: StepId | undefined;
  try {
    for (const step of STEP_IDS) {
      const state = run.steps.find((s) => s.id === step)!.state;
      if (state === "done" || state === "skipped") continue;
      current = step;
      setStep(step, { state: "running", startedAt: deps.now() });
      await steps[step]();
      if (isCancelled()) throw new RunCancelled();
      setStep(step, { state: "done", finishedAt: deps.now() });
    }
    current = undefined;
    set({ status: "done", finishedAt: deps.now() });
  } catch (thrown) {
    const cancelled = thrown instanceof RunCancelled || isCancelled();
    if (current) {
      setStep(current, { state: cancelled ? "waiting" : "failed", finishedAt: deps.now() });
    }
    if (cancelled) set({ status: "cancelled", finishedAt: deps.now() });
    else {
      const error = normalizeError(thrown);
      set({
        status: "failed",
        finishedAt: deps.now(),
        error: {
          code: error.code || "internal",
          message: error.message || UNEXPECTED,
          ...(error.hint ? { hint: error.hint } : {}),
          step: current ?? "render",
        },
      });
    }
  }
  return run;
}

/** Kinds of jobs a cancelled run stops. */
export const CANCELLED_KINDS: readonly JobKind[] = [
  "stories",
  "storyboard",
  "broll",
  "voice",
  "visuals",
  "render",
];
