// Not drawn yet: the section lands with its own screen work.
import type { FinishPanelProps } from "./panelProps";

export function FreezePanel(_props: FinishPanelProps) {
  return null;
}
