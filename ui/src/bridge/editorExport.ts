// Handing a clip to a desktop editor: CapCut drafts and Final Cut Pro / Premiere-style XML. The
// timeline is the page's (lib/export builds and reviews it); the back end writes the files.
import type {
  CapcutExportResult,
  CapcutInfo,
  ExportTimeline,
  NleExportResult,
} from "./commands.gen";
import { invoke } from "./invoke";

export type { CapcutInfo };

export function exportCapcutInfo(): Promise<CapcutInfo> {
  return invoke("export_capcut_info");
}

/** Bytes of media `exportCapcut` would copy into the drafts folder (0: all linked). */
export function exportCapcutExtraBytes(
  timeline: ExportTimeline,
  draftsDir: string | null,
): Promise<number> {
  return invoke("export_capcut_extra_bytes", { timeline, draftsDir });
}

export type CapcutDraft = CapcutExportResult;

export function exportCapcut(
  timeline: ExportTimeline,
  draftsDir: string | null,
): Promise<CapcutDraft> {
  return invoke("export_capcut", { timeline, draftsDir });
}

export type NleFormat = "fcp7" | "fcpxml";

/** Written paths (the project file first), the frame rate and the warnings. */
export type NleExport = NleExportResult;

export function exportNle(
  timeline: ExportTimeline,
  format: NleFormat,
  outPath: string,
): Promise<NleExport> {
  return invoke("export_nle", { timeline, format, outPath });
}
