// The error record as the page sees it, the one function that turns anything thrown into the
// user's text, and every error the page makes itself: its code beside its catalogue text.
import { th } from "../i18n/th";

export interface PageError {
  code: string;
  /** Thai text shown to the user. */
  message: string;
  /** HTTP status behind the failure; 0 when it did not come from one. */
  status: number;
  detail?: string;
  hint?: string;
  reason?: string;
  /** Some calls add fields of their own (`feature`, `nextAt`, ...). */
  [extra: string]: unknown;
}

/** An object with a string `code` and a string `message`. */
export function isErrorRecord(value: unknown): value is { code: string; message: string } {
  if (typeof value !== "object" || value === null) return false;
  const record = value as Record<string, unknown>;
  return typeof record.code === "string" && typeof record.message === "string";
}

const nonBlank = (text: unknown): text is string => typeof text === "string" && text.trim() !== "";

/**
 * The user's text of anything thrown or rejected: the message of an `Error` or of an error
 * record, or the string itself; `fallback` when none of them has any text.
 */
export function errorText(value: unknown, fallback: string = th.errors.fallback): string {
  // An Error keeps `message` as a non-enumerable own property, so it is read by name.
  if ((value instanceof Error || isErrorRecord(value)) && nonBlank(value.message)) {
    return value.message;
  }
  return nonBlank(value) ? value : fallback;
}

/** Turns anything thrown or rejected into a `PageError`. */
export function normalizeError(value: unknown): PageError {
  if (isErrorRecord(value)) {
    const record = value as Record<string, unknown>;
    return {
      ...record,
      code: value.code,
      message: value.message,
      status: typeof record.status === "number" ? record.status : 0,
    };
  }
  return { code: "internal", message: errorText(value), status: 0 };
}

/** Builds a page-made error record. */
export function pageError(
  code: string,
  message: string,
  extra: Partial<PageError> = {},
): PageError {
  return { ...extra, code, message, status: extra.status ?? 0 };
}

/** Outside the shell an AI call rejects with this. */
export const browserAiError = (): PageError => pageError("browser", th.errors.browserAi);
/** An aborted call rejects with this. */
export const cancelledError = (): PageError => pageError("cancelled", th.errors.cancelled);
/** A job that was cancelled while it ran. */
export const jobCancelledError = (): PageError => pageError("cancelled", th.errors.jobCancelled);
/** A desktop-only command called in a plain browser. */
export const notDesktopError = (voicePreview = false): PageError =>
  pageError("not_desktop", voicePreview ? th.errors.notDesktopVoicePreview : th.errors.notDesktop);
export const unsupportedError = (): PageError => pageError("unsupported", th.errors.appOnly);
export const notImportedError = (): PageError => pageError("not_imported", th.errors.appOnly);
/** Stock search without a query. */
export const emptySearchError = (): PageError =>
  pageError("invalid_request", th.errors.emptySearch);
/** Stock search of a catalogue whose key is missing. */
export const noStockKeyError = (provider: "pexels" | "pixabay"): PageError =>
  pageError("no_key", provider === "pexels" ? th.errors.noPexelsKey : th.errors.noPixabayKey);
/** A reply that does not have the shape the page relies on: a fault of the program. */
export const badReplyError = (cmd: string, detail: string): PageError =>
  pageError("internal", th.errors.badReply, { detail: `${cmd}: ${detail}` });
