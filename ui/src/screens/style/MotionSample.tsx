// A live sample of the caption motion: a short line whose words are spoken one after another,
// looped, drawn with the caption engine's state of each moment. It stands still on a late frame
// when the creator prefers reduced motion or when nothing in the look moves.
import { useEffect, useState } from "react";
import { captionState, type CaptionCue, type WordSpan } from "../../lib/captions";
import { textOn } from "../../lib/style";
import type { CaptionAnimation } from "../../lib/style/look";
import { sampleWordTime, type CaptionMotion } from "./CaptionMotionChoice";

const LOOP_SEC = 2.6;
const STILL_SEC = 2.3;

function prefersReducedMotion(): boolean {
  return (
    typeof window !== "undefined" &&
    window.matchMedia?.("(prefers-reduced-motion: reduce)").matches === true
  );
}

/** The sample's cue and word spans for a list of words. */
export function sampleCue(words: readonly string[]): { cue: CaptionCue; spans: WordSpan[] } {
  const spans = words.map((_, i) => ({ ...sampleWordTime(i), parts: [] }));
  const cue: CaptionCue = {
    lines: [words.join(" ")],
    tokens: words.map((text, i) => ({ text, ...sampleWordTime(i), kind: "thai" })),
    start: 0,
    end: LOOP_SEC,
  };
  return { cue, spans };
}

export function MotionSample(props: {
  words: readonly string[];
  motion: CaptionMotion;
  karaoke: boolean;
  accent: string;
  highlight: string;
  /** The popped word's index, drawn in the accent colour when nothing else colours it. */
  popIndex?: number;
}) {
  const animated = (props.motion !== "none" || props.karaoke) && !prefersReducedMotion();
  const [t, setT] = useState(animated ? 0 : STILL_SEC);

  useEffect(() => {
    if (!animated) {
      setT(STILL_SEC);
      return;
    }
    let frame = 0;
    const begin = performance.now();
    const tick = (now: number) => {
      setT(((now - begin) / 1000) % LOOP_SEC);
      frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [animated]);

  const { cue, spans } = sampleCue(props.words);
  const look = {
    animation: props.motion === "none" ? undefined : (props.motion as CaptionAnimation),
    emphasis: props.karaoke ? ("karaoke" as const) : ("none" as const),
  };
  const s = captionState(cue, look, spans, t);
  const total = props.words.reduce((n, w) => n + w.length, 0);
  let budget = props.motion === "typewriter" ? Math.floor(s.typed * total) : Infinity;

  return (
    <div
      className="st-sample"
      aria-hidden="true"
      style={{
        transform: `translateY(${s.dy}em) scale(${s.scale})`,
        opacity: s.alpha,
        display: "flex",
        gap: "0.3em",
        flexWrap: "wrap",
        justifyContent: "center",
      }}
    >
      {props.words.map((word, i) => {
        const shownText = budget >= word.length ? word : word.slice(0, Math.max(0, budget));
        budget -= word.length;
        const hidden = props.motion === "reveal" && i >= s.shown;
        const active = i === s.active;
        const pill = props.motion === "pill" && active;
        const coloured =
          (props.karaoke && i < s.spoken) ||
          (active && (props.motion === "word" || props.motion === "wordpop")) ||
          (props.popIndex === i && s.active < 0 && !props.karaoke);
        return (
          <span
            key={i}
            data-word={i}
            style={{
              visibility: hidden ? "hidden" : undefined,
              opacity: props.motion === "reveal" && i === s.shown - 1 ? s.fade : undefined,
              color: pill ? textOn(props.highlight) : coloured ? props.accent : undefined,
              background: pill ? props.highlight : undefined,
              borderRadius: pill ? "0.3em" : undefined,
              padding: pill ? "0 0.2em" : undefined,
              display: "inline-block",
              transform: active && props.motion === "wordpop" ? `scale(${s.pop})` : undefined,
            }}
          >
            {shownText}
          </span>
        );
      })}
    </div>
  );
}
