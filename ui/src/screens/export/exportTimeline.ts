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
  dubImageClipId,
  type DubLanguage,
  dubName,
  type DubPlacement,
  type DubSegment,
} from "../../lib/dub";
import {
  cardOverlays,
  clipCards,
  placeCards,
  renderedCardFiles,
  type CardOverlay,
} from "../../lib/cards";
import { renderCaptions } from "../../lib/captions";
import { clipLengthTarget } from "../../lib/edl";
import type { ExportFont } from "../../lib/export/timeline";
import type { FinishPlan } from "../../lib/finish";
import { clipFinishView, loadedTranscripts, type ClipFinishView } from "../../lib/finish/clipView";
import { exportHookAccent } from "../../lib/finish/paint";
import { channelBrandFonts } from "../../lib/fonts/brandFonts";
import type { BrandFontFile } from "../../lib/fonts/loader";
import { footageExportTimeline, reviewExportTimeline, voiceFxExportNote } from "../../lib/export";
import { outputPlan, type OutputPlanDeps } from "../../lib/output/plan";
import type { Channel, Clip, Project, Ratio, Word } from "../../lib/project/types";
import { captionLook, cardTheme, type CaptionLook } from "../../lib/style";
import type { BuiltTimeline, ExportKind } from "./editorExport";
import { clipZoom, drawBranding } from "../../flow/renderDecor";
import { captionExportFont, voiceoverTimeline } from "../../flow/voiceoverRender";
import { thExport as T } from "../../i18n/thExport";
import { dubOf } from "../../lib/dub/record";

/** A footage item's transcript as the flow loads it. */
export interface LoadedWords {
  language?: string;
  durationSec?: number;
  words: Word[];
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
  /** What draws the export's pictures; the page's canvas drawing unless a test stands in. */
  draw?: ExportDrawing;
}

/** The drawing an export asks for: the branding with its pop-ups, and the caption images. */
export interface ExportDrawing {
  branding: typeof drawBranding;
  captions: typeof renderCaptions;
}

const PAGE_DRAWING: ExportDrawing = { branding: drawBranding, captions: renderCaptions };

interface BuiltDub {
  path: string;
  gain: number;
  placements: DubPlacement[];
  segments: DubSegment[];
  captions: DubCaptionMode;
  hookText?: string;
}

/** The dub of a language with a built track, or a refusal the user can act on. */
function builtDub(clip: Clip, lang: string): BuiltDub {
  const dub = dubOf(clip, lang);
  const path = dub?.track?.path;
  if (!dub?.track || !path) {
    throw pageError("invalid_request", T.noDubTrack, { hint: T.noDubTrackHint });
  }
  return {
    path,
    gain: dub.originalGain ?? 0,
    placements: dub.track.placements ?? [],
    segments: dub.segments ?? [],
    captions: dub.captions === "dual" || dub.captions === "off" ? dub.captions : "translated",
    ...(dub.hookText !== undefined ? { hookText: dub.hookText } : {}),
  };
}

function voiceFxSpans(clip: Clip): { effect: string }[] {
  return clip.voiceFx ?? [];
}

/** The editor export's fonts: the caption font (unless a dub's language puts its own first) and the hook font. */
export async function exportFonts(input: {
  format: ExportKind;
  captions: boolean;
  look: Pick<CaptionLook, "font" | "weight">;
  language?: DubLanguage;
  finish: FinishPlan;
  brandFonts: readonly BrandFontFile[];
}): Promise<ExportFont[]> {
  // The XML format styles no text: its captions travel as pictures and its hook as an image.
  if (input.format === "fcp7") return [];
  const wanted: { font: { font: string; weight: number }; id: "caption" | "hook" }[] = [];
  if (input.captions && !input.language?.fontsFirst)
    wanted.push({ font: input.look, id: "caption" });
  if (input.finish.hook?.text.trim()) wanted.push({ font: input.finish.hookFont, id: "hook" });
  const found = await Promise.all(
    wanted.map((w) => captionExportFont(w.font, input.brandFonts, w.id)),
  );
  return found.filter((f): f is ExportFont => f !== null);
}

/** The finish plan with a dub's translated hook in place of the Thai one, its accent word dropped. */
export function dubbedFinish(finish: FinishPlan, hookText: string | undefined): FinishPlan {
  const text = hookText?.trim();
  if (!text || !finish.hook) return finish;
  return { ...finish, hook: { ...finish.hook, text, accentWord: "" } };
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
  const view = clipFinishView(
    channel,
    clip,
    ratio as Ratio,
    loadedTranscripts(input.transcripts),
    // A dub's captions are its own lines: the Thai captions' pop words time no sound there.
    dub ? false : settings.subtitles.value,
    {
      hookAccent: exportHookAccent(settings.theme.value, channel, base.accent),
      ...(dub ? { noPopups: true } : {}),
    },
  );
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
    : view.captions;
  const finish = dub ? dubbedFinish(view.plan, dub.hookText) : view.plan;
  const imageClipId = lang ? dubImageClipId(clip.id, lang) : clip.id;
  const brandFonts = channelBrandFonts(channel);
  const frame = plan.frame;
  const fps = plan.output.fps;
  const draw = input.draw ?? PAGE_DRAWING;
  const { brand, popups } = await draw.branding({
    projectDir: input.projectDir,
    channel,
    clip,
    imageClipId,
    frame,
    fps,
    totalSec: view.totalSec,
    finish,
    brandFonts,
  });
  const fonts = await exportFonts({
    format: input.format,
    captions: cues.length > 0,
    look,
    ...(language ? { language } : {}),
    finish,
    brandFonts,
  });
  // xmeml carries no styled text: its captions travel as the pictures the render draws.
  const captionImages =
    input.format === "fcp7" && input.projectDir && cues.length > 0
      ? await draw.captions({
          clipId: imageClipId,
          cues,
          frame,
          pops: pops.map((p) => p.text),
          look,
          brandFonts,
          fps,
          projectDir: input.projectDir,
        })
      : [];
  const built = footageExportTimeline({
    project,
    channel,
    clip,
    ratio,
    projectDir: input.projectDir,
    cues,
    pops,
    look,
    ...(fonts.length ? { fonts } : {}),
    ...(captionImages.length ? { captionImages } : {}),
    ...exportCards(clip, channel, ratio, view, frame, fps, input.projectDir),
    zoom: clipZoom(channel, pops),
    branding: {
      plan: finish,
      assets: {
        overlays: [...brand.overlays, ...popups],
        ...(brand.intro ? { intro: brand.intro } : {}),
        ...(brand.outro ? { outro: brand.outro } : {}),
      },
    },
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
  // What the review changed is worth knowing before editing on, beside what it warns of; the
  // branding's own warnings (a logo that would not open, a bumper chosen in the browser) follow.
  return {
    timeline: reviewed.timeline,
    notes: [
      ...reviewed.report.issues.map((issue) => issue.message),
      ...reviewed.report.fixes,
      ...voiceFxExportNote(voiceFxSpans(clip)),
      ...brand.warnings,
    ],
  };
}

/**
 * The graphic cards over the clip, only once this size was rendered: the editor gets the videos
 * the render encoded, found by their content, never encoded again here.
 */
function exportCards(
  clip: Clip,
  channel: Channel,
  ratio: string,
  view: ClipFinishView,
  frame: { width: number; height: number },
  fps: number,
  projectDir: string | null,
): { cards?: CardOverlay[] } {
  if (!clip.board || !clip.renders?.[ratio as Ratio]) return {};
  const laid = placeCards(
    clipCards(clip.cards),
    view.scenes.map((s) => ({ sceneId: s.sceneId, start: s.outStart, end: s.outEnd })),
    view.totalSec,
  );
  if (laid.length === 0) return {};
  const files = renderedCardFiles({
    theme: cardTheme(channel.style, { channelName: channel.name }),
    frame,
    fps,
    projectDir,
    cards: laid.map((t) => ({ id: t.card.id, spec: t.card.spec })),
  });
  return { cards: cardOverlays(laid, files) };
}
