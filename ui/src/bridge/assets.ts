// Local files as URLs the web view can load.
import { backEnd } from "./connection";
import { invoke } from "./invoke";

// URLs of media that ship inside the page (the sample video and its poster): never converted.
const builtInAssets = new Set<string>();

/** Marks a page-bundled URL (from an asset import) as one that `assetUrl` leaves alone. */
export function registerBuiltInAsset(url: string): void {
  builtInAssets.add(url);
}

const ALREADY_LOADABLE = /^(data:|blob:|https?:|asset:|zorvik:)/;

// Files bundled with the page are served by the page itself from `/assets/<name>` (the built-in
// sample video and its poster among them); they are not local files and must stay as they are.
const PAGE_BUNDLED = /^\/assets\/[^/]+$/;

// Only an absolute local path names a file on disk; anything else is a URL of the page.
const LOCAL_PATH = /^(\/|[A-Za-z]:[\\/]|\\\\)/;

/**
 * Inside the shell a local path becomes an asset-scheme URL (its folder must have been allowed
 * at run time); outside the shell the fake back end leaves paths unchanged.
 */
export function assetUrl(path: string): string {
  if (
    builtInAssets.has(path) ||
    ALREADY_LOADABLE.test(path) ||
    PAGE_BUNDLED.test(path) ||
    !LOCAL_PATH.test(path)
  ) {
    return path;
  }
  return backEnd().convertFileSrc(path, "asset");
}

// The back end's asset scope only grows for the life of the process, so a folder once opened to
// the page stays open: each is asked for once per page, and every caller waits on that one call.
// A failed call is forgotten, so that the next caller asks again.
const openedFolders = new Map<string, Promise<void>>();

/** Opens a project's folder (and everything made below it later) to the page's pictures and media. */
export function mediaAllowProject(projectDir: string): Promise<void> {
  let pending = openedFolders.get(projectDir);
  if (!pending) {
    const call = invoke("media_allow_project", { projectDir }).then(() => undefined);
    pending = call;
    openedFolders.set(projectDir, call);
    call.catch(() => {
      if (openedFolders.get(projectDir) === call) openedFolders.delete(projectDir);
    });
  }
  return pending;
}
