// The in-app update as a small state machine: checking, what the last check found, the download
// and install, and the failures of either. Pure: the update service feeds it the answers of the
// update client.
import type { LocalizedText } from "../../bridge/updater";

export interface LatestVersion {
  version: string;
  notes?: LocalizedText;
  date: string | null;
}

export interface DownloadProgressState {
  downloaded: number;
  total: number | null;
}

export type UpdateStatus =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "upToDate" }
  | ({ kind: "available" } & LatestVersion)
  | { kind: "downloading"; version: string; progress: DownloadProgressState | null }
  | { kind: "ready"; version: string }
  | { kind: "error"; during: "check" | "install"; message: string };

export interface UpdateState {
  /** Updates work: the page runs inside the shell. */
  enabled: boolean;
  /** The running version, once read. */
  current: string | null;
  status: UpdateStatus;
  latest: LatestVersion | null;
  forced: { minVersion: string; message?: LocalizedText } | null;
  /** A check is under way (automatic checks leave the status as it is). */
  checking: boolean;
  /** When the last check answered (ms since the epoch). */
  lastChecked: number | null;
  lastError: string | null;
}

/** What a check found: nothing newer, or the newer version with the manifest's extras. */
export interface CheckFound {
  version: string;
  date: string | null;
  notes?: LocalizedText;
  minVersion?: string;
  forceMessage?: LocalizedText;
  forced: boolean;
}

export type UpdateAction =
  | { type: "init"; enabled: boolean; current: string | null }
  | { type: "checkStart"; manual: boolean }
  | { type: "checkOk"; found: CheckFound | null; at: number }
  | { type: "checkFail"; message: string; manual: boolean }
  | { type: "installStart" }
  | { type: "progress"; downloaded: number; total: number | null }
  | { type: "installDone" }
  | { type: "installFail"; message: string };

export const INITIAL_UPDATE_STATE: UpdateState = {
  enabled: false,
  current: null,
  status: { kind: "idle" },
  latest: null,
  forced: null,
  checking: false,
  lastChecked: null,
  lastError: null,
};

/** A download or a finished install: checks no longer change what the user sees. */
export function installing(state: UpdateState): boolean {
  return state.status.kind === "downloading" || state.status.kind === "ready";
}

export function updateReducer(state: UpdateState, action: UpdateAction): UpdateState {
  switch (action.type) {
    case "init":
      return { ...state, enabled: action.enabled, current: action.current };
    case "checkStart":
      if (installing(state)) return state;
      return {
        ...state,
        checking: true,
        status: action.manual ? { kind: "checking" } : state.status,
      };
    case "checkOk": {
      if (installing(state)) return { ...state, checking: false };
      const base = { ...state, checking: false, lastChecked: action.at, lastError: null };
      const found = action.found;
      if (!found) return { ...base, status: { kind: "upToDate" }, latest: null, forced: null };
      const latest: LatestVersion = { version: found.version, date: found.date };
      if (found.notes) latest.notes = found.notes;
      const forced =
        found.forced && found.minVersion
          ? {
              minVersion: found.minVersion,
              ...(found.forceMessage ? { message: found.forceMessage } : {}),
            }
          : null;
      return { ...base, status: { kind: "available", ...latest }, latest, forced };
    }
    case "checkFail": {
      if (installing(state)) return { ...state, checking: false };
      const shows = action.manual || state.status.kind === "checking";
      return {
        ...state,
        checking: false,
        lastError: action.message,
        status: shows ? { kind: "error", during: "check", message: action.message } : state.status,
      };
    }
    case "installStart":
      if (!state.latest || installing(state)) return state;
      return {
        ...state,
        status: {
          kind: "downloading",
          version: state.latest.version,
          progress: { downloaded: 0, total: null },
        },
      };
    case "progress":
      if (state.status.kind !== "downloading") return state;
      return {
        ...state,
        status: {
          ...state.status,
          progress: { downloaded: action.downloaded, total: action.total },
        },
      };
    case "installDone":
      if (state.status.kind !== "downloading") return state;
      return { ...state, status: { kind: "ready", version: state.status.version } };
    case "installFail":
      return {
        ...state,
        status: { kind: "error", during: "install", message: action.message },
      };
  }
}
