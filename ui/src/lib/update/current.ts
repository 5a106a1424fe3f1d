// The update service as the rest of the page reads it: whatever the update engine (a chunk of
// its own, screens/update/UpdateEngine.tsx) publishes, and until it runs, a neutral service that does nothing.
import { useSyncExternalStore } from "react";
import { INITIAL_UPDATE_STATE, type UpdateState } from "./state";

export interface DialogControl {
  open: boolean;
  show(): void;
  close(): void;
}

export interface UpdateService {
  state: UpdateState;
  language: "th" | "en";
  checkNow(): Promise<void>;
  install(): Promise<void>;
  restart(): Promise<void>;
  notice: DialogControl;
  history: DialogControl;
}

const noop = () => undefined;
const none = () => Promise.resolve();
const NEUTRAL: UpdateService = {
  state: INITIAL_UPDATE_STATE,
  language: "th",
  checkNow: none,
  install: none,
  restart: none,
  notice: { open: false, show: noop, close: noop },
  history: { open: false, show: noop, close: noop },
};

let current: UpdateService = NEUTRAL;
const listeners = new Set<() => void>();

/** The engine hands in its service on every change, and null when it stops. */
export function publishUpdate(service: UpdateService | null): void {
  current = service ?? NEUTRAL;
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

const read = () => current;

/** The update service; the neutral one while no engine runs. */
export function useUpdate(): UpdateService {
  return useSyncExternalStore(subscribe, read, read);
}
