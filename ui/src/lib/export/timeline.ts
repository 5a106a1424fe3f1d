// The timeline handed to a desktop editor (CapCut drafts, Final Cut Pro / Premiere XML): built from
// the same assembly as the render, with absolute paths, separate b-roll, audio and caption tracks,
// a caption style and the branding as editable items; reviewed like the render, never blocking.

import type {
  AudioClip,
  BrollClip,
  Caption,
  CaptionStyle,
  ExportFont,
  ExportTimeline,
  HookText,
  MainClip,
  Music,
  SfxHits,
} from "../../bridge/commands.gen";
import type { CardOverlay } from "../cards";
import { isBrandFont } from "../fonts";
import type { FinishPlan } from "../finish";
import { transitionText, type TransitionKind, type ZoomIntensity, type Span } from "../motion";
import type { Channel, Clip, Project, Ratio, VoiceoverBoard } from "../project/types";
import type { CaptionImageOverlay, CaptionLook } from "../style";
import { captionBasePath, popWordsInCue } from "../style";
import type { KeywordPop, SubtitleCue } from "../thai";
import { thEdit } from "../../i18n/thEdit";
import {
  assembleFootage,
  assembleVoiceover,
  boardScenes,
  fixNotes,
  lengthIssues,
  repairMusic,
  type LengthTarget,
  type ResolvedVisual,
  type ReviewIssue,
  type ReviewReport,
} from "../edl";
import type { OutputSpec } from "../../bridge/commands.gen";
import { channelAudio } from "../finish";

const r3 = (x: number) => Math.round(x * 1000) / 1000;

/** A caption of the export: the cue's text, its pop words and its image. */
export type ExportCaption = Caption;

/**
 * What the editor exports take: the page's description of a clip for a desktop editor, built as
 * the back end's record, so the compiler sees what is sent.
 */
export type { AudioClip, BrollClip, CaptionStyle, ExportFont, ExportTimeline, HookText, MainClip };

/** A path made absolute against the project folder, in the folder's separator. */
export function absolutePath(projectDir: string | undefined | null, path: string): string {
  if (!projectDir || /^[A-Za-z]:[\\/]/.test(path) || /^[\\/]/.test(path)) return path;
  const sep = projectDir.includes("\\") ? "\\" : "/";
  return `${projectDir.replace(/[\\/]+$/, "")}${sep}${path.replace(/[\\/]+/g, sep)}`;
}

/** The caption style of an export from the caption look (stroke percentage only when not 9). */
export function captionStyle(look: CaptionLook, fonts: readonly ExportFont[]): CaptionStyle {
  const out: CaptionStyle = {
    color: look.color,
    outlineColor: look.outlineColor,
    outline: look.outline,
    boxColor: look.boxColor,
    sizePx: Math.round(look.sizePx),
    position: look.position,
    font: look.font,
    weight: look.weight,
  };
  if (look.emphasis !== "none") out.accent = look.accent;
  if (look.outline === "stroke" && look.strokePct !== 9) out.strokePct = look.strokePct;
  if (fonts.some((f) => f.id === "caption")) out.fontId = "caption";
  return out;
}

/**
 * What a builder changed on its way to the timeline: captions ended at the clip's end and those
 * left out because they start after it. The review reports them, as it never sees those cues.
 */
export interface ExportBuildChanges {
  captions: { cut: number; removed: number };
}

/** An export timeline with what its builder changed. */
export interface BuiltExport {
  timeline: ExportTimeline;
  changes: ExportBuildChanges;
}

/** One caption per cue, ended at the clip's end, with its pop words and its image. */
export function exportCaptions(
  cues: readonly SubtitleCue[],
  pops: readonly KeywordPop[],
  look: CaptionLook | undefined,
  images: readonly CaptionImageOverlay[],
  total: number,
  projectDir?: string | null,
  changes?: ExportBuildChanges,
): ExportCaption[] {
  const popTexts = pops.map((p) => p.text);
  const out: ExportCaption[] = [];
  for (const cue of cues) {
    const start = r3(cue.start);
    const end = r3(Math.min(cue.end, total));
    const text = cue.lines.join("\n").trim();
    if (!text) continue;
    if (end <= start) {
      // Left out because of the clip's end only when the cue had a length of its own.
      if (changes && r3(cue.end) > start) changes.captions.removed += 1;
      continue;
    }
    // One starting within the review's slack of the end is the review's to remove and count.
    if (changes && cue.end > total + 0.001 && start < total - 0.001) changes.captions.cut += 1;
    const caption: ExportCaption = { start, end, text };
    const found = look?.emphasis === "none" ? [] : popWordsInCue(text, popTexts);
    if (found.length) caption.pops = found;
    const image = images.find((i) => Math.abs(i.startInOutput - cue.start) <= 0.002);
    if (image) caption.image = absolutePath(projectDir, captionBasePath(image.file));
    out.push(caption);
  }
  return out;
}

export interface BrandAssets {
  overlays: readonly {
    file: string;
    startInOutput: number;
    duration: number;
    kind: string;
    x?: number | null;
    y?: number | null;
  }[];
  intro?: { file: string; duration?: number | null };
  outro?: { file: string; duration?: number | null };
}

function brandingParts(
  plan: FinishPlan,
  assets: BrandAssets,
  width: number,
  height: number,
  fonts: readonly ExportFont[],
  projectDir?: string | null,
): Partial<ExportTimeline> {
  const out: Partial<ExportTimeline> = {};
  const bumper = (b?: { file: string; duration?: number | null }) =>
    b
      ? { path: absolutePath(projectDir, b.file), ...(b.duration ? { duration: b.duration } : {}) }
      : undefined;
  const intro = bumper(assets.intro);
  const outro = bumper(assets.outro);
  if (intro) out.intro = intro;
  if (outro) out.outro = outro;
  if (plan.hook && plan.hook.text.trim()) {
    const hookImages = assets.overlays.filter((o) => o.kind === "hook");
    const hook: HookText = {
      text: plan.hook.text,
      start: 0,
      duration: plan.hook.durationSec,
      sizePx: Math.round((28 * Math.min(width, height)) / 270),
      weight: plan.hookFont.weight,
    };
    const last = hookImages[hookImages.length - 1];
    if (last) hook.image = absolutePath(projectDir, last.file);
    if (plan.hook.accentWord) hook.accentWord = plan.hook.accentWord;
    if (plan.hook.accent) hook.accent = plan.hook.accent;
    if (!isBrandFont(plan.hookFont.font)) hook.font = plan.hookFont.font;
    if (fonts.some((f) => f.id === "hook")) hook.fontId = "hook";
    out.hook = hook;
  }
  if (plan.music) out.music = { ...plan.music, speech: [...(plan.music.speech ?? [])] };
  const logo = assets.overlays.find((o) => o.kind === "logo");
  if (logo)
    out.logo = { path: absolutePath(projectDir, logo.file), x: logo.x ?? 0, y: logo.y ?? 0 };
  const sfx = plan.sfx
    .filter((s) => s.at.length > 0 && s.gain > 0)
    .map((s) => {
      const e: SfxHits = { sound: s.sound, at: [...s.at], gain: s.gain };
      if (s.file) e.file = s.file;
      if (s.gains) e.gains = [...s.gains];
      if (s.maxSec) e.maxSec = s.maxSec;
      return e;
    });
  if (sfx.length) out.sfx = sfx;
  const groups = new Map<string, { file: string; at: number; end: number; longest: number }>();
  for (const o of assets.overlays) {
    if (o.kind !== "keyword" || !o.file.endsWith(".png") || !(o.duration > 0)) continue;
    const key = o.file.replace(/_\d+\.png$/, "");
    const g = groups.get(key);
    if (!g)
      groups.set(key, {
        file: o.file,
        at: o.startInOutput,
        end: o.startInOutput + o.duration,
        longest: o.duration,
      });
    else {
      g.at = Math.min(g.at, o.startInOutput);
      g.end = Math.max(g.end, o.startInOutput + o.duration);
      if (o.duration > g.longest) {
        g.longest = o.duration;
        g.file = o.file;
      }
    }
  }
  const keywords = [...groups.values()]
    .map((g) => ({
      path: absolutePath(projectDir, g.file),
      at: r3(g.at),
      duration: r3(g.end - g.at),
    }))
    .sort((a, b) => a.at - b.at);
  if (keywords.length) out.keywords = keywords;
  if (plan.transitions.length) {
    out.transitions = plan.transitions.map((t) => ({
      at: t.at,
      kind: t.kind,
      label: transitionText(t.kind as TransitionKind).label,
    }));
  }
  if (plan.freezes.length) {
    out.freezes = plan.freezes.map((f) => ({
      at: f.at!,
      duration: f.duration!,
      ...(f.freeze.text ? { text: f.freeze.text } : {}),
    }));
  }
  return out;
}

function channelMusicClip(channel: Channel | undefined, total: number): AudioClip | undefined {
  const audio = channelAudio(channel);
  if (!audio.musicEnabled) return undefined;
  const track = audio.customTracks.find((t) => typeof t.path === "string" && t.path);
  if (!track) return undefined;
  return {
    path: track.path!,
    at: 0,
    duration: r3(
      track.durationSec && track.durationSec > 0 ? Math.min(total, track.durationSec) : total,
    ),
    sourceStart: 0,
    role: "music",
    volume: Math.min(1, Math.max(0, audio.musicVolume / 100)),
  };
}

export interface FootageExportInput {
  project: Project;
  channel?: Channel;
  clip: Clip;
  ratio: Ratio | string;
  projectDir?: string | null;
  cards?: readonly CardOverlay[];
  cues?: readonly SubtitleCue[];
  pops?: readonly KeywordPop[];
  look?: CaptionLook;
  zoom?: { intensity: ZoomIntensity; pops: readonly Span[] } | null;
  fonts?: readonly ExportFont[];
  captionImages?: readonly CaptionImageOverlay[];
  branding?: { plan: FinishPlan; assets: BrandAssets };
  output?: Partial<OutputSpec>;
  fixedFps?: boolean;
  dub?: { trackPath: string; originalGain: number; lang: string; name?: string };
}

/** The export timeline of a footage clip, with the captions its clip's end cut or left out. */
export function footageExportTimeline(input: FootageExportInput): BuiltExport {
  const changes: ExportBuildChanges = { captions: { cut: 0, removed: 0 } };
  const { edl } = assembleFootage({
    project: input.project,
    clip: input.clip,
    ratio: input.ratio,
    ...(input.cards ? { cards: input.cards } : {}),
    ...(input.output ? { output: input.output } : {}),
    ...(input.zoom !== undefined ? { zoom: input.zoom } : {}),
  });
  const total = r3(edl.ranges.reduce((s, r) => s + r.end - r.start, 0));
  const dir = input.projectDir;
  const broll: BrollClip[] = (edl.overlays ?? [])
    .filter((o) => o.kind === "broll")
    .map((o) => ({
      path: absolutePath(dir, o.file),
      at: o.startInOutput,
      duration: o.duration,
      sourceStart: o.fileStart && o.fileStart > 0 ? o.fileStart : 0,
      ...(o.matteOf ? { cutaway: { ...o.matteOf } } : {}),
      ...(o.zoom ? { zoom: o.zoom } : {}),
    }));
  const audio: AudioClip[] = [];
  if (input.dub)
    audio.push({
      path: input.dub.trackPath,
      at: 0,
      duration: total,
      sourceStart: 0,
      role: "voice",
      volume: 1,
    });
  if (!input.branding) {
    const music = channelMusicClip(input.channel, total);
    if (music) audio.push(music);
  }
  const fonts = input.fonts ?? [];
  const timeline: ExportTimeline = {
    name: input.dub?.name?.trim() || input.clip.title.trim() || "Zorvik",
    width: edl.output.width,
    height: edl.output.height,
    fps: edl.output.fps,
    ...(input.fixedFps ? { fixedFps: true } : {}),
    ...(edl.output.fit ? { fit: edl.output.fit } : {}),
    ...(input.branding
      ? brandingParts(
          input.branding.plan,
          input.branding.assets,
          edl.output.width,
          edl.output.height,
          fonts,
          dir,
        )
      : {}),
    ...(fonts.length ? { fonts: [...fonts] } : {}),
    sources: { ...edl.sources },
    video: edl.ranges.map((r) => ({
      source: r.source,
      start: r.start,
      end: r.end,
      ...(r.zoom ? { zoom: r.zoom } : {}),
    })),
    broll,
    audio,
    captions: exportCaptions(
      input.cues ?? [],
      input.pops ?? [],
      input.look,
      input.captionImages ?? [],
      total,
      dir,
      changes,
    ),
  };
  if (input.look) timeline.captionStyle = captionStyle(input.look, fonts);
  if (input.dub) {
    timeline.mainVolume = Math.min(1, Math.max(0, input.dub.originalGain));
    timeline.captionLang = input.dub.lang;
  } else {
    const cover = (input.clip.cover as { files?: Record<string, string> } | undefined)?.files;
    const sizeId =
      input.ratio === "16:9"
        ? "16x9"
        : input.ratio === "4:5"
          ? "4x5"
          : input.ratio === "1:1"
            ? "1x1"
            : "9x16";
    if (cover?.[sizeId]) timeline.cover = absolutePath(dir, cover[sizeId]!);
  }
  return { timeline, changes };
}

export interface VoiceoverExportInput {
  board: VoiceoverBoard;
  channel?: Channel;
  ratio: Ratio | string;
  visuals: Readonly<Record<string, ResolvedVisual | undefined>>;
  cards?: readonly CardOverlay[];
  output?: Partial<OutputSpec>;
  projectDir?: string | null;
  cues?: readonly SubtitleCue[];
  pops?: readonly KeywordPop[];
  look?: CaptionLook;
  fonts?: readonly ExportFont[];
  captionImages?: readonly CaptionImageOverlay[];
  clip: Clip;
  fixedFps?: boolean;
  music?: Music;
  /** The key a voice of the voice set now has for a text (a voice under another is refused). */
  voiceKey?: (text: string) => string;
}

/** The export timeline of a voice-over clip. */
export function voiceoverExportTimeline(input: VoiceoverExportInput): ExportTimeline {
  const { edl, timings } = assembleVoiceover({
    board: input.board,
    ratio: input.ratio,
    visuals: input.visuals,
    ...(input.voiceKey ? { voiceKey: input.voiceKey } : {}),
    ...(input.cards ? { cards: input.cards } : {}),
    ...(input.output ? { output: input.output } : {}),
  });
  const total = r3(timings.at(-1)?.end ?? 0);
  const dir = input.projectDir;
  const scenes = boardScenes(input.board);
  const audio: AudioClip[] = [];
  scenes.forEach((s, i) => {
    const t = timings[i]!;
    const v = input.visuals[s.id];
    if (s.text.trim() && s.voice && !s.selfVoice) {
      audio.push({
        path: absolutePath(dir, s.voice.path),
        at: t.voiceAt,
        duration: t.voiceSec,
        sourceStart: 0,
        role: "voice",
        volume: 1,
      });
    } else if (v?.selfSound) {
      audio.push({
        path: absolutePath(dir, v.file),
        at: t.start,
        duration: r3(t.end - t.start),
        sourceStart: v.startSec ?? 0,
        role: "voice",
        volume: 1,
      });
    }
  });
  if (!input.music?.file) {
    const music = channelMusicClip(input.channel, total);
    if (music) audio.push(music);
  }
  const sources: Record<string, string> = {};
  for (const [id, path] of Object.entries(edl.sources)) sources[id] = absolutePath(dir, path);
  const fonts = input.fonts ?? [];
  const timeline: ExportTimeline = {
    name: input.clip.title.trim() || "Zorvik",
    width: edl.output.width,
    height: edl.output.height,
    fps: edl.output.fps,
    ...(input.fixedFps ? { fixedFps: true } : {}),
    ...(edl.output.fit ? { fit: edl.output.fit } : {}),
    ...(fonts.length ? { fonts: [...fonts] } : {}),
    sources,
    video: edl.ranges.map((r) => {
      const clip: MainClip = { source: r.source, start: r.start, end: r.end, muted: true };
      if (r.motion || r.focus || (r.motionZoom && r.motionZoom > 1)) {
        clip.motion = {
          ...(r.motion ? { kind: r.motion } : {}),
          ...(r.motionZoom ? { zoom: r.motionZoom } : {}),
          ...(r.focus ? { focus: { ...r.focus } } : {}),
        };
      }
      return clip;
    }),
    broll: (edl.overlays ?? [])
      .filter((o) => o.kind === "broll")
      .map((o) => ({
        path: absolutePath(dir, o.file),
        at: o.startInOutput,
        duration: o.duration,
        sourceStart: o.fileStart && o.fileStart > 0 ? o.fileStart : 0,
      })),
    audio,
    captions: exportCaptions(
      input.cues ?? [],
      input.pops ?? [],
      input.look,
      input.captionImages ?? [],
      total,
      dir,
    ),
  };
  if (input.look) timeline.captionStyle = captionStyle(input.look, fonts);
  if (input.music?.file) {
    timeline.music = {
      ...input.music,
      speech: timings
        .filter((t) => t.voiceSec > 0)
        .map((t) => ({ start: t.voiceAt, end: r3(t.voiceAt + t.voiceSec) })),
    };
  }
  return timeline;
}

const secText = (x: number) => thEdit.review.seconds(Math.round(x));

/**
 * The timeline trimmed to its length and its music repaired; notes but never a block. `built`
 * carries what the builder already changed, so its notes are the same as the review's own.
 */
export function reviewExportTimeline(
  timeline: ExportTimeline,
  target?: LengthTarget,
  built?: ExportBuildChanges,
): { timeline: ExportTimeline; report: ReviewReport } {
  const total = r3(timeline.video.reduce((s, v) => s + v.end - v.start, 0));
  const counter = new Map<string, { cut: number; removed: number }>();
  const count = (name: string, what: "cut" | "removed") => {
    const c = counter.get(name) ?? { cut: 0, removed: 0 };
    c[what] += 1;
    counter.set(name, c);
  };
  const trim = <T extends { at: number; duration: number }>(
    items: readonly T[],
    name: string,
  ): T[] =>
    items.flatMap((item) => {
      if (item.at >= total - 0.001) {
        count(name, "removed");
        return [];
      }
      if (item.at + item.duration > total + 0.001) {
        count(name, "cut");
        return [{ ...item, duration: r3(total - item.at) }];
      }
      return [item];
    });
  const names = thEdit.review.kinds;
  const next: ExportTimeline = {
    ...timeline,
    broll: trim(timeline.broll ?? [], names.broll),
    audio: trim(timeline.audio ?? [], names.audio),
  };
  for (let i = 0; i < (built?.captions.cut ?? 0); i++) count(names.caption, "cut");
  for (let i = 0; i < (built?.captions.removed ?? 0); i++) count(names.caption, "removed");
  next.captions = (timeline.captions ?? []).flatMap((c) => {
    if (c.start >= total - 0.001) {
      count(names.caption, "removed");
      return [];
    }
    if (c.end > total + 0.001) {
      count(names.caption, "cut");
      return [{ ...c, end: r3(total) }];
    }
    return [c];
  });
  if (timeline.keywords) next.keywords = trim(timeline.keywords, names.keyword);
  if (timeline.hook) {
    const [hook] = trim([{ ...timeline.hook, at: timeline.hook.start ?? 0 }], names.hook);
    if (hook) {
      const { at: _at, ...rest } = hook;
      next.hook = rest;
    } else delete next.hook;
  }
  if (timeline.sfx) {
    next.sfx = timeline.sfx.flatMap((s) => {
      const keep = s.at
        .map((t, i) => ({ t, g: s.gains?.[i] }))
        .filter((x) => {
          const ok = x.t >= 0 && x.t < total - 0.001;
          if (!ok) count(thEdit.review.sounds, "removed");
          return ok;
        });
      if (!keep.length) return [];
      const e: SfxHits = { ...s, at: keep.map((x) => x.t) };
      if (s.gains) e.gains = keep.map((x) => x.g!);
      return [e];
    });
  }
  if (timeline.transitions) {
    next.transitions = timeline.transitions.filter((t) => {
      const ok = t.at > 0 && t.at < total - 0.001;
      if (!ok) count(thEdit.review.transitions, "removed");
      return ok;
    });
  }
  const fixes = fixNotes(counter);
  const issues: ReviewIssue[] = [];
  for (const a of (next.audio ?? []).filter((x) => x.role === "music")) {
    if (a.volume === 0)
      issues.push({ level: "warn", code: "music_silent", message: thEdit.review.musicSilent });
    if (a.at + a.duration < total - 1) {
      issues.push({
        level: "warn",
        code: "music_short",
        message: thEdit.review.musicShort(secText(a.at + a.duration), secText(total)),
      });
    }
  }
  if (next.music) {
    const repaired = repairMusic(next.music, total);
    next.music = repaired.music;
    fixes.push(...repaired.fixes);
    issues.push(...repaired.issues);
  }
  issues.push(...lengthIssues(total, target));
  return {
    timeline: next,
    report: {
      totalSec: total,
      ...(target ? { targetSec: target.sec } : {}),
      issues,
      fixes,
      blocking: false,
    },
  };
}

/** The note that voice effects do not go with an export, or nothing. */
export function voiceFxExportNote(spans: readonly { effect: string }[]): string[] {
  if (spans.length === 0) return [];
  const names = [
    ...new Set(
      spans.map(
        (s) =>
          thEdit.popups.voiceFx[s.effect as keyof typeof thEdit.popups.voiceFx]?.label ?? s.effect,
      ),
    ),
  ];
  return [thEdit.review.voiceFxNote(spans.length, names.join(" · "))];
}
