// The story cards' shot frames, fetched through `cover_frames` at 200 pixels wide and kept for
// the page's life by file and time, so redrawing a card or coming back to the step asks nothing
// again. Frames asked while a request is under way join the next one.
import { coverFrames, type FrameAsk } from "../../bridge/covers";

const WIDTH = 200;
const frames = new Map<string, string | null>();
const waiting = new Map<string, Promise<string | null>>();

const keyOf = (a: FrameAsk) => `${a.path}\n${Math.round(a.t * 1000)}`;

/** A frame already here (a data URL), null when it failed, undefined when never asked. */
export function cachedFrame(ask: FrameAsk): string | null | undefined {
  return frames.get(keyOf(ask));
}

/** Fetches the frames not yet known, in one request; each settles with its picture or null. */
export function loadFrames(asks: readonly FrameAsk[]): Promise<(string | null)[]> {
  const fresh = asks.filter((a, i) => {
    const key = keyOf(a);
    return !frames.has(key) && !waiting.has(key) && asks.findIndex((b) => keyOf(b) === key) === i;
  });
  if (fresh.length > 0) {
    const request = coverFrames(fresh, WIDTH);
    fresh.forEach((ask, i) => {
      const key = keyOf(ask);
      const one = request.then(
        (replies) => replies[i]?.data ?? null,
        () => null,
      );
      waiting.set(key, one);
      void one.then((data) => {
        frames.set(key, data);
        waiting.delete(key);
      });
    });
  }
  return Promise.all(
    asks.map((a) => {
      const key = keyOf(a);
      return frames.has(key) ? Promise.resolve(frames.get(key) ?? null) : waiting.get(key)!;
    }),
  );
}

/** Forgets every frame (tests). */
export function forgetFrames(): void {
  frames.clear();
  waiting.clear();
}
