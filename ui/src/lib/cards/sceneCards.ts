// The pictures a voice-over scene is drawn as when it has no footage of its own: its graphic card,
// prepared for the frame, or, without a picture (or with a card that cannot be made), its text
// card on the brand colour. The render and the preview both draw them from here, so the creator
// sees the lines the render breaks.
import { prepareFont, type BrandFontFile } from "../fonts/loader";
import { isHexColor, mixColour, type CardTheme } from "../style";
import { normalizeCardSpec, type CardSpec } from "./cardRecord";
import { prepareCard, type PreparedCard } from "./encode";
import { ellipsize } from "../thai/graphemes";

/** A card plays at most this long, however long its scene. */
export const SCENE_CARD_MAX_SEC = 15;

type Frame = { width: number; height: number };

/** What a scene's card is read from: its id, its spoken line and its picture. */
export interface CardSceneLike {
  id: string;
  text: string;
  visual?: { kind: string; key?: string; spec?: unknown };
}

/** A scene shown as a graphic card: the card's key (`id`), its scene and its spec. */
export interface SceneCard {
  id: string;
  sceneId: string;
  spec: CardSpec;
}

/** The scenes whose picture is a graphic card, each card by its key, cut to its longest. */
export function sceneCards(scenes: readonly CardSceneLike[]): SceneCard[] {
  const out: SceneCard[] = [];
  for (const scene of scenes) {
    const v = scene.visual;
    if (v?.kind !== "card") continue;
    const spec = normalizeCardSpec(v.spec);
    if (!spec) continue;
    const id = typeof v.key === "string" && v.key ? v.key : scene.id;
    out.push({
      id,
      sceneId: scene.id,
      spec: { ...spec, durationSec: Math.min(SCENE_CARD_MAX_SEC, spec.durationSec) },
    });
  }
  return out;
}

/**
 * The graphic cards of the scenes laid out for the frame, by scene id; a card that cannot be
 * prepared is left out (it is drawn as its scene's text card, as the render falls back).
 */
export async function prepareSceneCards(input: {
  scenes: readonly CardSceneLike[];
  theme: CardTheme;
  frame: Frame;
  brandFonts?: readonly BrandFontFile[];
}): Promise<Record<string, PreparedCard>> {
  const out: Record<string, PreparedCard> = {};
  for (const card of sceneCards(input.scenes)) {
    try {
      out[card.sceneId] = await prepareCard(card.spec, input.theme, input.frame, input.brandFonts);
    } catch {
      // Left out: the scene shows its text card instead.
    }
  }
  return out;
}

/** The card's words: whitespace collapsed, cut to 88 characters and "…" past 90. */
export function textCardWords(scene: { text: string; onScreenText?: unknown }): string {
  const source =
    typeof scene.onScreenText === "string" && scene.onScreenText.trim()
      ? scene.onScreenText
      : scene.text;
  const flat = source.replace(/\s+/gu, " ").trim();
  return ellipsize(flat, 90, 88);
}

/** The words of a scene's text card, its stored on-screen text read from the board's scenes. */
export function sceneTextCardWords(
  boardScenes: readonly unknown[] | undefined,
  scene: { id: string; text: string },
): string {
  const stored = (boardScenes ?? []).find(
    (s): s is { id: string; onScreenText?: unknown } =>
      typeof s === "object" && s !== null && (s as { id?: unknown }).id === scene.id,
  );
  return textCardWords({ text: scene.text, onScreenText: stored?.onScreenText });
}

/** A text card's lines: Thai words joined while the line fits `width` in the context's font. */
export function textCardLines(
  ctx: Pick<CanvasRenderingContext2D, "measureText">,
  text: string,
  width: number,
): string[] {
  const segmenter = new Intl.Segmenter("th", { granularity: "word" });
  const lines: string[] = [];
  let line = "";
  for (const { segment } of segmenter.segment(text)) {
    const next = line + segment;
    if (line && ctx.measureText(next.trim()).width > width) {
      lines.push(line.trim());
      line = segment.trimStart();
    } else line = next;
  }
  if (line.trim()) lines.push(line.trim());
  return lines;
}

/** Draws a text card: the brand gradient and the words in white, centred a little above middle. */
export function drawTextCard(
  canvas: HTMLCanvasElement,
  frame: Frame,
  words: string,
  brandColor: string,
  family: string,
): void {
  const { width: W, height: H } = frame;
  canvas.width = W;
  canvas.height = H;
  const ctx = canvas.getContext("2d")!;
  const brand = isHexColor(brandColor) ? brandColor : "#2563EB";
  const gradient = ctx.createLinearGradient(0.3 * W, 0, 0.7 * W, H);
  gradient.addColorStop(0, brand);
  gradient.addColorStop(1, mixColour(brand, "#000000", 0.45));
  ctx.fillStyle = gradient;
  ctx.fillRect(0, 0, W, H);
  const base = Math.min(W, (H * 9) / 16);
  const size = Math.round(0.075 * base);
  ctx.font = `700 ${size}px ${family}`;
  ctx.fillStyle = "#FFFFFF";
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  const lines = textCardLines(ctx, words, 0.8 * base);
  const step = size * 1.3;
  const top = 0.42 * H - ((lines.length - 1) * step) / 2;
  lines.forEach((line, i) => ctx.fillText(line, W / 2, top + i * step));
}

/**
 * Draws the text cards one after another on one canvas, in the theme's heading face (loaded
 * first), handing each to `each` before the next is drawn; the canvas is let go at the end.
 */
export async function drawTextCards(
  cards: readonly { id: string; words: string }[],
  look: {
    frame: Frame;
    brandColor: string;
    theme: CardTheme;
    brandFonts?: readonly BrandFontFile[];
  },
  each: (id: string, canvas: HTMLCanvasElement) => Promise<void> | void,
): Promise<void> {
  if (cards.length === 0) return;
  const canvas = document.createElement("canvas");
  await prepareFont(look.theme.heading.font, 700, look.brandFonts ?? []).catch(() => undefined);
  try {
    for (const card of cards) {
      drawTextCard(canvas, look.frame, card.words, look.brandColor, look.theme.heading.family);
      await each(card.id, canvas);
    }
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
}
