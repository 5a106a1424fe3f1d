// Files the page writes into a project folder.
import type { DevFlags } from "./commands.gen";
import { invoke, invokeText } from "./invoke";

export type { DevFlags } from "./commands.gen";

/** Writes a PNG given as a data URL (or bare base64); answers the written path. */
export function filesWritePng(
  projectDir: string,
  relPath: string,
  base64: string,
): Promise<string> {
  return invokeText("files_write_png", { projectDir, relPath, base64 });
}

export function filesEnsureDir(projectDir: string, relPath: string): Promise<string> {
  return invokeText("files_ensure_dir", { projectDir, relPath });
}

/** Copies a project file to a place the user chose; answers the bytes copied. */
export function filesCopyOut(projectDir: string, src: string, dest: string): Promise<number> {
  return invokeText("files_copy_out", { projectDir, src, dest });
}

/** Moves a render into a folder under `render/`; answers the kept file's path. */
export function filesKeepRender(projectDir: string, src: string, relDir: string): Promise<string> {
  return invokeText("files_keep_render", { projectDir, src, relDir });
}

/** Deletes renders of the project; answers the bytes freed. */
export function filesRemoveRenders(projectDir: string, paths: string[]): Promise<number> {
  if (paths.length === 0) return Promise.resolve(0);
  return invokeText("files_remove_renders", { projectDir, paths });
}

let devFlagsPromise: Promise<DevFlags> | undefined;

/** Forgets the asked switches, so the next call asks again (tests that change them). */
export function forgetDevFlags(): void {
  devFlagsPromise = undefined;
}

/** Developer switches, asked once; both false when the call fails. */
export function filesDevFlags(): Promise<DevFlags> {
  devFlagsPromise ??= invokeText("files_dev_flags").then(
    (flags) => ({ fixtures: flags.fixtures, stubLlm: flags.stubLlm }),
    () => ({ fixtures: false, stubLlm: false }),
  );
  return devFlagsPromise;
}

export function filesDevTranscript(
  projectDir: string,
  hash: string,
  sourcePath: string,
): Promise<boolean> {
  return invokeText("files_dev_transcript", { projectDir, hash, sourcePath });
}

/**
 * Downloads one file of the sample project into `<project>/sample/<file>`, checking its size
 * and SHA-256 (progress on `media://progress` under the job id); answers the saved path. Only
 * in the app: outside it the fake back end refuses.
 */
export function sampleDownload(
  projectDir: string,
  entry: { url: string; file: string; sha256: string; bytes: number },
  jobId: string,
): Promise<string> {
  return invoke("sample_download", { projectDir, ...entry, jobId });
}
