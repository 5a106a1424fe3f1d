// Drawing one caption on a 2-D canvas, still or in an animated state: the layout of the caption
// look, boxes, outlines, shadows, the pill behind the spoken word and the coloured runs.

import {
  captionLayout,
  popWordsInCue,
  splitAccentRuns,
  textOn,
  type CaptionGeometry,
  type CaptionLook,
  type Frame,
} from "../style";
import type { CaptionCue, CaptionState, WordSpan } from "./state";
import { graphemeBounds } from "./state";
import { roundRect, type Ctx2D } from "./canvas";

export type AnyCanvas = HTMLCanvasElement | OffscreenCanvas;

interface Run {
  text: string;
  accent: boolean;
  word: number;
  x: number;
  width: number;
}

interface LaidLine {
  y: number;
  x: number;
  width: number;
  runs: Run[];
}

/** Line runs split at the pop words and at the words' span edges, measured and placed. */
function laidLines(
  ctx: Ctx2D,
  geometry: CaptionGeometry,
  spans: readonly WordSpan[] | undefined,
): LaidLine[] {
  return geometry.lines.map((line, index) => {
    const cuts = new Set<number>();
    const owner = new Array<number>(line.text.length).fill(-1);
    spans?.forEach((span, w) => {
      for (const part of span.parts) {
        if (part.line !== index) continue;
        cuts.add(part.from);
        cuts.add(part.to);
        for (let i = part.from; i < part.to; i++) owner[i] = w;
      }
    });
    const runs: Run[] = [];
    let offset = 0;
    for (const run of line.runs.length ? line.runs : splitAccentRuns(line.text, [])) {
      let piece = "";
      for (let i = 0; i < run.text.length; i++) {
        const at = offset + i;
        if (piece && (cuts.has(at) || owner[at] !== owner[at - 1])) {
          runs.push({
            text: piece,
            accent: run.accent,
            word: owner[at - piece.length] ?? -1,
            x: 0,
            width: 0,
          });
          piece = "";
        }
        piece += run.text[i];
      }
      if (piece) {
        runs.push({
          text: piece,
          accent: run.accent,
          word: owner[offset + run.text.length - piece.length] ?? -1,
          x: 0,
          width: 0,
        });
      }
      offset += run.text.length;
    }
    let width = 0;
    for (const run of runs) {
      run.width = ctx.measureText(run.text).width;
      width += run.width;
    }
    let x = geometry.centerX - width / 2;
    for (const run of runs) {
      run.x = x;
      x += run.width;
    }
    return { y: line.y, x: geometry.centerX - width / 2, width, runs };
  });
}

function sizeCanvas(canvas: AnyCanvas, frame: Frame, scale: number): void {
  const width = Math.max(1, Math.round(frame.width * scale));
  const height = Math.max(1, Math.round(frame.height * scale));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
}

/** The preview scale of a frame drawn `displayWidth` CSS pixels wide. */
export function previewScale(displayWidth: number, frameWidth: number, pixelRatio = 1): number {
  return Math.min(1, (displayWidth * Math.max(1, pixelRatio)) / frameWidth);
}

/**
 * Draws a caption: sizes the canvas to the frame times `scale` (at least 1 × 1), clears it and
 * draws the cue's lines in the look; with a state, as that moment of its animation.
 */
export function drawCaption(
  canvas: AnyCanvas,
  cue: CaptionCue,
  pops: readonly string[],
  look: CaptionLook,
  frame: Frame,
  state?: CaptionState,
  scale = 1,
  spans?: readonly WordSpan[],
): void {
  const s = Math.min(1, scale);
  sizeCanvas(canvas, frame, s);
  const ctx = canvas.getContext("2d") as Ctx2D | null;
  if (!ctx) return;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  const measure = (text: string, font: string): number => {
    ctx.font = font;
    return ctx.measureText(text).width;
  };
  const text = cue.lines.join(" ");
  const geometry = captionLayout(cue.lines, popWordsInCue(text, pops), look, frame, s, measure);
  ctx.font = geometry.font;
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.lineJoin = "round";
  ctx.miterLimit = 2;
  const lines = laidLines(ctx, geometry, state ? spans : undefined);
  const size = geometry.size;

  if (state) {
    ctx.globalAlpha = Math.min(1, Math.max(0, state.alpha));
    const blockMid = geometry.top + (geometry.lineHeight * lines.length) / 2;
    ctx.translate(geometry.centerX, blockMid + state.dy * size);
    ctx.scale(state.scale, state.scale);
    ctx.translate(-geometry.centerX, -blockMid);
  }

  // Typewriter: the graphemes shown so far, in reading order.
  let visible = Infinity;
  if (state && state.typed < 1) {
    const total = lines.reduce(
      (n, line) => n + line.runs.reduce((m, run) => m + graphemeBounds(run.text).length - 1, 0),
      0,
    );
    visible = Math.floor(total * state.typed);
  }
  const shownText = new Map<Run, string>();
  let left = visible;
  for (const line of lines) {
    for (const run of line.runs) {
      if (left === Infinity) {
        shownText.set(run, run.text);
        continue;
      }
      const bounds = graphemeBounds(run.text);
      const count = bounds.length - 1;
      shownText.set(run, count <= left ? run.text : run.text.slice(0, bounds[Math.max(0, left)]));
      left = Math.max(0, left - count);
    }
  }
  const isHidden = (run: Run): boolean => {
    if ((shownText.get(run) ?? "") === "") return true;
    return !!state && look.animation === "reveal" && run.word >= 0 && run.word >= state.shown;
  };

  if (geometry.box) {
    const { padX, padY, radius } = geometry.box;
    ctx.fillStyle = look.boxColor;
    for (const line of lines) {
      const shown = line.runs.filter((run) => !isHidden(run));
      if (shown.length === 0) continue;
      const last = shown[shown.length - 1]!;
      const end = last.x + ctx.measureText(shownText.get(last)!).width;
      const h = geometry.lineHeight - 2 * padY;
      roundRect(ctx, line.x - padX, line.y - h / 2, end - line.x + 2 * padX, h, radius);
      ctx.fill();
    }
  }

  // The pill behind the spoken word, sliding from the word before.
  if (state && look.animation === "pill" && state.active >= 0 && spans) {
    const rect = (word: number) => {
      const runs = lines.flatMap((line) =>
        line.runs.filter((r) => r.word === word).map((r) => ({ r, y: line.y })),
      );
      if (runs.length === 0) return undefined;
      const x0 = Math.min(...runs.map(({ r }) => r.x));
      const x1 = Math.max(...runs.map(({ r }) => r.x + r.width));
      return { x: x0 - 0.18 * size, y: runs[0]!.y, w: x1 - x0 + 0.36 * size };
    };
    const to = rect(state.active);
    const from = state.from >= 0 && state.from !== state.active ? rect(state.from) : undefined;
    if (to) {
      const k = from ? state.slide : 1;
      const x = from ? from.x + (to.x - from.x) * k : to.x;
      const y = from ? from.y + (to.y - from.y) * k : to.y;
      const w = from ? from.w + (to.w - from.w) * k : to.w;
      const h = 1.22 * size;
      ctx.fillStyle = look.accent;
      roundRect(ctx, x, y - h / 2, w, h, 0.24 * size);
      ctx.fill();
    }
  }

  const colourOf = (run: Run): string => {
    if (state) {
      if (look.emphasis === "karaoke" && run.word >= 0 && run.word < state.spoken)
        return look.accent;
      if (run.word >= 0 && run.word === state.active) {
        if (look.animation === "word" || look.animation === "wordpop") return look.accent;
        if (look.animation === "pill" && state.slide >= 0.5) return textOn(look.accent);
      }
    }
    return run.accent ? look.accent : look.color;
  };

  const paint = (pass: "stroke" | "fill"): void => {
    for (const line of lines) {
      for (const run of line.runs) {
        if (isHidden(run)) continue;
        const text = shownText.get(run)!;
        ctx.save();
        let y = line.y;
        if (state && look.animation === "reveal" && run.word === state.shown - 1) {
          ctx.globalAlpha *= state.fade;
          y += (1 - state.fade) * 0.25 * size;
        }
        if (
          state &&
          look.animation === "wordpop" &&
          run.word >= 0 &&
          run.word === state.active &&
          state.pop !== 1
        ) {
          const cx = run.x + run.width / 2;
          ctx.translate(cx, y);
          ctx.scale(state.pop, state.pop);
          ctx.translate(-cx, -y);
        }
        if (pass === "stroke") ctx.strokeText(text, run.x, y);
        else {
          ctx.fillStyle = colourOf(run);
          ctx.fillText(text, run.x, y);
        }
        ctx.restore();
      }
    }
  };

  if (geometry.stroke > 0) {
    ctx.strokeStyle = look.outlineColor;
    ctx.lineWidth = geometry.stroke * 2;
    paint("stroke");
  }
  if (geometry.shadow) {
    // Shadows ignore the transform, so they follow its scale by hand.
    const horizontal = ctx.getTransform().a;
    ctx.shadowColor = `${look.outlineColor}BF`;
    ctx.shadowOffsetY = geometry.shadow.dy * horizontal;
    ctx.shadowBlur = geometry.shadow.blur * horizontal;
  }
  paint("fill");
  ctx.shadowColor = "transparent";
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
}
