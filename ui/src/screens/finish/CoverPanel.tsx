// The clip's cover section: drawn by its own chunk, loaded when the section first shows.
import { lazy, Suspense } from "react";
import type { FinishPanelProps } from "./panelProps";

const ClipCoverPanel = lazy(() => import("../cover/ClipCoverPanel"));

export function CoverPanel(props: FinishPanelProps) {
  return (
    <Suspense fallback={null}>
      <ClipCoverPanel {...props} />
    </Suspense>
  );
}
