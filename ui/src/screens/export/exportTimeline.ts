// The timeline one editor export hands over: the clip's cut, its captions in the channel's look
// and the output frame, assembled by lib/export and reviewed against the clip's target length.
import { pageError } from "../../bridge/errors";
import { effectiveSettings } from "../../lib/ai/effective";
import {
  dubCaptionCue,
  type DubCaptionMode,
  dubCaptionLook,
  dubCaptions,
  dubFontStack,
  dubLanguage,
  dubName,
  type DubPlacement,
  type DubSegment,
} from "../../lib/dub";
import { footageCaptions, type LengthTarget } from "../../lib/edl";
import { footageExportTimeline, reviewExportTimeline, voiceFxExportNote } from "../../lib/export";
import { outputPlan, type OutputPlanDeps } from "../../lib/output/plan";
import type { Channel, Clip, Project, Transcript } from "../../lib/project/types";
import { captionLook } from "../../lib/style";
import type { Word } from "../../lib/project/types";
import type { BuiltTimeline, ExportKind } from "./editorExport";
import { voiceoverTimeline } from "../../flow/voiceoverRender";
import { thExport as T } from "../../i18n/thExport";

/** A footage item's transcript as the flow loads it. */
export interface LoadedWords {
  language?: string;
  durationSec?: number;
  words: readonly unknown[];
}

export interface TimelineInput {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: string;
  lang?: string;
  format: ExportKind;
  projectDir: string | null;
  transcripts: Readonly<Record<string, LoadedWords>>;
  outputDeps?: OutputPlanDeps;
}

interface DubRecord {
  lang?: unknown;
  track?: { path?: unknown; placements?: DubPlacement[] } | null;
  originalGain?: unknown;
  segments?: DubSegment[];
  captions?: unknown;
}

interface BuiltDub {
  path: string;
  gain: number;
  placements: DubPlacement[];
  segments: DubSegment[];
  captions: DubCaptionMode;
}

/** The dub of a language with a built track, or a refusal the user can act on. */
function builtDub(clip: Clip, lang: string): BuiltDub {
  const dub = (clip.dubs ?? []).find((d) => (d as DubRecord).lang === lang) as
    DubRecord | undefined;
  const path = dub?.track?.path;
  if (typeof path !== "string" || !path) {
    throw pageError("invalid_request", T.noDubTrack, { hint: T.noDubTrackHint });
  }
  const gain = typeof dub!.originalGain === "number" ? dub!.originalGain : 0;
  return {
    path,
    gain,
    placements: Array.isArray(dub!.track!.placements) ? dub!.track!.placements : [],
    segments: Array.isArray(dub!.segments) ? dub!.segments : [],
    captions: dub!.captions === "dual" || dub!.captions === "off" ? dub!.captions : "translated",
  };
}

/** The length the clip aims at: its own trim target, else the channel's length setting. */
export function clipLengthTarget(
  channel: Channel,
  project: Project,
  clip: Clip,
): LengthTarget | undefined {
  const trim = clip.tightness?.trim?.targetSec;
  if (typeof trim === "number" && trim > 0) return { sec: trim, auto: false, kind: "speech" };
  const sec = effectiveSettings(channel, project, clip).lengthSec.value;
  return typeof sec === "number" && sec > 0 ? { sec, auto: true, kind: "speech" } : undefined;
}

function voiceFxSpans(clip: Clip): { effect: string }[] {
  const spans = (clip.voiceFx as { spans?: unknown } | undefined)?.spans ?? clip.voiceFx;
  return Array.isArray(spans)
    ? spans.filter(
        (s): s is { effect: string } =>
          typeof s === "object" &&
          s !== null &&
          typeof (s as { effect?: unknown }).effect === "string",
      )
    : [];
}

/** Builds and reviews the export timeline of a footage clip. */
export async function buildExportTimeline(input: TimelineInput): Promise<BuiltTimeline> {
  const { project, channel, clip, ratio, lang } = input;
  if (clip.voiceover && !clip.board) {
    return voiceoverTimeline({
      project,
      channel,
      clip,
      ratio,
      projectDir: input.projectDir,
      target: input.format,
    });
  }
  const settings = effectiveSettings(channel, project, clip);
  const plan = await outputPlan(project, channel, clip, ratio, input.outputDeps);
  const dub = lang ? builtDub(clip, lang) : undefined;
  const language = lang ? dubLanguage(lang) : undefined;
  const base = captionLook(
    channel.style.subtitle,
    settings.theme.value,
    channel.style.brand?.color,
    plan.frame,
  );
  // A dub's captions are in its language: its fonts join the caption font.
  const look = language ? { ...base, family: dubFontStack(base.family, language) } : base;
  const transcripts: Record<string, Transcript> = {};
  for (const [id, t] of Object.entries(input.transcripts)) {
    transcripts[id] = {
      language: t.language ?? "th",
      duration: t.durationSec ?? 0,
      words: t.words as Word[],
    };
  }
  // A dub speaks another language over the picture: its translated lines are the captions and
  // the Thai pop-ups stay out.
  const { cues, pops } = dub
    ? {
        cues:
          language && settings.subtitles.value
            ? dubCaptions(
                dub.placements,
                dub.segments,
                language,
                dub.captions,
                dubCaptionLook(channel.style.subtitle, plan.frame),
              ).map(dubCaptionCue)
            : [],
        pops: [],
      }
    : footageCaptions(clip, channel, ratio, transcripts, settings.subtitles.value);
  const built = footageExportTimeline({
    project,
    channel,
    clip,
    ratio,
    projectDir: input.projectDir,
    cues,
    pops,
    look,
    output: plan.output,
    fixedFps: plan.fixedFps,
    ...(dub
      ? {
          dub: {
            trackPath: dub.path,
            originalGain: dub.gain,
            lang: lang!,
            name: language ? dubName(clip.title, language) : `${clip.title} (${lang})`,
          },
        }
      : {}),
  });
  const reviewed = reviewExportTimeline(
    built.timeline,
    clipLengthTarget(channel, project, clip),
    built.changes,
  );
  // What the review changed is worth knowing before editing on, beside what it warns of.
  return {
    timeline: reviewed.timeline,
    notes: [
      ...reviewed.report.issues.map((issue) => issue.message),
      ...reviewed.report.fixes,
      ...voiceFxExportNote(voiceFxSpans(clip)),
    ],
  };
}
