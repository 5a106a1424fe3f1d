// What a footage clip's render carries besides its cuts: the finish plan the finish step and its
// preview show (hook, logo, bumpers, music, sounds, transitions, pop-ups, freezes, voice effects),
// the captions in the channel's look, the graphic cards, the zoom and the clip's colour. The plan
// is worked out first without drawing; then its images are drawn into render/<clip id>/ (cards
// into the project's card cache) and the whole becomes the edit list.
import type { Bumper, ColorAdjust, Edl, Overlay } from "../bridge/commands.gen";
import { isInShell } from "../bridge";
import { jobCancelledError } from "../bridge/errors";
import { effectiveSettings } from "../lib/ai/effective";
import type { BrollLook, BrollOverlays } from "../lib/broll";
import { renderCaptions } from "../lib/captions";
import {
  cardOverlays,
  clipCards,
  placeCards,
  renderCards,
  type CardOverlay,
  type TimedCard,
} from "../lib/cards";
import { assembleFootage, type Branding } from "../lib/edl";
import {
  channelAudio,
  renderBrandOverlays,
  type BrandOverlays,
  type FinishPlan,
} from "../lib/finish";
import type { BrandFontFile } from "../lib/fonts/loader";
import { clipFinishView, type ClipFinishView } from "../lib/finish/clipView";
import { brandColorOf, decorAccent, popupPaint } from "../lib/finish/paint";
import { zoomIntensity, type Span, type ZoomIntensity } from "../lib/motion";
import type { OutputSpecPlan } from "../lib/output";
import {
  freezeSettings,
  freezesForEdl,
  renderFreezeCallouts,
  renderPopupFrames,
  type FreezeSettings,
} from "../lib/popups";
import type { Channel, Clip, Project, Ratio, Transcript } from "../lib/project/types";
import { clipPlacements, placementCredits, readSoundRef } from "../lib/sound";
import { captionLook, cardTheme, type CaptionImageOverlay, type CaptionLook } from "../lib/style";
import type { KeywordPop, SubtitleCue } from "../lib/thai";
import { channelBrollLook } from "../lib/visuals/slots";
import { thRender } from "../i18n/thRender";
import { channelBrandFonts } from "../lib/fonts/brandFonts";
import { channelLuts, clipColor, type ChannelLut, type ClipColor } from "../lib/finish/color";
import { isJsonRecord, type JsonRecord } from "../lib/json/record";

export interface DecorInput {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  /** The output plan's frame, rate, quality and codec. */
  output: OutputSpecPlan;
  transcripts: Readonly<Record<string, Transcript | undefined>>;
}

/** Everything the render draws and lists, before anything is drawn. */
export interface DecorPlan {
  frame: { width: number; height: number };
  fps: number;
  view: ClipFinishView;
  finish: FinishPlan;
  cues: SubtitleCue[];
  pops: KeywordPop[];
  look: CaptionLook;
  cards: TimedCard[];
  zoom: { intensity: ZoomIntensity; pops: Span[] } | null;
  brollLook: BrollLook;
  color?: ColorAdjust;
  freezeLook: FreezeSettings;
}

/** The files drawn for a render. */
export interface DrawnDecor {
  captions: CaptionImageOverlay[];
  brand: { overlays: Overlay[]; intro?: Bumper; outro?: Bumper };
  popups: Overlay[];
  /** Freeze id → its callout image. */
  callouts: Record<string, string>;
  /** Card id → its video. */
  cardFiles: Record<string, string>;
  warnings: string[];
}

/**
 * The clip's colour for the list: its sliders, a built-in look by name or a look the channel
 * imported by its `.cube` file; nothing when the clip keeps its own colours. An imported look
 * whose file the channel does not know (imported outside the app) is left out.
 */
export function colorAdjust(
  color: ClipColor,
  luts: readonly Pick<ChannelLut, "id" | "path">[],
): ColorAdjust | undefined {
  const out: ColorAdjust = {};
  for (const key of ["brightness", "contrast", "saturation", "temperature", "sharpness"] as const)
    if (color[key] !== 0) out[key] = color[key];
  if (color.look?.startsWith("lut:")) {
    const path = luts.find((l) => `lut:${l.id}` === color.look)?.path;
    if (path) out.lutFile = path;
  } else if (color.look) out.look = color.look;
  if ((out.look || out.lutFile) && color.strength !== undefined) out.strength = color.strength;
  if (color.vignette) out.vignette = true;
  if (color.grain) out.grain = true;
  return Object.keys(out).length ? out : undefined;
}

/** The auto zoom of the channel with the caption pop words as its punches; none when it is off. */
export function clipZoom(
  channel: Channel,
  pops: readonly { start: number; end: number }[],
): DecorPlan["zoom"] {
  const intensity = zoomIntensity((channel.style as JsonRecord).zoom);
  return intensity ? { intensity, pops: pops.map((p) => ({ start: p.start, end: p.end })) } : null;
}

/** What the render of a footage clip will show, from the same plan as the finish step. */
export function planDecor(input: DecorInput): DecorPlan {
  const { project, channel, clip, ratio, output } = input;
  // A clip that cannot be cut (no storyboard, a source gone) fails before anything is drawn.
  assembleFootage({ project, clip, ratio });
  const frame = { width: output.width, height: output.height };
  const settings = effectiveSettings(channel, project, clip);
  const view = clipFinishView(
    channel,
    clip,
    ratio,
    input.transcripts,
    settings.subtitles.value !== false,
  );
  const { cues, pops } = view.captions;
  const look = captionLook(
    channel.style.subtitle,
    settings.theme.value,
    channel.style.brand?.color,
    frame,
  );
  const cards = placeCards(
    clipCards(clip.cards),
    view.scenes.map((s) => ({ sceneId: s.sceneId, start: s.outStart, end: s.outEnd })),
    view.totalSec,
  );
  const subtitlePosition = channel.style.subtitle?.position as string | undefined;
  const brollLook: BrollLook = {
    ...channelBrollLook(channel),
    ...(subtitlePosition ? { captions: subtitlePosition } : {}),
    ...(view.plan.logo ? { logoCorner: view.plan.logo.corner } : {}),
  };
  const color = colorAdjust(clipColor(clip.color), channelLuts(channel));
  return {
    frame,
    fps: output.fps,
    view,
    finish: view.plan,
    cues,
    pops,
    look,
    cards,
    zoom: clipZoom(channel, pops),
    brollLook,
    ...(color ? { color } : {}),
    freezeLook: freezeSettings((channel.style as JsonRecord).freeze, clip.finish?.freeze),
  };
}

/** What the branding of a clip is drawn from: its finish plan, frame and the channel's look. */
export interface BrandingDraw {
  /** Without a folder nothing is written and no pop-up is drawn; the overlays are still named. */
  projectDir: string | null;
  channel: Channel;
  clip: Clip;
  /** The id the images are filed under: the clip's own, or a dub's beside it. */
  imageClipId: string;
  frame: { width: number; height: number };
  fps: number;
  totalSec: number;
  finish: FinishPlan;
  brandFonts: readonly BrandFontFile[];
  isCancelled?: () => boolean;
}

/**
 * The hook, logo and bumper images and the keyword pop-ups' frames of a clip, written under
 * render/<image clip id>/. The render and the editor exports both take them from here, so an
 * editor receives the pictures the MP4 shows.
 */
export async function drawBranding(
  input: BrandingDraw,
): Promise<{ brand: BrandOverlays; popups: Overlay[] }> {
  const { projectDir, channel, clip, frame, fps, finish, brandFonts, isCancelled } = input;
  const brand = await renderBrandOverlays({
    projectDir,
    clipId: input.imageClipId,
    frame,
    fps,
    totalSec: input.totalSec,
    hook: finish.hook,
    ...(finish.logo ? { logo: finish.logo } : {}),
    initials: channel.initials,
    avatarColor: channel.color,
    intro: finish.intro,
    outro: finish.outro,
    brandColor: brandColorOf(channel),
    cardFont: finish.hookFont.font,
    brandFonts,
  });
  if (isCancelled?.()) throw jobCancelledError();
  const popups =
    projectDir && finish.popups.length
      ? (
          await renderPopupFrames({
            projectDir,
            clipId: input.imageClipId,
            frame,
            fps,
            hits: finish.popups,
            paint: popupPaint(channel, clip, finish, brandFonts),
            ...(isCancelled ? { isCancelled } : {}),
          })
        ).overlays
      : [];
  return { brand, popups };
}

export interface DrawContext {
  projectDir: string;
  channel: Channel;
  clip: Clip;
  isCancelled: () => boolean;
  /** Progress of the drawing from 0 to 1, with a line for the job. */
  progress: (share: number, message: string) => void;
}

// Shares of the drawing: captions first, the cards last (they are encoded frame by frame).
const CAPTIONS_SHARE = 0.5;
const CARDS_FROM = 0.7;

/** Draws the plan's images; a cancel stops with `cancelled`, a failed write rejects. */
export async function drawDecor(plan: DecorPlan, ctx: DrawContext): Promise<DrawnDecor> {
  const { projectDir, channel, clip, isCancelled } = ctx;
  const { frame, fps, finish } = plan;
  const brandFonts = channelBrandFonts(channel);
  const T = thRender.job;

  const total = plan.cues.length;
  if (total) ctx.progress(0, T.captions(0, total));
  const captions = await renderCaptions({
    clipId: clip.id,
    cues: plan.cues,
    frame,
    pops: plan.pops.map((p) => p.text),
    look: plan.look,
    brandFonts,
    fps,
    projectDir,
    isCancelled,
    onProgress: (done, count) =>
      ctx.progress((CAPTIONS_SHARE * done) / count, T.captions(done, count)),
  });

  const { brand, popups } = await drawBranding({
    projectDir,
    channel,
    clip,
    imageClipId: clip.id,
    frame,
    fps,
    totalSec: plan.view.totalSec,
    finish,
    brandFonts,
    isCancelled,
  });

  const callouts = finish.freezes.length
    ? (
        await renderFreezeCallouts({
          projectDir,
          clipId: clip.id,
          frame,
          freezes: finish.freezes,
          accent: decorAccent(channel, finish),
          font: finish.hookFont.font,
          brandFonts,
        })
      ).files
    : {};
  if (isCancelled()) throw jobCancelledError();

  let cardFiles: Record<string, string> = {};
  if (plan.cards.length) {
    const count = plan.cards.length;
    ctx.progress(CARDS_FROM, T.cards(0, count));
    cardFiles = await renderCards({
      theme: cardTheme(channel.style, { channelName: channel.name }),
      frame,
      fps,
      projectDir,
      cards: plan.cards.map((t) => ({ id: t.card.id, spec: t.card.spec })),
      brandFonts,
      isCancelled,
      onProgress: (done) =>
        ctx.progress(CARDS_FROM + ((1 - CARDS_FROM) * done) / count, T.cards(done, count)),
    });
  }
  ctx.progress(1, "");
  const warnings = [...brand.warnings];
  // Outside the app no card is encoded at all; inside, a card without its file failed.
  const lost = isInShell() ? plan.cards.filter((t) => !cardFiles[t.card.id]).length : 0;
  if (lost) warnings.push(T.cardsFailed(lost));
  return {
    captions,
    brand: {
      overlays: brand.overlays,
      ...(brand.intro ? { intro: brand.intro } : {}),
      ...(brand.outro ? { outro: brand.outro } : {}),
    },
    popups,
    callouts,
    cardFiles,
    warnings,
  };
}

/** The finish's part of the list: its overlays, bumpers, music, sounds, motion and colour. */
export function decorBranding(plan: DecorPlan, drawn: DrawnDecor): Branding {
  const { finish } = plan;
  const branding: Branding = {
    overlays: [...drawn.brand.overlays, ...drawn.popups],
    sfx: finish.sfx,
    transitions: finish.transitions,
    voiceFx: finish.voiceFx,
    freezes: freezesForEdl(finish.freezes, plan.freezeLook, drawn.callouts),
  };
  if (drawn.brand.intro) branding.intro = drawn.brand.intro;
  if (drawn.brand.outro) branding.outro = drawn.brand.outro;
  if (finish.music) branding.music = finish.music;
  if (finish.grade) branding.grade = finish.grade;
  if (plan.color) branding.color = plan.color;
  return branding;
}

/** The edit list of the render: the cut with everything drawn and planned for it. */
export function decorEdl(
  input: Pick<DecorInput, "project" | "clip" | "ratio" | "output">,
  plan: DecorPlan,
  drawn: DrawnDecor,
  stabilizeDefault?: unknown,
): { edl: Edl; broll: BrollOverlays } {
  const cards: CardOverlay[] = cardOverlays(plan.cards, drawn.cardFiles);
  return assembleFootage({
    project: input.project,
    clip: input.clip,
    ratio: input.ratio,
    output: input.output,
    cards,
    captions: drawn.captions,
    branding: decorBranding(plan, drawn),
    zoom: plan.zoom,
    stabilizeDefault,
    brollLook: plan.brollLook,
  });
}

const creditOf = (value: unknown): string => {
  if (typeof value === "string") return value.trim();
  return isJsonRecord(value) && typeof value.line === "string" ? value.line.trim() : "";
};

/** What the render record keeps of the decoration: the music and the credits it owes. */
export function decorCredits(
  plan: DecorPlan,
  channel: Channel,
  clip: Clip,
): { music: { path: string; file: string } | null; musicCredit?: string; sfxCredits?: string[] } {
  const { finish } = plan;
  const track = finish.music ? finish.track : undefined;
  const music = track?.path
    ? { path: track.path, file: track.file || (track.path.split(/[\\/]/).pop() ?? track.path) }
    : null;
  const musicCredit = track ? creditOf(track.credit) : "";
  // Sounds placed in the scenes, the pop-ups' own sounds, the cut sounds and the library's lines
  // of the files played.
  const files = new Set(finish.sfx.flatMap((s) => (s.file ? [s.file] : [])));
  const library = channelAudio(channel).sfxLibrary ?? [];
  const fromLibrary = library.flatMap((entry) =>
    isJsonRecord(entry) && typeof entry.path === "string" && files.has(entry.path)
      ? [creditOf(entry.credit)]
      : [],
  );
  const popSounds = finish.popups.flatMap((hit) => {
    const ref = readSoundRef(hit.sound);
    return ref?.kind === "file" && ref.credit ? [ref.credit] : [];
  });
  const sfxCredits = [
    ...new Set(
      [
        ...placementCredits(clipPlacements(clip.sfx)),
        ...popSounds,
        ...finish.cutCredits,
        ...fromLibrary,
      ]
        .map((line) => line.trim())
        .filter(Boolean),
    ),
  ];
  return {
    music,
    ...(musicCredit ? { musicCredit } : {}),
    ...(sfxCredits.length ? { sfxCredits } : {}),
  };
}
