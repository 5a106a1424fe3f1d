// Numbered callbacks the back end answers through, kept by whichever back end the page talks to
// (the shell's registry, or the fake back end's in a plain browser).
import { backEnd } from "./connection";

export function registerCallback(callback: (payload: unknown) => void, once = false): number {
  return backEnd().transformCallback(callback, once);
}

export function unregisterCallback(id: number): void {
  backEnd().unregisterCallback(id);
}
