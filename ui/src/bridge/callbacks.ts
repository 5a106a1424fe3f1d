// Numbered callbacks the back end answers through: the shell's registry inside the app, a
// page-local one in a plain browser (so channels and events work the same way for the mocks).
import { shellInternals } from "./internals";

const pageCallbacks = new Map<number, { callback: (payload: unknown) => void; once: boolean }>();
let nextPageCallback = 1;

export function registerCallback(callback: (payload: unknown) => void, once = false): number {
  const internals = shellInternals();
  if (internals) return internals.transformCallback(callback, once);
  const id = nextPageCallback++;
  pageCallbacks.set(id, { callback, once });
  return id;
}

export function unregisterCallback(id: number): void {
  const internals = shellInternals();
  if (internals) internals.unregisterCallback(id);
  else pageCallbacks.delete(id);
}

/** Calls a page-local callback by number; used by the mocks outside the shell. */
export function runPageCallback(id: number, payload: unknown): void {
  const entry = pageCallbacks.get(id);
  if (!entry) return;
  if (entry.once) pageCallbacks.delete(id);
  entry.callback(payload);
}
