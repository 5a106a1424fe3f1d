// Named events from the back end: subscriptions through the event plug-in (the fake back end
// keeps its own in a plain browser).
import { registerCallback, unregisterCallback } from "./callbacks";
import { backEnd } from "./connection";
import { invokePlugin } from "./invoke";

/** What a subscriber receives: the event's name, the subscription's id and its payload. */
export interface BackendEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventHandler<T> = (event: BackendEvent<T>) => void;
export type Unlisten = () => void;

export interface ListenOptions {
  /** Only events sent to the window or web view with this label; all when absent. */
  target?: string;
}

type EventTargetSpec = { kind: "Any" } | { kind: "AnyLabel"; label: string };

export async function listen<T>(
  event: string,
  handler: EventHandler<T>,
  options: ListenOptions = {},
): Promise<Unlisten> {
  const target: EventTargetSpec =
    options.target === undefined ? { kind: "Any" } : { kind: "AnyLabel", label: options.target };
  const callbackId = registerCallback((payload) => handler(payload as BackendEvent<T>));
  let eventId: number;
  try {
    eventId = (await invokePlugin("event", "listen", {
      event,
      target,
      handler: callbackId,
    })) as number;
  } catch (error) {
    unregisterCallback(callbackId);
    throw error;
  }
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    unregisterCallback(callbackId);
    void invokePlugin("event", "unlisten", { event, eventId }).catch(() => {});
  };
}

/** Runs the handler for the first event only; the subscription ends before the handler runs. */
export async function once<T>(
  event: string,
  handler: EventHandler<T>,
  options: ListenOptions = {},
): Promise<Unlisten> {
  let fired = false;
  let unlisten: Unlisten | undefined;
  unlisten = await listen<T>(
    event,
    (received) => {
      if (fired) return;
      fired = true;
      unlisten?.();
      handler(received);
    },
    options,
  );
  if (fired) unlisten();
  return unlisten;
}

/**
 * A subscription for components: answers at once with a function that ends it, whether or not
 * the subscription has been confirmed yet. No event reaches the handler after that call.
 */
export function subscribe<T>(
  event: string,
  handler: EventHandler<T>,
  options: ListenOptions = {},
): Unlisten {
  let closed = false;
  let unlisten: Unlisten | undefined;
  listen<T>(
    event,
    (received) => {
      if (!closed) handler(received);
    },
    options,
  ).then(
    (stop) => {
      if (closed) stop();
      else unlisten = stop;
    },
    // A refused subscription leaves the component without events; there is nothing to undo.
    () => {},
  );
  return () => {
    closed = true;
    unlisten?.();
  };
}

/** Label of the web view the page runs in ("main" outside the shell). */
export function currentWebviewLabel(): string {
  return backEnd().metadata.currentWebview.label;
}
