// What a failure says of itself, whatever was thrown or rejected: its code, its Thai message and
// the hint, reason and detail it carries. The crash reporter reads no more than this; the page's
// display record (display.ts) adds the hints and links of known codes.
import { errorText } from "../../bridge/start";
import { isJsonRecord } from "../json/record";

export const DEFAULT_ERROR_MESSAGE = "เกิดข้อผิดพลาด ลองใหม่อีกครั้ง";

export interface Failure {
  code: string;
  message: string;
  hint?: string;
  reason?: string;
  detail?: string;
}

const FFMPEG_MENTION = /ffmpeg|ffprobe/i;

function nonEmptyString(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

/** The record's `detail`, or its `details` list one per line. */
function detailOf(record: Record<string, unknown>): string | undefined {
  const detail = nonEmptyString(record.detail);
  if (detail !== undefined) return detail;
  if (Array.isArray(record.details) && record.details.length > 0) {
    return record.details.map(String).join("\n");
  }
  return undefined;
}

export function failureOf(value: unknown, fallback: string = DEFAULT_ERROR_MESSAGE): Failure {
  const failure: Failure = { code: "internal", message: errorText(value, fallback) };
  if (isJsonRecord(value)) {
    const record = value;
    if (typeof record.code === "string") failure.code = record.code;
    const hint = nonEmptyString(record.hint);
    const reason = nonEmptyString(record.reason);
    const detail = detailOf(record);
    if (hint !== undefined) failure.hint = hint;
    if (reason !== undefined) failure.reason = reason;
    if (detail !== undefined) failure.detail = detail;
  }
  // A failed tool start reported as plain I/O usually means the bundled ffmpeg is gone.
  const { code, message, detail } = failure;
  if (code === "io" && (FFMPEG_MENTION.test(message) || FFMPEG_MENTION.test(detail ?? ""))) {
    failure.code = "ffmpeg_missing";
  }
  return failure;
}
