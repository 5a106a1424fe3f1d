// Every usage event is checked here before it leaves the page. Parameters are only numbers,
// booleans, codes or values of fixed lists, so no title, script, file name or free text can be
// sent by mistake.
import { START_MODES } from "../project/types";

export const SCREENS = [
  "home",
  "script",
  "footage",
  "story",
  "storyboard",
  "finish",
  "render",
  "export",
  "settings",
  "channel",
  "other",
] as const;
export const MODES = [...START_MODES, "unknown"] as const;
export const RESULTS = ["success", "fail", "cancel"] as const;
export const EXPORT_KINDS = ["mp4", "capcut", "premiere", "fcp", "srt", "other"] as const;
export const RESOLUTIONS = ["480p", "720p", "1080p", "1440p", "2160p", "other"] as const;
export const CODECS = ["h264", "hevc", "prores", "other"] as const;
export const ERROR_AREAS = [
  "render",
  "export",
  "ai",
  "voice",
  "stt",
  "media",
  "account",
  "app",
  "other",
] as const;
export const HELP_PLACES = ["menu", "step", "settings", "other"] as const;
export const LANGUAGES = ["th", "en", "other"] as const;

export type Screen = (typeof SCREENS)[number];
export type StartMode = (typeof MODES)[number];

export type ParamKind =
  | { kind: "num" }
  | { kind: "bool" }
  | { kind: "code" }
  | { kind: "enum"; values: readonly string[] };

const num: ParamKind = { kind: "num" };
const bool: ParamKind = { kind: "bool" };
const code: ParamKind = { kind: "code" };
const oneOf = (values: readonly string[]): ParamKind => ({ kind: "enum", values });

const screen = oneOf(SCREENS);
const mode = oneOf(MODES);
const result = oneOf(RESULTS);
const resolution = oneOf(RESOLUTIONS);
const codec = oneOf(CODECS);

/** Event name → the parameters it may carry. */
export const EVENTS: Readonly<Record<string, Readonly<Record<string, ParamKind>>>> = {
  app_open: {},
  app_first_open: {},
  app_screen: { screen, mode },
  screen_time: { screen, engagement_time_msec: num },
  project_create: { mode },
  ai_propose_story: { mode, result },
  storyboard_build: { mode, result },
  ai_hook_suggest: { result },
  voice_clone_start: {},
  voice_clone_success: {},
  voice_clone_fail: { error_code: code },
  render_start: { resolution, fps: num, codec },
  render_success: { duration_s: num, resolution, fps: num, codec },
  render_fail: { duration_s: num, resolution, error_code: code },
  export: { kind: oneOf(EXPORT_KINDS) },
  help_open: { place: oneOf(HELP_PLACES), screen },
  chat_open: { screen },
  app_error: { error_code: code, area: oneOf(ERROR_AREAS) },
  preview_fallback: { screen, count: num },
  analytics_consent: { granted: bool },
};

/** Parameters every event carries, with the value used when the caller gives none. */
const COMMON: Readonly<Record<string, { kind: ParamKind; value: string }>> = {
  language: { kind: oneOf(LANGUAGES), value: "th" },
};

export type ParamValue = number | boolean | string;
export interface CheckedEvent {
  name: string;
  params: Record<string, ParamValue>;
}

const CODE = /^[a-z][a-z0-9_]{0,39}$/;

/** The value as sent, or undefined when it fails its kind. */
function checkValue(kind: ParamKind, value: unknown): ParamValue | undefined {
  switch (kind.kind) {
    case "num":
      return typeof value === "number" && Number.isFinite(value)
        ? Math.round(value * 100) / 100
        : undefined;
    case "bool":
      return typeof value === "boolean" ? value : undefined;
    case "code": {
      // A code never fails the event: anything that is not a tidy identifier becomes `other`.
      const text = typeof value === "string" ? value.trim().toLowerCase() : "";
      return CODE.test(text) ? text : "other";
    }
    case "enum":
      return typeof value === "string" && kind.values.includes(value) ? value : undefined;
  }
}

/** The event as it may be sent, or null when it must be dropped. */
export function checkEvent(
  name: string,
  params: Record<string, unknown> = {},
): CheckedEvent | null {
  if (!Object.hasOwn(EVENTS, name)) return null;
  const declared = EVENTS[name];
  const checked: Record<string, ParamValue> = {};
  for (const [key, kind] of Object.entries(declared)) {
    const value = Object.hasOwn(params, key) ? params[key] : undefined;
    if (value === undefined || value === null) continue;
    const accepted = checkValue(kind, value);
    if (accepted === undefined) return null;
    checked[key] = accepted;
  }
  for (const [key, common] of Object.entries(COMMON)) {
    const given = Object.hasOwn(params, key) ? checkValue(common.kind, params[key]) : undefined;
    checked[key] = given ?? common.value;
  }
  return { name, params: checked };
}
