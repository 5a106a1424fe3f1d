// Not drawn yet: the section lands with its own screen work.
import type { FinishPanelProps } from "./panelProps";

export function TransitionsPanel(_props: FinishPanelProps) {
  return null;
}
