// Handing a clip to a desktop editor: a CapCut draft or an editor project file. The actions take
// what they reach outside the page as arguments, so the rules run the same in the window and in
// tests; the timeline comes from `buildExportTimeline` (./exportTimeline.ts).
import type { ExportTimeline } from "../../bridge/commands.gen";
import type { CapcutDraft, CapcutInfo, NleExport, NleFormat } from "../../bridge/editorExport";
import type { DialogFilter } from "../../bridge/dialog";
import { normalizeError } from "../../bridge/errors";
import { NLE_FORMATS, thExport as T } from "../../i18n/thExport";
import { cutToLimit } from "../../lib/thai/graphemes";

export type ExportKind = "capcut" | NleFormat;

export interface ExportResult {
  message: string;
  notes: string[];
}

/** What `info` is outside the shell: no drafts folder known. */
export const NO_CAPCUT_INFO: CapcutInfo = {
  draftsDir: null,
  draftsDirExists: false,
  version: null,
  scan: { drafts: 0, plain: 0, encrypted: 0 },
  warnings: [],
};

/** A built and reviewed timeline with the notes the user should read before editing on. */
export interface BuiltTimeline {
  timeline: ExportTimeline;
  notes: string[];
}

export interface EditorExportDeps {
  inShell: boolean;
  /** Builds and reviews the timeline for the format (throws a page error on refusal). */
  build(format: ExportKind): Promise<BuiltTimeline>;
  saveDialog(options: {
    title: string;
    defaultPath: string;
    filters: DialogFilter[];
  }): Promise<string | null>;
  openDialog(options: {
    title: string;
    directory: true;
    defaultPath?: string;
  }): Promise<string[] | null>;
  ask(
    message: string,
    options: { title: string; okLabel: string; cancelLabel: string },
  ): Promise<boolean>;
  exportNle(timeline: ExportTimeline, format: NleFormat, outPath: string): Promise<NleExport>;
  exportCapcut(timeline: ExportTimeline, draftsDir: string | null): Promise<CapcutDraft>;
  exportCapcutExtraBytes(timeline: ExportTimeline, draftsDir: string | null): Promise<number>;
  track(name: string, params: Record<string, unknown>): void;
}

// Characters no file system on the user's side takes in a name.
const FORBIDDEN = /[\\/:*?"<>|]+/g;

/** `<title>_<ratio>[_<lang>].<ext>`: a name every file system takes, "clip" for an empty title. */
export function defaultExportName(
  title: string,
  ratio: string,
  ext: string,
  lang?: string,
): string {
  const clean =
    cutToLimit(title.replace(FORBIDDEN, " ").replace(/\s+/g, " ").trim(), 60).trim() || "clip";
  return `${clean}_${ratio.replace(/:/g, "x")}${lang ? `_${lang}` : ""}.${ext}`;
}

const baseName = (path: string) => path.slice(path.lastIndexOf("/") + 1);

/**
 * The message after an editor project was written. The subtitles and the assets folder are
 * named: when another file or export already held the project's .srt or `_assets` name they went
 * under the next free one ("clip (2).srt", "clip_assets (2)").
 */
export function nleMessage(result: NleExport): string {
  const subtitles = result.files[1];
  return (
    T.savedNle +
    (subtitles ? T.withSrt(baseName(subtitles)) : "") +
    (result.assetsDir ? T.withAssets(baseName(result.assetsDir)) : "") +
    ` (${result.fps} fps` +
    (result.dropFrame ? T.dropFrame : "") +
    `): ${result.files[0] ?? ""}`
  );
}

/** How much footage a CapCut draft copies: "x.x GB" from 2^30 bytes up, else whole MB rounded up. */
export function copySizeText(bytes: number): string {
  if (bytes >= 2 ** 30) return `${(bytes / 2 ** 30).toFixed(1)} GB`;
  return `${Math.ceil(bytes / 2 ** 20)} MB`;
}

/** A failure as one line: the message, then " · <hint>" when it has one. */
export function failureText(error: unknown): string {
  const e = normalizeError(error);
  return e.hint ? `${e.message} · ${e.hint}` : e.message;
}

const uniqueNotes = (...lists: readonly (readonly string[])[]) => [...new Set(lists.flat())];

/** Sends the clip to CapCut as a new draft; nothing when the user cancelled a step. */
export async function sendToCapcut(
  deps: EditorExportDeps,
  info: CapcutInfo,
  chooseFolder: boolean,
): Promise<ExportResult | undefined> {
  if (!deps.inShell) return { message: T.appOnly, notes: [] };
  let draftsDir: string | null = null;
  if (chooseFolder || !info.draftsDirExists) {
    const picked = await deps.openDialog({
      title: T.capcutFolderTitle,
      directory: true,
      ...(info.draftsDir ? { defaultPath: info.draftsDir } : {}),
    });
    if (!picked?.[0]) return undefined;
    draftsDir = picked[0];
  }
  const built = await deps.build("capcut");
  const extra = await deps.exportCapcutExtraBytes(built.timeline, draftsDir);
  if (extra > 0) {
    const go = await deps.ask(T.capcutCopy(copySizeText(extra)), {
      title: T.capcutCopyTitle,
      okLabel: T.capcutCopyOk,
      cancelLabel: T.capcutCopyCancel,
    });
    if (!go) return undefined;
  }
  const draft = await deps.exportCapcut(built.timeline, draftsDir);
  deps.track("export", { kind: "capcut" });
  return {
    message: T.capcutSent(draft.draftName),
    notes: uniqueNotes(built.notes, draft.warnings),
  };
}

/** Saves an editor project file where the user chooses; nothing when the dialog was cancelled. */
export async function saveEditorProject(
  deps: EditorExportDeps,
  format: NleFormat,
  name: { title: string; ratio: string; lang?: string },
): Promise<ExportResult | undefined> {
  if (!deps.inShell) return { message: T.appOnly, notes: [] };
  const spec = NLE_FORMATS[format];
  const outPath = await deps.saveDialog({
    title: T.saveTitle(spec.label),
    defaultPath: defaultExportName(name.title, name.ratio, spec.ext, name.lang),
    filters: [{ name: spec.label, extensions: [spec.ext] }],
  });
  if (!outPath) return undefined;
  const built = await deps.build(format);
  const result = await deps.exportNle(built.timeline, format, outPath);
  deps.track("export", { kind: format === "fcp7" ? "premiere" : "fcp" });
  return { message: nleMessage(result), notes: uniqueNotes(built.notes, result.warnings) };
}

/**
 * Runs one export of the set: a failure becomes its message with no notes, a cancel leaves the
 * last result as it was (undefined).
 */
export async function runExport(
  action: () => Promise<ExportResult | undefined>,
): Promise<ExportResult | undefined> {
  try {
    return await action();
  } catch (error) {
    return { message: failureText(error), notes: [] };
  }
}
