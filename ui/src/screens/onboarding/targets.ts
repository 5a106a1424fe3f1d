// Following the element an overlay points at: its box, measured again on resize, on any scroll
// and when the page changes, once per animation frame; null once it has left the document.
import { useEffect, useState } from "react";
import { inViewport, type Box } from "../../lib/onboarding/placement";

function prefersReducedMotion(): boolean {
  return window.matchMedia?.("(prefers-reduced-motion: reduce)").matches === true;
}

/** Scrolls a target outside the window to its middle (without the glide under reduced motion). */
export function bringIntoView(target: HTMLElement): void {
  const box = target.getBoundingClientRect();
  if (inViewport(box, { width: window.innerWidth, height: window.innerHeight })) return;
  target.scrollIntoView({
    block: "center",
    behavior: prefersReducedMotion() ? "instant" : "smooth",
  });
}

const sameBox = (a: Box | null, b: Box | null) =>
  a === b ||
  (a !== null &&
    b !== null &&
    a.left === b.left &&
    a.top === b.top &&
    a.width === b.width &&
    a.height === b.height);

function measure(target: HTMLElement): Box | null {
  if (!target.isConnected) return null;
  const rect = target.getBoundingClientRect();
  return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
}

/**
 * The target's box while it is in the document. `onGone` runs once when it leaves (the coach
 * mark closes then; the tour only loses its spotlight).
 */
export function useTargetBox(target: HTMLElement | null, onGone?: () => void): Box | null {
  const [box, setBox] = useState<Box | null>(null);
  useEffect(() => {
    if (!target) {
      setBox(null);
      return;
    }
    let frame = 0;
    let gone = false;
    const update = () => {
      frame = 0;
      const next = measure(target);
      setBox((previous) => (sameBox(previous, next) ? previous : next));
      if (next === null && !gone) {
        gone = true;
        onGone?.();
      }
    };
    const schedule = () => {
      if (frame === 0) frame = requestAnimationFrame(update);
    };
    update();
    window.addEventListener("resize", schedule);
    window.addEventListener("scroll", schedule, true);
    const observer = new MutationObserver(schedule);
    observer.observe(document.body, { childList: true, subtree: true });
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener("resize", schedule);
      window.removeEventListener("scroll", schedule, true);
      observer.disconnect();
    };
    // A new target starts over; the gone callback is read when it fires.
  }, [target]);
  return box;
}
