// Files the page writes into a project folder. Outside the shell each call answers a plausible
// value without touching anything.
import { invokeText } from "./invoke";
import { isInShell } from "./internals";

const joinPath = (...parts: string[]): string =>
  parts
    .filter((part) => part !== "")
    .map((part, index) => (index === 0 ? part.replace(/\/+$/, "") : part.replace(/^\/+|\/+$/g, "")))
    .join("/");

const baseName = (path: string): string => path.split(/[\\/]/).pop() ?? path;

/** Writes a PNG given as a data URL (or bare base64); answers the written path. */
export function filesWritePng(
  projectDir: string,
  relPath: string,
  base64: string,
): Promise<string> {
  if (isInShell()) return invokeText<string>("files_write_png", { projectDir, relPath, base64 });
  return Promise.resolve(joinPath(projectDir, relPath));
}

export function filesEnsureDir(projectDir: string, relPath: string): Promise<string> {
  if (isInShell()) return invokeText<string>("files_ensure_dir", { projectDir, relPath });
  return Promise.resolve(joinPath(projectDir, relPath));
}

/** Copies a project file to a place the user chose; answers the bytes copied. */
export function filesCopyOut(projectDir: string, src: string, dest: string): Promise<number> {
  if (isInShell()) return invokeText<number>("files_copy_out", { projectDir, src, dest });
  return Promise.resolve(0);
}

/** Moves a render into a folder under `render/`; answers the kept file's path. */
export function filesKeepRender(projectDir: string, src: string, relDir: string): Promise<string> {
  if (isInShell()) return invokeText<string>("files_keep_render", { projectDir, src, relDir });
  return Promise.resolve(joinPath(relDir, baseName(src)));
}

/** Deletes renders of the project; answers how many were removed. */
export function filesRemoveRenders(projectDir: string, paths: string[]): Promise<number> {
  if (paths.length === 0) return Promise.resolve(0);
  if (isInShell()) return invokeText<number>("files_remove_renders", { projectDir, paths });
  return Promise.resolve(0);
}

export interface DevFlags {
  fixtures: boolean;
  stubLlm: boolean;
}

let devFlagsPromise: Promise<DevFlags> | undefined;

/** Developer switches, asked once; both false outside the shell or when the call fails. */
export function filesDevFlags(): Promise<DevFlags> {
  devFlagsPromise ??= isInShell()
    ? invokeText<DevFlags>("files_dev_flags").then(
        (flags) => ({ fixtures: flags?.fixtures === true, stubLlm: flags?.stubLlm === true }),
        () => ({ fixtures: false, stubLlm: false }),
      )
    : Promise.resolve({ fixtures: false, stubLlm: false });
  return devFlagsPromise;
}

export function filesDevTranscript(
  projectDir: string,
  hash: string,
  sourcePath: string,
): Promise<boolean> {
  if (isInShell())
    return invokeText<boolean>("files_dev_transcript", { projectDir, hash, sourcePath });
  return Promise.resolve(false);
}
