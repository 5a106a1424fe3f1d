// What the update notice, the settings card and the version label say in each state.
import { downloadPercent } from "../../bridge/updater";
import type { UpdateTexts } from "../../i18n/thUpdate";
import type { UpdateState } from "./state";

/** The download's percentage; undefined while its size is unknown or nothing downloads. */
export function downloadPct(state: UpdateState): number | undefined {
  const status = state.status;
  if (status.kind !== "downloading" || !status.progress) return undefined;
  return downloadPercent(status.progress.downloaded, status.progress.total);
}

/** A newer version is known and the last word is not "up to date". */
function newerKnown(state: UpdateState): boolean {
  return state.latest !== null && state.status.kind !== "upToDate";
}

export function noticeTitle(state: UpdateState, t: UpdateTexts): string {
  if (state.forced) return t.forcedTitle;
  if (newerKnown(state)) return t.available(state.latest!.version);
  return t.dialogTitle;
}

export type NoticeBody =
  | { kind: "disabled" }
  | { kind: "downloading"; pct: number | undefined }
  | { kind: "ready" }
  | { kind: "checking" }
  | { kind: "failed"; during: "check" | "install" }
  | { kind: "latest" }
  | { kind: "upToDate" }
  | { kind: "other" };

/** The notice's body and actions, the first that applies. */
export function noticeBody(state: UpdateState): NoticeBody {
  const status = state.status;
  if (!state.enabled) return { kind: "disabled" };
  if (status.kind === "downloading") return { kind: "downloading", pct: downloadPct(state) };
  if (status.kind === "ready") return { kind: "ready" };
  if (status.kind === "checking" && !state.latest) return { kind: "checking" };
  if (status.kind === "error" && (status.during === "install" || !state.latest)) {
    return { kind: "failed", during: status.during };
  }
  if (state.latest) return { kind: "latest" };
  if (status.kind === "upToDate") return { kind: "upToDate" };
  return { kind: "other" };
}

/** The one line of the settings card. */
export function cardStateLine(state: UpdateState, t: UpdateTexts): string {
  const status = state.status;
  if (!state.enabled) return t.devDisabled;
  if (status.kind === "checking" || state.checking) return t.checking;
  if (status.kind === "downloading") {
    const pct = downloadPct(state);
    return pct === undefined ? t.downloading : `${t.downloading} ${pct}%`;
  }
  if (status.kind === "ready") return t.ready;
  if (status.kind === "error") return status.during === "install" ? t.installFailed : t.checkFailed;
  if (status.kind === "available") return t.available(status.version);
  if (status.kind === "upToDate") return t.upToDate;
  // Idle: only a check that answered may say the version is the latest. A background check
  // that failed shows no error of its own, yet the card must not claim success for it.
  return state.lastError !== null ? t.checkFailed : t.neverChecked;
}
