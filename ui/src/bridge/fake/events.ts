// The fake back end's events: subscriptions made through the event plug-in, fed by the fake's
// own jobs.
import type { FakeShell } from "./shell";

const listeners = new Map<number, { event: string; handler: number }>();
let nextEventId = 1;
let shell: FakeShell | undefined;

/** The stand-in whose callbacks the events reach. */
export function attachEvents(target: FakeShell): void {
  shell = target;
}

export function listenAnswer(args: Record<string, unknown>): number {
  const eventId = nextEventId++;
  listeners.set(eventId, { event: String(args.event), handler: Number(args.handler) });
  return eventId;
}

export function unlistenAnswer(args: Record<string, unknown>): null {
  listeners.delete(Number(args.eventId));
  return null;
}

/** Delivers an event to its subscribers, as the shell's event plug-in would. */
export function emit(event: string, payload: unknown): void {
  for (const [id, listener] of [...listeners]) {
    if (listener.event === event && listeners.has(id)) {
      shell?.call(listener.handler, { event, id, payload });
    }
  }
}
