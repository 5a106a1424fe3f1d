// The channel as the style screen found it: the parts its cards edit (not the name or colour),
// so that "คืนค่าตอนเปิดหน้า" can put them back.
import type { Channel } from "../../lib/project/types";

export const SNAPSHOT_KEYS = [
  "profile",
  "voice",
  "rules",
  "learnedRules",
  "structureTemplates",
  "defaultTemplateId",
  "audio",
  "sttEngine",
  "style",
] as const;

export type ChannelSnapshot = Partial<Pick<Channel, (typeof SNAPSHOT_KEYS)[number]>>;

/** The snapshot's parts of the channel, not copied. */
function snapshotView(channel: Channel): ChannelSnapshot {
  const out: Record<string, unknown> = {};
  for (const key of SNAPSHOT_KEYS) if (channel[key] !== undefined) out[key] = channel[key];
  return out as ChannelSnapshot;
}

export function takeSnapshot(channel: Channel): ChannelSnapshot {
  return structuredClone(snapshotView(channel));
}

/** Whether the channel differs from the snapshot, compared as JSON. */
export function differsFrom(channel: Channel, snapshot: ChannelSnapshot): boolean {
  return JSON.stringify(snapshotView(channel)) !== JSON.stringify(snapshot);
}

/** The channel with the snapshot written back; parts it did not have are removed. */
export function restoreSnapshot(channel: Channel, snapshot: ChannelSnapshot): Channel {
  const next: Record<string, unknown> = { ...channel };
  for (const key of SNAPSHOT_KEYS) {
    if (snapshot[key] === undefined) delete next[key];
    else next[key] = structuredClone(snapshot[key]);
  }
  return next as Channel;
}
