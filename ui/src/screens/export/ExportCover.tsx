// The export step's cover: the saved cover's files (baked at the shown size), or the way to the
// finish step's cover section when the clip has none yet.
import { Suspense } from "react";
import { thExport as T } from "../../i18n/thExport";
import type { Clip, Project } from "../../lib/project/types";
import { Button } from "../../ui";
import { lazyChunk } from "../../ui/lazyChunk";
import type { ExportScreenState } from "./useExportScreen";

// The cover tools come with the first clip that has a saved cover.
const CoverFilesBlock = lazyChunk(() =>
  import("../cover/CoverFilesBlock").then((module) => ({ default: module.CoverFilesBlock })),
);

export function ExportCover(props: { project: Project; clip: Clip; state: ExportScreenState }) {
  const { project, clip, state } = props;
  return (
    <section className="card export-step__cover" aria-label={T.coverHeading}>
      <h2>{T.coverHeading}</h2>
      {(clip.cover as { files?: Record<string, string> } | undefined)?.files?.["9x16"] ? (
        <Suspense fallback={null}>
          <CoverFilesBlock
            project={project}
            clip={clip}
            ratio={state.ratio}
            flash={(text) => state.setFlash(text, "info")}
            bake
          />
        </Suspense>
      ) : (
        <Button variant="ghost" onClick={() => state.toStep("finish", "&section=cover")}>
          {T.noCover}
        </Button>
      )}
    </section>
  );
}
