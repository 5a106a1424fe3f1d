// A card from its description to a video file: fonts and logo loaded, the scene laid out, every
// frame drawn and streamed raw to the back end's encoder, identical frames sent as repeat counts.

import {
  cardsEncodeBegin,
  cardsEncodeCancel,
  cardsEncodeFinish,
  cardsEncodePush,
  cardsEncodeRepeat,
  isInShell,
  jobCancelledError,
  pageError,
  type CardEncodeBegin,
  type CardEncodeStart,
} from "../../bridge";
import type { AnyCanvas, Ctx2D } from "../captions";
import { prepareFont, type BrandFontFile } from "../fonts/loader";
import { cardPalette, hash53, luminance, stableJson, type CardTheme } from "../style";
import { thEdit } from "../../i18n/thEdit";
import { drawCardFrame, frameSignature, type CardAssets } from "./draw";
import { loadImage } from "./images";
import { layoutCard, type LayoutTheme } from "./layout";
import type { CardScene } from "./scene";
import { CARD_TEMPLATE_INFO, type CardSpec } from "./cardRecord";
import { cachedMeasure, type Measure } from "./text";

export const CARD_PROBE = "กขคที่เรื่องขึ้นปู่ AI 0123 “VS”✓";
const FOUR_K_BYTES = 3840 * 2160;
const YIELD_EVERY = 10;

/** How frames reach the encoder (the back-end commands by default). */
export interface CardTransport {
  begin(request: CardEncodeBegin): Promise<CardEncodeStart>;
  push(session: string, frames: Uint8Array): Promise<void>;
  repeat(session: string, count: number): Promise<void>;
  finish(session: string): Promise<string>;
  cancel(session: string): Promise<void>;
}

export const backEndCardTransport: CardTransport = {
  begin: cardsEncodeBegin,
  push: cardsEncodePush,
  repeat: cardsEncodeRepeat,
  finish: cardsEncodeFinish,
  cancel: cardsEncodeCancel,
};

export interface PreparedCard {
  scene: CardScene;
  assets: CardAssets;
}

function context(canvas: AnyCanvas): Ctx2D {
  const ctx = canvas.getContext("2d") as Ctx2D | null;
  if (!ctx) throw pageError("internal", thEdit.cards.noCanvas);
  return ctx;
}

function newCanvas(width: number, height: number): AnyCanvas {
  if (typeof OffscreenCanvas !== "undefined") return new OffscreenCanvas(width, height);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

function measureOn(ctx: Ctx2D): Measure {
  return cachedMeasure((text, font) => {
    ctx.font = font;
    return ctx.measureText(text).width;
  });
}

/** Loads the fonts and the logo of a card, then lays it out for the frame. */
export async function prepareCard(
  spec: CardSpec,
  theme: CardTheme,
  frame: { width: number; height: number },
  brandFonts: readonly BrandFontFile[] = [],
  ctx?: Ctx2D,
): Promise<PreparedCard> {
  await Promise.all([
    prepareFont(theme.heading.font, theme.heading.weight, brandFonts, 64, CARD_PROBE),
    prepareFont(theme.body.font, theme.body.weight, brandFonts, 64, CARD_PROBE),
  ]);
  const palette = cardPalette(theme, spec.tone);
  const assets: CardAssets = {};
  let plate: string | undefined;
  if (spec.template === "cta" && spec.showLogo !== false) {
    const mono = theme.logoMono && (luminance(palette.bg) ?? 1) < 0.4 ? theme.logoMono : undefined;
    const source = mono ?? theme.logo;
    const logo = await loadImage(source?.path ?? source?.src);
    if (logo) {
      assets.logo = logo;
      if (!mono) plate = "#FFFFFF";
    }
  }
  const layoutTheme: LayoutTheme = {
    heading: theme.heading,
    body: theme.body,
    palette,
    channelName: theme.channelName,
    hasLogo: assets.logo !== undefined,
    ...(theme.corner !== undefined ? { corner: theme.corner } : {}),
    ...(theme.decor !== undefined ? { decor: theme.decor } : {}),
    ...(theme.logoFit !== undefined ? { logoFit: theme.logoFit } : {}),
    ...(plate ? { logoPlate: plate } : {}),
  };
  const measure = measureOn(ctx ?? context(newCanvas(1, 1)));
  return { scene: layoutCard(spec, layoutTheme, frame, measure), assets };
}

export interface EncodedCard {
  path: string;
  relPath: string;
  cached: boolean;
  durationSec: number;
  frames: number;
  width: number;
  height: number;
  fps: number;
  alpha: boolean;
  drawn: number;
  elapsedMs: number;
}

export interface EncodeCardInput {
  spec: CardSpec;
  theme: CardTheme;
  frame: { width: number; height: number };
  fps?: number;
  alpha?: boolean;
  projectDir?: string | null;
  brandFonts?: readonly BrandFontFile[];
  force?: boolean;
  isCancelled?: () => boolean;
  onProgress?: (done: number, total: number) => void;
  /** Another way to the encoder; by default the back end's commands inside the app. */
  transport?: CardTransport;
  canvas?: AnyCanvas;
  now?: () => number;
}

/** The card's file name inside the project: "cards/{template}-{hash}.mp4" (".mov" with alpha). */
export function cardRelPath(
  spec: CardSpec,
  theme: CardTheme,
  frame: { width: number; height: number },
  fps: number,
  alpha: boolean,
): string {
  const key = hash53(
    stableJson({ v: 1, spec, theme, w: frame.width, h: frame.height, fps, alpha }),
  );
  return `cards/${spec.template}-${key}${alpha ? ".mov" : ".mp4"}`;
}

const nextTask = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * The videos a render left for the cards, found by their content's name: nothing is drawn or
 * encoded, so a card the render never made points at a file that is not there. Without a
 * project folder there is nothing to find.
 */
export function renderedCardFiles(input: {
  theme: CardTheme;
  frame: { width: number; height: number };
  fps: number;
  projectDir: string | null;
  cards: readonly { id: string; spec: CardSpec }[];
}): Record<string, string> {
  const out: Record<string, string> = {};
  if (!input.projectDir) return out;
  for (const card of input.cards) {
    const alpha = CARD_TEMPLATE_INFO[card.spec.template].overlay;
    const rel = cardRelPath(card.spec, input.theme, input.frame, input.fps, alpha);
    out[card.id] = `${input.projectDir}/${rel}`;
  }
  return out;
}

/**
 * Encodes a card into a video of the project (or draws it without sending when there is no
 * project folder or way to the encoder). At most 8 frames, and never more than one 4K frame's
 * bytes, go in one push; a frame equal to the one before travels as a repeat count. A failure or
 * a cancel ends the encoder's session.
 */
export async function encodeCard(input: EncodeCardInput): Promise<EncodedCard> {
  const now = input.now ?? (() => performance.now());
  const began = now();
  const { spec, theme, frame } = input;
  const fps = input.fps ?? 30;
  const alpha = input.alpha ?? CARD_TEMPLATE_INFO[spec.template].overlay;
  const { width: W, height: H } = frame;
  const frames = Math.max(1, Math.round(spec.durationSec * fps));
  const relPath = cardRelPath(spec, theme, frame, fps, alpha);
  const result = (path: string, cached: boolean, drawn: number): EncodedCard => ({
    path,
    relPath,
    cached,
    durationSec: frames / fps,
    frames,
    width: W,
    height: H,
    fps,
    alpha,
    drawn,
    elapsedMs: Math.round(now() - began),
  });
  const transport = input.transport ?? (isInShell() ? backEndCardTransport : undefined);
  const sending = !!input.projectDir && transport !== undefined;
  let session: string | undefined;
  if (sending) {
    const start = await transport.begin({
      projectDir: input.projectDir!,
      relPath,
      width: W,
      height: H,
      fps,
      frames,
      alpha,
      ...(input.force ? { force: true } : {}),
    });
    if (start.cached || !start.session) return result(start.path ?? "", true, 0);
    session = start.session;
  }
  const canvas = input.canvas ?? newCanvas(W, H);
  canvas.width = W;
  canvas.height = H;
  try {
    const ctx = context(canvas);
    const { scene, assets } = await prepareCard(spec, theme, frame, input.brandFonts ?? [], ctx);
    const frameBytes = W * H * 4;
    const batch = Math.min(8, Math.max(1, Math.floor(FOUR_K_BYTES / (W * H))));
    const buffer = sending ? new Uint8Array(batch * frameBytes) : new Uint8Array(0);
    let buffered = 0;
    let repeats = 0;
    let drawn = 0;
    let previous = "";
    const flush = async () => {
      if (!sending || buffered === 0) return;
      await transport.push(session!, buffer.slice(0, buffered * frameBytes));
      buffered = 0;
    };
    const sendRepeats = async () => {
      if (!sending || repeats === 0) return;
      await transport.repeat(session!, repeats);
      repeats = 0;
    };
    for (let i = 0; i < frames; i++) {
      if (input.isCancelled?.()) throw jobCancelledError();
      const t = i / fps;
      const signature = frameSignature(scene, t);
      if (i > 0 && signature === previous) {
        await flush();
        repeats += 1;
      } else {
        await sendRepeats();
        drawCardFrame(ctx, scene, t, assets);
        drawn += 1;
        if (sending) {
          buffer.set(ctx.getImageData(0, 0, W, H).data, buffered * frameBytes);
          buffered += 1;
          if (buffered === batch) await flush();
        }
      }
      previous = signature;
      input.onProgress?.(i + 1, frames);
      if ((i + 1) % YIELD_EVERY === 0) await nextTask();
    }
    await flush();
    await sendRepeats();
    const path = sending ? await transport.finish(session!) : "";
    session = undefined;
    return result(path, false, drawn);
  } catch (error) {
    if (session) await transport!.cancel(session).catch(() => undefined);
    throw error;
  } finally {
    if (!input.canvas) {
      canvas.width = 0;
      canvas.height = 0;
    }
  }
}

/**
 * The videos of a clip's cards, one after the other with progress: card id → the file's path
 * (cards that fail are left out; a cancel stops them all).
 */
export async function renderCards(input: {
  theme: CardTheme;
  frame: { width: number; height: number };
  fps?: number;
  projectDir?: string | null;
  cards: readonly { id: string; spec: CardSpec }[];
  brandFonts?: readonly BrandFontFile[];
  isCancelled?: () => boolean;
  onProgress?: (done: number, total: number) => void;
  transport?: CardTransport;
}): Promise<Record<string, string>> {
  const out: Record<string, string> = {};
  for (let i = 0; i < input.cards.length; i++) {
    const card = input.cards[i]!;
    if (input.isCancelled?.()) throw jobCancelledError();
    try {
      const encoded = await encodeCard({
        spec: card.spec,
        theme: input.theme,
        frame: input.frame,
        ...(input.fps ? { fps: input.fps } : {}),
        ...(input.projectDir ? { projectDir: input.projectDir } : {}),
        ...(input.brandFonts ? { brandFonts: input.brandFonts } : {}),
        ...(input.isCancelled ? { isCancelled: input.isCancelled } : {}),
        ...(input.transport ? { transport: input.transport } : {}),
      });
      if (encoded.path) out[card.id] = encoded.path;
    } catch (error) {
      if ((error as { code?: unknown })?.code === "cancelled") throw error;
    }
    input.onProgress?.(i + 1, input.cards.length);
  }
  return out;
}
