// The finish preview's subtitles: the clip's cues drawn with the render's caption drawing in the
// channel's look, redrawn only when the cue or its highlighted word changes.
import { useEffect, useMemo, useState } from "react";
import { drawCaption, previewCaptionState, previewScale } from "../../lib/captions";
import type { CaptionLook } from "../../lib/style/look";
import type { CaptionBuild } from "../../lib/edl/footage";
import { prepareFont } from "../../lib/fonts/loader";

type Frame = { width: number; height: number };
export type CaptionAt = (
  t: number,
) => { key: string; draw(canvas: HTMLCanvasElement): void } | null;

/** The caption shown at an output time: its key (cue and highlighted word) and its drawing. */
export function captionAtOf(captions: CaptionBuild, look: CaptionLook, frame: Frame): CaptionAt {
  const pops = captions.pops.map((p) => p.text);
  return (t) => {
    const index = captions.cues.findIndex((c) => t >= c.start && t < c.end);
    const cue = captions.cues[index];
    if (!cue) return null;
    const live = previewCaptionState(cue, look, t);
    return {
      key: `${index}:${live ? live.state.active : -1}`,
      draw(canvas) {
        const width = canvas.clientWidth || canvas.width;
        const scale = previewScale(width, frame.width, globalThis.devicePixelRatio ?? 1);
        drawCaption(canvas, cue, pops, look, frame, live?.state, scale, live?.spans);
      },
    };
  };
}

/** The captions of the preview once the look's font has loaded; none while subtitles are off. */
export function usePreviewCaptions(
  captions: CaptionBuild,
  look: CaptionLook,
  frame: Frame,
  on: boolean,
): CaptionAt | undefined {
  const [ready, setReady] = useState<string | null>(null);
  const font = `${look.font}|${look.weight}`;
  useEffect(() => {
    let live = true;
    prepareFont(look.font, look.weight).then(
      () => live && setReady(font),
      () => live && setReady(font),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [font]);
  return useMemo(() => {
    if (!on || ready !== font || captions.cues.length === 0) return undefined;
    const at = captionAtOf(captions, look, frame);
    // The font is part of the key: a cue drawn before a font change is drawn again.
    return (t: number) => {
      const shown = at(t);
      return shown ? { ...shown, key: `${font}:${shown.key}` } : null;
    };
  }, [on, ready, font, captions, look, frame]);
}
