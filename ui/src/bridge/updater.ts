// Update check, download with progress, and restart through the shell's updater. The screens
// that use it come later; the arithmetic here is what they rely on.
import { appVersion } from "./app";
import { Channel } from "./channel";
import { invokePlugin } from "./invoke";
import { checked, z } from "./reply";
import { compareVersions } from "./versions";

export { compareVersions, parseVersion } from "./versions";

export interface LocalizedText {
  th: string;
  en: string;
}

export interface AvailableUpdate {
  /** The shell's handle of the pending update, for download and close. */
  rid: number;
  version: string;
  date: string | null;
  notes?: LocalizedText;
  minVersion?: string;
  forceMessage?: LocalizedText;
  /** A minimum version is set and the running version is below it. */
  forced: boolean;
}

/** What the shell's `check` answers when an update exists. */
const checkReplySchema = z.looseObject({
  rid: z.number(),
  currentVersion: z.optional(z.string()),
  version: z.string(),
  date: z.nullish(z.string()),
  body: z.nullish(z.string()),
  rawJson: z.optional(z.record(z.string(), z.unknown())),
});
type CheckReply = z.infer<typeof checkReplySchema>;

const CHECK_TIMEOUT_MS = 30_000;

/** A string (both languages) or `{th, en}` (each falls back to the other); blank is absent. */
export function localizedText(value: unknown): LocalizedText | undefined {
  const clean = (text: unknown) =>
    typeof text === "string" && text.trim() !== "" ? text : undefined;
  if (typeof value === "string") {
    const text = clean(value);
    return text === undefined ? undefined : { th: text, en: text };
  }
  if (typeof value !== "object" || value === null) return undefined;
  const record = value as Record<string, unknown>;
  const thai = clean(record.th);
  const english = clean(record.en);
  if (thai === undefined && english === undefined) return undefined;
  return { th: thai ?? english!, en: english ?? thai! };
}

/** Whether the running version is below the manifest's minimum. */
export function isForced(
  running: string | null | undefined,
  minVersion: string | undefined,
): boolean {
  if (!minVersion || !running) return false;
  return compareVersions(running, minVersion) === -1;
}

/** Builds the page's record from the shell's reply and the manifest's own fields. */
export function updateFromReply(reply: CheckReply, running: string | null): AvailableUpdate {
  const raw = reply.rawJson ?? {};
  const notes =
    localizedText(raw.notesI18n) ?? localizedText(reply.body) ?? localizedText(raw.notes);
  const minVersion =
    typeof raw.minVersion === "string" && raw.minVersion.trim() !== "" ? raw.minVersion : undefined;
  const update: AvailableUpdate = {
    rid: reply.rid,
    version: reply.version,
    date: reply.date ?? null,
    forced: isForced(running, minVersion),
  };
  if (notes) update.notes = notes;
  if (minVersion) update.minVersion = minVersion;
  const forceMessage = localizedText(raw.forceMessage);
  if (forceMessage) update.forceMessage = forceMessage;
  return update;
}

/**
 * The pending update, or null when there is none (always null in a plain browser). `running`
 * is the version the forced rule compares with, when the caller knows it.
 */
export async function checkForUpdate(running?: string | null): Promise<AvailableUpdate | null> {
  const reply = await invokePlugin("updater", "check", { timeoutMs: CHECK_TIMEOUT_MS }).then(
    checked("plugin:updater|check", z.nullable(checkReplySchema)),
  );
  if (!reply) return null;
  return updateFromReply(reply, running ?? reply.currentVersion ?? (await appVersion()));
}

/** Release notes as lines: split at line breaks and at " · ", list marks removed. */
export function noteLines(
  notes: LocalizedText | undefined,
  language: "th" | "en" = "th",
): string[] {
  if (!notes) return [];
  const text = (language === "en" ? notes.en : notes.th) || notes.th;
  return text
    .split(/\r?\n| · /)
    .map((line) => line.trim().replace(/^[-•*]\s*/, ""))
    .filter((line) => line !== "");
}

/** Percent of the download, 0 to 100; undefined while the length is unknown. */
export function downloadPercent(
  downloaded: number,
  total: number | null | undefined,
): number | undefined {
  if (!total || total <= 0) return undefined;
  return Math.min(100, Math.max(0, Math.round((downloaded / total) * 100)));
}

export interface DownloadProgress {
  downloaded: number;
  total: number | null;
  percent: number | undefined;
}

type UpdaterEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

/** Downloads and installs the update, reporting progress; the caller relaunches afterwards. */
export async function downloadAndInstall(
  update: AvailableUpdate,
  onProgress: (progress: DownloadProgress) => void,
): Promise<void> {
  let downloaded = 0;
  let total: number | null = null;
  const channel = new Channel<UpdaterEvent>((message) => {
    if (message.event === "Started") {
      total = message.data.contentLength ?? null;
    } else if (message.event === "Progress") {
      downloaded += message.data.chunkLength;
    }
    onProgress({ downloaded, total, percent: downloadPercent(downloaded, total) });
  });
  await invokePlugin("updater", "download_and_install", { rid: update.rid, onEvent: channel });
}

export async function relaunch(): Promise<void> {
  await invokePlugin("process", "restart");
}

/** Releases the shell's handle of an update that will not be installed. */
export async function closeUpdate(update: AvailableUpdate): Promise<void> {
  await invokePlugin("resources", "close", { rid: update.rid });
}
