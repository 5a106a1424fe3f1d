// The navigation's version label, apart from the notice's words so that the frame of the page
// carries no more of the update than it shows.
import type { UpdateTexts } from "../../i18n/thUpdate";
import type { UpdateState } from "./state";

export interface VersionLabel {
  text: string;
  title: string;
  dot: boolean;
}

/** The navigation's version: "v1.2.3", "v..." until it is read, "dev" outside the app. */
export function versionLabel(state: UpdateState, t: UpdateTexts): VersionLabel {
  const available = state.status.kind === "available" ? state.status.version : null;
  if (!state.enabled) return { text: "dev", title: t.devDisabled, dot: false };
  const text = state.current ? `v${state.current}` : "v...";
  if (available) return { text, title: t.available(available), dot: true };
  return { text, title: `${t.version} ${state.current ?? ""}`.trim(), dot: false };
}
