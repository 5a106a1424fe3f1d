// The story cards' shot frames, fetched through `cover_frames` at 200 pixels wide and kept for
// the page's life by file and time, so redrawing a card or coming back to the step asks nothing
// again. The tiles drawn together ask together: every frame asked in one turn of the page goes
// out in one request.
import { coverFrames, type FrameAsk } from "../../bridge/covers";

const WIDTH = 200;
const frames = new Map<string, string | null>();
const waiting = new Map<string, Promise<string | null>>();
let batch: { ask: FrameAsk; settle(data: string | null): void }[] = [];

const keyOf = (a: FrameAsk) => `${a.path}\n${Math.round(a.t * 1000)}`;

/** A frame already here (a data URL), null when it failed, undefined when never asked. */
export function cachedFrame(ask: FrameAsk): string | null | undefined {
  return frames.get(keyOf(ask));
}

function send(): void {
  const asks = batch;
  batch = [];
  if (asks.length === 0) return;
  const request = coverFrames(
    asks.map((a) => a.ask),
    WIDTH,
  );
  asks.forEach((entry, i) => {
    void request.then(
      (replies) => entry.settle(replies[i]?.data ?? null),
      () => entry.settle(null),
    );
  });
}

function ask(one: FrameAsk): Promise<string | null> {
  const key = keyOf(one);
  const known = waiting.get(key);
  if (known) return known;
  const promise = new Promise<string | null>((resolve) => {
    if (batch.length === 0) queueMicrotask(send);
    batch.push({
      ask: { path: one.path, t: one.t },
      settle(data) {
        frames.set(key, data);
        waiting.delete(key);
        resolve(data);
      },
    });
  });
  waiting.set(key, promise);
  return promise;
}

/** The frames of `asks`, each its picture or null; only those not yet known are fetched. */
export function loadFrames(asks: readonly FrameAsk[]): Promise<(string | null)[]> {
  return Promise.all(
    asks.map((a) => {
      const key = keyOf(a);
      return frames.has(key) ? Promise.resolve(frames.get(key) ?? null) : ask(a);
    }),
  );
}

/** Forgets every frame (tests). */
export function forgetFrames(): void {
  frames.clear();
  waiting.clear();
  batch = [];
}
