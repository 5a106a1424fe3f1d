// The error record as the page sees it, and the one normalisation every caller applies to a
// thrown value before it shows the message.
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

/** Turns anything thrown or rejected into a `PageError`. */
export function normalizeError(value: unknown): PageError {
  if (isErrorRecord(value)) {
    const record = value as Record<string, unknown>;
    // Error instances keep `message` as a non-enumerable own property, so it is copied by name.
    const normalized: PageError = {
      ...record,
      code: value.code,
      message: value.message,
      status: typeof record.status === "number" ? record.status : 0,
    };
    return normalized;
  }
  return { code: "internal", message: plainMessage(value), status: 0 };
}

function plainMessage(value: unknown): string {
  if (value instanceof Error && value.message.trim() !== "") return value.message;
  if (typeof value === "string" && value.trim() !== "") return value;
  return th.errors.fallback;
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
/** A desktop-only command called in a plain browser. */
export const notDesktopError = (voicePreview = false): PageError =>
  pageError("not_desktop", voicePreview ? th.errors.notDesktopVoicePreview : th.errors.notDesktop);
export const unsupportedError = (): PageError => pageError("unsupported", th.errors.appOnly);
export const notImportedError = (): PageError => pageError("not_imported", th.errors.appOnly);

/**
 * Some store and storage commands reject with a plain Thai string; their wrappers pass it on as
 * an ordinary error whose message is that string.
 */
export function errorFromText(value: unknown): unknown {
  if (typeof value !== "string") return value;
  return new Error(value.trim() !== "" ? value : th.errors.plainTextFallback);
}
