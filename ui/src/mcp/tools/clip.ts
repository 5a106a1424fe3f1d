// The tools about a clip as a whole and the project's files: finishing touches, the render, saving
// the video or its subtitles, new footage through the file picker, and a new project from a script.
import { editClip } from "../../lib/project/clipEdit";
import { TRANSITION_KINDS } from "../../lib/motion/transitions";
import type { Clip, Project, Ratio } from "../../lib/project/types";
import type { ClipFinish } from "../../lib/project/records";
import { applyPreset, clipColor, withColor } from "../../lib/finish/color";
import { thMcp } from "../../i18n/thMcp";
import {
  type Args,
  fail,
  optionalBool,
  optionalOneOf,
  optionalText,
  RATIOS,
  requiredText,
} from "./args";
import { PICKER_WAIT_MS, type ToolContext } from "./context";
import {
  chooseClip,
  finishSummary,
  footageSummary,
  isVoiceoverClip,
  voiceoverScenes,
} from "./project";
import { isJsonRecord } from "../../lib/json/record";
import { cutToLimit } from "../../lib/thai/graphemes";

// ---------------------------------------------------------------------------------------------
// set_finish

const TRANSITIONS = ["off", "subtle", "energetic", "channel"] as const;
const KINDS = [...TRANSITION_KINDS, "mixed"] as const;
const COLORS = ["none", "normal", "food", "warm", "vivid", "cool", "film", "mono"] as const;
const MUSIC = ["channel", "none"] as const;

export function setFinish(ctx: ToolContext, args: Args) {
  const projectId = requiredText(args, "project_id");
  const clip = chooseClip(ctx.project(projectId), optionalText(args, "clip_id"));
  const values = {
    captions: optionalBool(args, "captions"),
    transitions: optionalOneOf(args, "transitions", TRANSITIONS),
    transitionKind: optionalOneOf(args, "transition_kind", KINDS),
    color: optionalOneOf(args, "color", COLORS),
    music: optionalOneOf(args, "music", MUSIC),
    intro: optionalBool(args, "intro"),
    outro: optionalBool(args, "outro"),
    logo: optionalBool(args, "logo"),
    soundEffects: optionalBool(args, "sound_effects"),
    keywordPopups: optionalBool(args, "keyword_popups"),
  };
  if (values.captions !== undefined && !isVoiceoverClip(clip)) fail(thMcp.finish.footageCaptions);
  if (Object.values(values).every((v) => v === undefined)) fail(thMcp.finish.nothing);

  const change = (c: Clip): Clip => {
    const finish: ClipFinish = { ...c.finish };
    const own = (
      key: "transitions" | "transitionKind",
      value: string | undefined,
      fallback: string,
    ) => {
      if (value === undefined) return;
      if (value === fallback) delete finish[key];
      else finish[key] = value;
    };
    own("transitions", values.transitions, "channel");
    own("transitionKind", values.transitionKind, "mixed");
    for (const key of ["intro", "outro", "logo"] as const) {
      if (values[key] !== undefined) finish[key] = values[key];
    }
    if (values.soundEffects === false) finish.sfxOff = true;
    else if (values.soundEffects === true) delete finish.sfxOff;
    if (values.keywordPopups !== undefined) {
      finish.keywordPopup = { ...finish.keywordPopup, enabled: values.keywordPopups };
    }
    let next: Clip = { ...c, finish };
    if (values.color === "none") delete next.color;
    else if (values.color) next = withColor(next, applyPreset(clipColor(c.color), values.color));
    if (values.music) next.music = { ...c.music, mode: values.music };
    if (values.captions !== undefined && next.voiceover) {
      next.voiceover = {
        ...next.voiceover,
        scenes: next.voiceover.scenes.map((s) =>
          isJsonRecord(s) ? { ...s, subtitles: values.captions } : s,
        ),
      };
    }
    return next;
  };
  ctx.update(projectId, (p) => editClip(p, clip.id, change), thMcp.finish.undo);
  const now = ctx.project(projectId).clips.find((c) => c.id === clip.id) ?? clip;
  return { ok: true, finish: finishSummary(now), message: thMcp.finish.done };
}

// ---------------------------------------------------------------------------------------------
// render and save_video

const renderOf = (ctx: ToolContext, projectId: string, clipId: string, ratio: Ratio) => {
  const clip = ctx.host.store.state.projects
    .find((p) => p.id === projectId)
    ?.clips.find((c) => c.id === clipId);
  return clip?.renders?.[ratio];
};

export function render(ctx: ToolContext, args: Args) {
  const projectId = requiredText(args, "project_id");
  const project = ctx.project(projectId);
  const clip = chooseClip(project, optionalText(args, "clip_id"));
  const ratio = optionalOneOf(args, "ratio", RATIOS) ?? clip.ratios[0] ?? project.brief.ratio;
  const asked = ctx.confirmFirst(args, thMcp.costs.render, { ratio, credits: 0 });
  if (asked) return asked;
  const jobId = ctx.startJob(
    {
      tool: "render",
      kinds: ["render"],
      projectId,
      target: `${clip.id}:${ratio}`,
      result: () => {
        const done = renderOf(ctx, projectId, clip.id, ratio);
        return done
          ? {
              path: done.outPath,
              duration_sec: Math.round((done.durationSec ?? 0) * 10) / 10,
              width: done.width,
              height: done.height,
            }
          : null;
      },
    },
    () => ctx.host.flow.renderClip(projectId, clip.id, ratio),
  );
  return { job_id: jobId, clip_id: clip.id, ratio };
}

export async function saveVideo(ctx: ToolContext, args: Args) {
  const projectId = requiredText(args, "project_id");
  const project = ctx.project(projectId);
  const clip = chooseClip(project, optionalText(args, "clip_id"));
  const asked = optionalOneOf(args, "ratio", RATIOS);
  const format = optionalOneOf(args, "format", ["mp4", "srt"] as const) ?? "mp4";
  const rendered = RATIOS.filter((r) => clip.renders?.[r]?.outPath);
  const ratio = asked ?? clip.ratios.find((r) => rendered.includes(r)) ?? rendered[0];
  if (!ratio || !rendered.includes(ratio)) fail(thMcp.save.notRendered);
  if (!ctx.host.inShell) fail(thMcp.save.appOnly);
  const path =
    format === "srt"
      ? await ctx.host.flow.saveSrt(projectId, clip.id, ratio!)
      : await ctx.host.flow.saveRender(projectId, clip.id, ratio!);
  return path ? { ok: true, path } : { ok: false, path: null, message: thMcp.save.cancelled };
}

// ---------------------------------------------------------------------------------------------
// import_footage

export async function importFootage(ctx: ToolContext, args: Args) {
  const projectId = requiredText(args, "project_id");
  const before = new Set(ctx.project(projectId).footage.map((f) => f.id));
  if (!ctx.host.inShell) fail(thMcp.importFootage.appOnly);
  await ctx.host.flow.pickAndImport(projectId);
  const fresh = () => ctx.project(projectId).footage.filter((f) => !before.has(f.id));
  await ctx.waitFor(() => fresh().length > 0, PICKER_WAIT_MS);
  const added = fresh().map(footageSummary);
  return {
    added,
    message: added.length > 0 ? thMcp.importFootage.added(added.length) : thMcp.importFootage.none,
  };
}

// ---------------------------------------------------------------------------------------------
// create_project_from_script

export const MAX_SCRIPT = 20000;
const TITLE_CHARS = 40;

export async function createProjectFromScript(ctx: ToolContext, args: Args) {
  const script = (optionalText(args, "script") ?? "").trim();
  if (!script) fail(thMcp.create.empty);
  if (script.length > MAX_SCRIPT) fail(thMcp.create.tooLong("20,000"));
  const { state } = ctx.host.store;
  const channelId = optionalText(args, "channel_id") ?? state.activeChannelId;
  if (!state.channels.some((c) => c.id === channelId)) fail(thMcp.noChannel(channelId));
  const ratio = optionalOneOf(args, "ratio", RATIOS);
  const title =
    optionalText(args, "title")?.trim() ||
    cutToLimit(script.replace(/\s+/gu, " "), TITLE_CHARS).trim();

  let projectId: string;
  try {
    projectId = ctx.host.store.createProject(channelId, "pasted-script", title);
  } catch {
    return fail(thMcp.create.failed);
  }
  const present = () => ctx.host.store.state.projects.some((p) => p.id === projectId);
  if (!(await ctx.waitFor(present))) fail(thMcp.create.failed);
  if (ratio) {
    ctx.update(projectId, (p: Project) => ({
      ...p,
      brief: { ...p.brief, ratio },
      override: { ...p.override, ratios: [ratio] },
    }));
    await ctx.waitFor(() => ctx.project(projectId).brief.ratio === ratio);
  }
  const jobId = ctx.startJob(
    {
      tool: "create_project_from_script",
      kinds: ["storyboard"],
      projectId,
      result: () => {
        const clip = ctx.project(projectId).clips.find(isVoiceoverClip);
        return clip ? { clip_id: clip.id, scenes: voiceoverScenes(clip).length } : null;
      },
    },
    () => ctx.host.flow.planFromPaste(projectId, script),
  );
  return { project_id: projectId, job_id: jobId, message: thMcp.create.started };
}
