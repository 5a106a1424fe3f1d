// Chunk loads under way, kept where the test helpers can wait for them without importing the
// screens that start them.
const inFlight = new Set<Promise<unknown>>();

/** Counts a load until it settles; answers it unchanged. */
export function trackLoad<T>(load: Promise<T>): Promise<T> {
  inFlight.add(load);
  const done = () => inFlight.delete(load);
  load.then(done, done);
  return load;
}

/** Settles when every load under way has settled; null when none is. */
export function loadsPending(): Promise<unknown> | null {
  return inFlight.size > 0 ? Promise.allSettled([...inFlight]) : null;
}
