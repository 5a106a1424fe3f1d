// The clip's cover section: drawn by its own chunk, loaded when the section first shows.
import { Suspense } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import type { FinishPanelProps } from "./panelProps";

const ClipCoverPanel = lazyChunk(() => import("../cover/ClipCoverPanel"));

export function CoverPanel(props: FinishPanelProps) {
  return (
    <Suspense fallback={null}>
      <ClipCoverPanel {...props} />
    </Suspense>
  );
}
