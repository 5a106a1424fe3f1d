// Not drawn yet: the section lands with its own screen work.
import type { FinishPanelProps } from "./panelProps";

export function KeywordsPanel(_props: FinishPanelProps) {
  return null;
}
