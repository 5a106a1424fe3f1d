// Handing a clip to a desktop editor: CapCut drafts and Final Cut Pro / Premiere-style XML. The
// timeline is the page's (lib/export builds and reviews it); the back end writes the files.
import type { ExportTimeline } from "./commands.gen";
import { invoke } from "./invoke";
import { checked, z } from "./reply";

export interface CapcutInfo {
  draftsDir: string | null;
  draftsDirExists: boolean;
  version: string | null;
  scan: { drafts: number; plain: number; encrypted: number };
  warnings: string[];
}

const capcutInfoSchema = () =>
  z.object({
    draftsDir: z.nullable(z.string()),
    draftsDirExists: z.boolean(),
    version: z.nullable(z.string()),
    scan: z.object({ drafts: z.number(), plain: z.number(), encrypted: z.number() }),
    warnings: z.array(z.string()),
  });

export function exportCapcutInfo(): Promise<CapcutInfo> {
  return invoke("export_capcut_info").then(checked("export_capcut_info", capcutInfoSchema()));
}

/** Bytes of media `exportCapcut` would copy into the drafts folder (0: all linked). */
export function exportCapcutExtraBytes(
  timeline: ExportTimeline,
  draftsDir: string | null,
): Promise<number> {
  return invoke("export_capcut_extra_bytes", { timeline, draftsDir }).then(
    checked("export_capcut_extra_bytes", z.number()),
  );
}

export interface CapcutDraft {
  draftDir: string;
  draftName: string;
  version: string | null;
  warnings: string[];
}

export function exportCapcut(
  timeline: ExportTimeline,
  draftsDir: string | null,
): Promise<CapcutDraft> {
  return invoke("export_capcut", { timeline, draftsDir }).then(
    checked(
      "export_capcut",
      z.object({
        draftDir: z.string(),
        draftName: z.string(),
        version: z.nullable(z.string()),
        warnings: z.array(z.string()),
      }),
    ),
  );
}

export type NleFormat = "fcp7" | "fcpxml";

export interface NleExport {
  /** Written paths, the project file first. */
  files: string[];
  fps: string;
  dropFrame: boolean;
  warnings: string[];
}

export function exportNle(
  timeline: ExportTimeline,
  format: NleFormat,
  outPath: string,
): Promise<NleExport> {
  return invoke("export_nle", { timeline, format, outPath }).then(
    checked(
      "export_nle",
      z.object({
        files: z.array(z.string()),
        fps: z.string(),
        dropFrame: z.boolean(),
        warnings: z.array(z.string()),
      }),
    ),
  );
}
