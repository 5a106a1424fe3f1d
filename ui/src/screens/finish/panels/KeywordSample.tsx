// A keyword's animated sample: the pop-up drawn with the render's own drawing on a small frame of
// the clip's shape; it pops in over the first 0.8 s of its 1.4 s and then holds.
import { useEffect, useRef } from "react";
import { popupState } from "../../../lib/captions/motion";
import { prepareFont } from "../../../lib/fonts/loader";
import { drawPopupFrame, HIT_SEC, type PopupHit, type PopupPaint } from "../../../lib/popups";
import type { Ratio } from "../../../lib/project/types";
import { thFinish } from "../../../i18n/thFinish";
import { Button, OverlayPanel } from "../../../ui";
import { clockText } from "./useClipFinish";

export function sampleFrame(ratio: Ratio): { width: number; height: number } {
  if (ratio === "1:1") return { width: 280, height: 280 };
  if (ratio === "16:9") return { width: 384, height: 216 };
  return { width: 216, height: 384 };
}

const ANIMATED_SHARE = 0.8;

export function KeywordSample(props: {
  hit: PopupHit;
  paint: PopupPaint;
  ratio: Ratio;
  emoji: string | undefined;
  onClose: () => void;
}) {
  const ref = useRef<HTMLCanvasElement>(null);
  const frame = sampleFrame(props.ratio);
  useEffect(() => {
    const canvas = ref.current;
    const ctx = canvas?.getContext("2d");
    if (!ctx) return;
    const size = sampleFrame(props.ratio);
    let handle = 0;
    let live = true;
    const run = () => {
      if (!live) return;
      const started = performance.now();
      const tick = (now: number) => {
        const p = Math.min((now - started) / 1000, ANIMATED_SHARE * HIT_SEC);
        drawPopupFrame(ctx, size, props.hit, popupState(props.hit.motion, p, HIT_SEC), props.paint);
        if (p < ANIMATED_SHARE * HIT_SEC) handle = requestAnimationFrame(tick);
      };
      handle = requestAnimationFrame(tick);
    };
    // The render's font first, so the sample shows the letters the clip will have.
    prepareFont(props.paint.font, props.paint.weight ?? 800, props.paint.brandFonts ?? []).then(
      run,
      run,
    );
    return () => {
      live = false;
      cancelAnimationFrame(handle);
    };
  }, [props.ratio, props.hit, props.paint]);
  const text = props.emoji
    ? props.hit.emojiAt === "after"
      ? `${props.hit.text} ${props.emoji}`
      : `${props.emoji} ${props.hit.text}`
    : props.hit.text;
  return (
    <OverlayPanel
      open
      variant="modal"
      onClose={props.onClose}
      title={`“${text}” · ${clockText(props.hit.t)}`}
      description={thFinish.sample.timing}
      footer={<Button onClick={props.onClose}>{thFinish.sample.close}</Button>}
    >
      <div className="finish-sample">
        <canvas
          ref={ref}
          width={frame.width}
          height={frame.height}
          style={{ width: frame.width * 0.75, height: frame.height * 0.75 }}
        />
      </div>
    </OverlayPanel>
  );
}
