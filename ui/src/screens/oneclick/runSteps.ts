// The six steps of a one-click run, each pressing the flow actions a creator would and noting
// what came of it: transcription, the stories, their storyboards, voices and pictures (or
// b-roll), the channel's finishing choices and the render.
import { pageError } from "../../bridge/errors";
import { withOnlyStorySelected, withStepReached, withStoriesSelected } from "../../flow/magicEdits";
import { clock } from "../../lib/cut/replan";
import type { Clip, Ratio, StoryOption } from "../../lib/project/types";
import { storyClipId } from "../../lib/project/ids";
import { optionStoryMode } from "../../lib/story/storyStep";
import type { MagicMode, StepId } from "./magicRules";
import {
  APPEAR_MS,
  BOARD_HINT,
  FAILED_STEP,
  POLL_MS,
  RunCancelled,
  boardLength,
  clipOfStory,
  fail,
  isVoiceoverClip,
  isVoiceoverStory,
  selectedStories,
  voiceoverScenes,
  withClip,
  type RunContext,
} from "./runContext";

/** The finishing choices the decoration step names. */
const DECORATION_ITEMS = ["opening", "music", "sfx", "transitions"];

/** Transcription of the usable footage, resumed when the queue was paused; failed clips noted. */
async function transcribe(ctx: RunContext) {
  const { deps, projectId } = ctx;
  await deps.flow.openProject(projectId);
  const usable = () =>
    ctx.project().footage.filter((f) => !!f.media?.hash && f.sourceState !== "missing");
  if (usable().length === 0) {
    throw fail(
      "no_footage",
      "ยังไม่มีฟุตเทจในโปรเจกต์นี้",
      "นำเข้าคลิปในขั้นฟุตเทจก่อน แล้วกด Rorov Magic อีกครั้ง",
    );
  }
  let resumed = false;
  await ctx.waitFor(() => {
    const items = usable();
    const waiting = items.filter(
      (f) => f.transcriptStatus === "queued" || f.transcriptStatus === "running",
    );
    const done = items.filter(
      (f) => f.transcriptStatus === "done" || f.transcriptStatus === "no-audio",
    ).length;
    const text = `ถอดเสียงแล้ว ${done}/${items.length} คลิป`;
    if (ctx.run.steps.find((s) => s.id === "transcribe")?.note !== text)
      ctx.setStep("transcribe", { note: text });
    if (waiting.length === 0) return true;
    if (deps.paused(projectId)) {
      const last = ctx.jobsOf("transcribe").at(-1);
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
    const last = ctx.jobsOf("transcribe").at(-1);
    if (last?.status === "error" && last.error) throw last.error;
    throw fail(
      "no_footage",
      "ยังไม่มีคลิปที่ถอดเสียงได้",
      items.find((f) => f.transcriptError)?.transcriptError ?? "ลองถอดเสียงใหม่ในขั้นฟุตเทจ",
    );
  }
  ctx.note(
    "transcribe",
    [
      spoken > 0 ? `ถอดเสียง ${spoken} คลิป` : "",
      silent > 0 ? `คลิปภาพไม่มีเสียงพูด ${silent} คลิป` : "",
      failed > 0 ? `ข้าม ${failed} คลิปที่ถอดเสียงไม่สำเร็จ` : "",
    ]
      .filter(Boolean)
      .join(" · "),
  );
}

/**
 * Stories selected to make: the AI proposes some when none is selected, and the run then picks
 * the first of the wanted kind (all of that kind when it makes every story); only the first
 * stays selected when it makes one.
 */
async function pickStories(ctx: RunContext) {
  const { deps, projectId, allStories } = ctx;
  let proposed = false;
  if (selectedStories(ctx.project()).length === 0) {
    const job = await ctx.runJob("stories", undefined, () => deps.flow.proposeStories(projectId));
    ctx.check(
      job,
      fail("not_started", "ยังเริ่มให้ AI เสนอเรื่องไม่ได้", 'เปิดขั้น "เลือกเรื่อง" แล้วกด "ให้ AI เสนอเรื่อง"'),
    );
    proposed = true;
  }
  if (selectedStories(ctx.project()).length === 0 || (allStories && proposed)) {
    const p = ctx.project();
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
        ? p.storyOptions.filter((o) => !!o.concept && optionStoryMode(o) === kind).map((o) => o.id)
        : [candidate.id],
    );
    ctx.update((doc) => withStoriesSelected(doc, pick));
    await ctx.waitFor(() => selectedStories(ctx.project()).length > 0, APPEAR_MS);
  }
  const selected = selectedStories(ctx.project());
  if (selected.length === 0) {
    throw fail("no_stories", "เลือกเรื่องไม่สำเร็จ", 'เปิดขั้น "เลือกเรื่อง" แล้วเลือกเรื่องเอง');
  }
  if (!allStories && selected.length > 1) {
    const keep = selected[0]!.id;
    ctx.update((doc) => withOnlyStorySelected(doc, keep));
  }
}

/** The stories step: picks them, then records and notes what the run makes. */
async function stories(ctx: RunContext) {
  await pickStories(ctx);
  const making = ctx.storiesToMake();
  const first = making[0]!;
  const mode: MagicMode = isVoiceoverStory(first) ? "footage-vo" : "speech";
  const makingIds = new Set(making.map((o) => o.id));
  const others = ctx
    .project()
    .storyOptions.filter(
      (o) =>
        !!o.concept &&
        (mode === "footage-vo") === isVoiceoverStory(o) &&
        optionStoryMode(o) !== "music" &&
        !makingIds.has(o.id),
    ).length;
  const { storyPicked } = ctx.run;
  ctx.set({
    record: {
      ...ctx.run.record,
      story: { optionId: first.id, title: first.title, others, reused: storyPicked },
      mode,
    },
  });
  let text =
    making.length > 1
      ? `ทำทุกเรื่อง ${making.length} เรื่อง: ${making.map((o) => `"${o.title}"`).join(" · ")}`
      : storyPicked
        ? `ใช้เรื่องที่เลือกไว้: "${first.title}"`
        : `เลือกเรื่องอันดับ 1: "${first.title}"`;
  if (others > 0) text += ` (มีอีก ${others} เรื่องให้เปลี่ยน)`;
  if (mode === "footage-vo") text += " · AI พากย์ทับภาพ";
  ctx.note("stories", text);
}

/** The clip of a story once its board (or its voice-over scenes) is there. */
function readyClip(ctx: RunContext, option: StoryOption): Clip | undefined {
  const clip = clipOfStory(ctx.project(), option);
  if (!clip) return undefined;
  return (isVoiceoverStory(option) ? (voiceoverScenes(clip)?.length ?? 0) > 0 : !!clip.board)
    ? clip
    : undefined;
}

/** One story's storyboard, built unless it is there; answers its line. */
async function storyboardOf(ctx: RunContext, option: StoryOption, made: string[]) {
  const { deps, projectId } = ctx;
  let message = "";
  if (!readyClip(ctx, option)) {
    if (isVoiceoverStory(option)) {
      await deps.flow.buildStoryboards(projectId);
    } else {
      const job = await ctx.runJob("storyboard", storyClipId(option.id), () =>
        deps.flow.buildStoryboards(projectId),
      );
      if (job?.status === "error") {
        throw pageError("storyboard_failed", "ทำ Storyboard ไม่สำเร็จ", {
          hint: job.error?.message || BOARD_HINT,
        });
      }
      // With no job to show, the clip itself tells below whether its board came.
      if (job) message = ctx.check(job, fail("storyboard_failed", "ทำ Storyboard ไม่สำเร็จ")).message;
    }
  }
  const clip = await ctx.waitFor(() => readyClip(ctx, option), APPEAR_MS);
  if (!clip) throw fail("storyboard_failed", "ทำ Storyboard ไม่สำเร็จ", BOARD_HINT);
  made.push(clip.id);
  const length = boardLength(clip);
  const scenes = isVoiceoverStory(option)
    ? (voiceoverScenes(clip)?.length ?? 0)
    : clip.scenes.length;
  return [`${scenes} ฉาก`, length !== undefined ? `ยาว ${clock(length)}` : "", message]
    .filter(Boolean)
    .join(" · ");
}

async function storyboard(ctx: RunContext) {
  const making = ctx.storiesToMake();
  if (making.length === 0) {
    throw fail("no_stories", "ยังไม่ได้เลือกเรื่อง", 'เปิดขั้น "เลือกเรื่อง" แล้วเลือกเรื่องที่ต้องการ');
  }
  const made: string[] = [];
  const text = await ctx.perItem(
    making,
    (option) => storyboardOf(ctx, option, made),
    (option) => option.title,
  );
  ctx.set({
    record: {
      ...ctx.run.record,
      clipId: made[0]!,
      ...(ctx.allStories ? { clipIds: made } : {}),
    },
  });
  ctx.note("storyboard", text);
}

/** The AI voices the clip's lines and finds its pictures. */
async function voiceAndPictures(ctx: RunContext, clip: Clip): Promise<string> {
  const noVoice = fail(
    "no_voice",
    "ยังทำเสียงพากย์ไม่ได้",
    'เปิดขั้น Storyboard แล้วกด "สร้างเสียงพากย์ที่ยังขาด"',
  );
  const makeAll = ctx.deps.flow.voiceover?.makeAll;
  if (!makeAll) throw noVoice;
  const voicesBefore = ctx.jobIds("voice");
  const picturesBefore = ctx.jobIds("visuals");
  await makeAll(ctx.projectId, clip.id);
  const voice = ctx.check(
    await ctx.waitFor(() => ctx.newJobOf("voice", clip.id, voicesBefore), APPEAR_MS),
    noVoice,
  );
  const pictures = await ctx.waitFor(
    () => ctx.newJobOf("visuals", clip.id, picturesBefore),
    APPEAR_MS,
  );
  if (pictures?.status === "cancelled") throw new RunCancelled();
  const picturesText =
    pictures?.status === "error"
      ? "บางฉากยังไม่มีภาพ (ใช้ภาพคลิปของคุณ) — เปลี่ยนภาพเองได้ใน Storyboard"
      : (pictures?.message ?? "");
  return [voice.message, picturesText].filter(Boolean).join(" · ") || "เสียงพากย์และภาพพร้อมแล้ว";
}

/** The empty b-roll slots of a footage clip are filled; what could not be found is noted. */
async function broll(ctx: RunContext, clip: Clip): Promise<string> {
  const { deps } = ctx;
  const before = ctx.jobsOf("broll", clip.id);
  const wasRunning = before.some((j) => j.status === "running");
  await deps.flow.autoPickBroll(ctx.projectId, clip.id);
  await deps.sleep(POLL_MS);
  await ctx.waitFor(() => !ctx.jobsOf("broll", clip.id).some((j) => j.status === "running"));
  const last = ctx.jobsOf("broll", clip.id).at(-1);
  const fresh = last && (wasRunning || !before.some((b) => b.id === last.id));
  if (!last || !fresh) return "ไม่มีช่วงที่ต้องหา B-roll เพิ่ม";
  if (last.status === "cancelled") throw new RunCancelled();
  if (last.status === "error") {
    return `ยังเลือก B-roll ไม่ครบ (${last.error?.message || "หาไม่เจอ"}) — ช่วงที่ขาดใช้ภาพคนพูดแทน เลือกเองได้ใน Storyboard`;
  }
  return last.message || "เลือก B-roll แล้ว";
}

async function media(ctx: RunContext) {
  const clips = ctx.runClips();
  if (clips.length === 0) {
    throw fail("no_clip", "ไม่พบคลิปที่ทำ Storyboard ไว้", BOARD_HINT);
  }
  const text = await ctx.perItem(
    clips,
    (clip) =>
      isVoiceoverClip(ctx.project(), clip) ? voiceAndPictures(ctx, clip) : broll(ctx, clip),
    (clip) => clip.title,
  );
  ctx.note("media", text);
}

/** The channel's finishing choices are used as they are; the wizard moves on to finishing. */
async function decorate(ctx: RunContext) {
  const clip = ctx.runClips()[0];
  const p = ctx.project();
  const channel = ctx.deps.channel(p);
  if (!clip || !channel) {
    throw fail("no_clip", "ไม่พบคลิปที่จะตกแต่ง", BOARD_HINT);
  }
  if (p.step < 5) ctx.update((doc) => withStepReached(doc, 5));
  const items = await ctx.deps.decorationItems(p, channel, clip).catch(() => []);
  const shown = items.filter((item) => DECORATION_ITEMS.includes(item.id));
  ctx.note(
    "decorate",
    shown.length > 0
      ? `ใช้ค่าของช่อง: ${shown.map((item) => `${item.label} ${item.value}`).join(" · ")}`
      : "ใช้ค่าของช่อง",
  );
}

/** One clip's sizes: a render still matching is reused, the others render one after another. */
async function renderSizes(ctx: RunContext, clip: Clip): Promise<string> {
  const { deps, projectId } = ctx;
  const ratios: Ratio[] = clip.ratios.length > 0 ? [...clip.ratios] : [ctx.project().brief.ratio];
  const reused: Ratio[] = [];
  const rendered: Ratio[] = [];
  for (const ratio of ratios) {
    const ok = await deps.flow.renderReusable(projectId, clip.id, ratio).catch(() => false);
    if (ok) reused.push(ratio);
  }
  for (const ratio of ratios.filter((r) => !reused.includes(r))) {
    const job = await ctx.runJob("render", `${clip.id}:${ratio}`, () =>
      deps.flow.renderClip(projectId, clip.id, ratio),
    );
    ctx.check(job, fail("render_refused", "ยังเริ่มตัดต่อไม่ได้"));
    rendered.push(ratio);
  }
  const latest = withClip(ctx.project(), clip.id) ?? clip;
  const length = boardLength(latest);
  return [
    rendered.length > 0 ? `ตัดต่อแล้ว ${rendered.join(" · ")}` : "",
    reused.length > 0 ? `ใช้ไฟล์ที่ตัดต่อไว้แล้ว ${reused.join(" · ")}` : "",
    length !== undefined ? `ยาว ${clock(length)}` : "",
  ]
    .filter(Boolean)
    .join(" · ");
}

async function render(ctx: RunContext) {
  const clips = ctx.runClips();
  if (clips.length === 0) throw fail("no_clip", "ไม่พบคลิปที่จะตัดต่อ", BOARD_HINT);
  const text = await ctx.perItem(
    clips,
    (clip) => renderSizes(ctx, clip),
    (clip) => clip.title,
  );
  ctx.note("render", text);
}

export const RUN_STEPS: Record<StepId, (ctx: RunContext) => Promise<void>> = {
  transcribe,
  stories,
  storyboard,
  media,
  decorate,
  render,
};
