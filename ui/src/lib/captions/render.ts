// Drawing every caption of a clip into transparent PNG files in the project folder, one image
// per visual state of an animated caption within the image budget, and the caption overlays of
// the edit list that show them.

import { filesWritePng, jobCancelledError } from "../../bridge";
import { prepareFont, type BrandFontFile } from "../fonts/loader";
import {
  captionImagePath,
  captionOverlays,
  type CaptionImageOverlay,
  type CaptionLook,
  type Frame,
} from "../style";
import { drawCaption, type AnyCanvas } from "./draw";
import { round3 } from "./motion";
import {
  captionBudget,
  captionState,
  isAnimated,
  needsSpans,
  stateRuns,
  wordSpans,
  type CaptionCue,
  type CaptionState,
  type WordSpan,
} from "./state";

/** Writes a PNG (data URL) under the project folder. */
export type PngWriter = (projectDir: string, relPath: string, dataUrl: string) => Promise<unknown>;

export const CAPTION_PROBE = "กขคที่เรื่องขึ้นปู่ AI 0123";
const YIELD_EVERY = 8;

export interface RenderCaptionsInput {
  clipId: string;
  cues: readonly CaptionCue[];
  frame: Frame;
  pops: readonly string[];
  look: CaptionLook;
  brandFonts?: readonly BrandFontFile[];
  fps?: number;
  /** Without a project folder nothing is written; the overlays are still returned. */
  projectDir?: string | null;
  isCancelled?: () => boolean;
  onProgress?: (done: number, total: number) => void;
  /** Defaults to the project file command. */
  write?: PngWriter;
  /** Defaults to a new canvas of the document. */
  canvas?: AnyCanvas;
}

const nextTask = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

function pngOf(canvas: AnyCanvas): Promise<string> {
  if ("toDataURL" in canvas) return Promise.resolve(canvas.toDataURL("image/png"));
  return canvas.convertToBlob({ type: "image/png" }).then(
    (blob) =>
      new Promise<string>((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result));
        reader.onerror = () => reject(reader.error);
        reader.readAsDataURL(blob);
      }),
  );
}

/**
 * Draws the clip's captions and answers their overlays: a still image per cue; an animated cue
 * adds one `_mNN` image per state run (within the 1200-image budget) and is shown through those.
 * Cancelling stops with `cancelled`; the canvas is released at the end, also after a failure.
 */
export async function renderCaptions(input: RenderCaptionsInput): Promise<CaptionImageOverlay[]> {
  const { clipId, cues, frame, pops, look } = input;
  const rate = input.fps ?? 30;
  const write = input.write ?? filesWritePng;
  await prepareFont(look.font, look.weight, input.brandFonts ?? [], look.sizePx, CAPTION_PROBE);
  const spans = cues.map((cue) => (needsSpans(look) ? wordSpans(cue) : []));
  const budget = captionBudget(cues, look, spans, rate);
  const canvas = input.canvas ?? document.createElement("canvas");
  const overlays: CaptionImageOverlay[] = [];
  let written = 0;
  const save = async (relPath: string): Promise<void> => {
    if (input.projectDir) await write(input.projectDir, relPath, await pngOf(canvas));
    written += 1;
    if (written % YIELD_EVERY === 0) await nextTask();
  };
  try {
    for (let i = 0; i < cues.length; i++) {
      if (input.isCancelled?.()) throw jobCancelledError();
      const cue = cues[i]!;
      const still = captionImagePath(clipId, frame, i);
      drawCaption(canvas, cue, pops, look, frame);
      await save(still);
      const runs =
        budget.level === 3 || !isAnimated(look)
          ? []
          : stateRuns(cue, look, spans[i]!, budget.fps, budget.opts);
      if (runs.length === 0) {
        overlays.push(...captionOverlays([cue], [still]));
      } else if (cue.end - cue.start > 0.02) {
        let k = 0;
        for (const run of runs) {
          const length = round3(run.end - run.start);
          if (length <= 0) continue;
          const file = captionImagePath(clipId, frame, i, k++);
          drawCaption(canvas, cue, pops, look, frame, run.state, 1, spans[i]);
          await save(file);
          overlays.push({
            file,
            startInOutput: round3(Math.max(0, run.start)),
            duration: length,
            kind: "caption",
          });
        }
      }
      input.onProgress?.(i + 1, cues.length);
    }
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
  return overlays;
}

export interface CaptionPreview {
  state: CaptionState;
  spans: readonly WordSpan[];
  animation: CaptionLook["animation"];
}

const spanCache = new WeakMap<CaptionCue, WordSpan[]>();

/** The live state of a cue at a time for previews; nothing when the look does not animate. */
export function previewCaptionState(
  cue: CaptionCue,
  look: CaptionLook,
  time: number,
): CaptionPreview | undefined {
  if (!isAnimated(look)) return undefined;
  let spans = spanCache.get(cue);
  if (!spans) {
    spans = needsSpans(look) ? wordSpans(cue) : [];
    spanCache.set(cue, spans);
  }
  return { state: captionState(cue, look, spans, time), spans, animation: look.animation };
}
