// Usage events handed to the back end, which sends them on.
import { invoke } from "./invoke";

/** One checked usage event, as the analytics schema builds it. */
export interface UsageEvent {
  name: string;
  params: Record<string, unknown>;
}

export async function analyticsTrack(events: UsageEvent[]): Promise<void> {
  await invoke("analytics_track", { events });
}

/** Forgets the events not yet sent. */
export async function analyticsClear(): Promise<void> {
  await invoke("analytics_clear");
}
