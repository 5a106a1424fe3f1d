// Local files as URLs the web view can load.
import { isInShell, shellInternals } from "./internals";

// URLs of media that ship inside the page (the sample video and its poster): never converted.
const builtInAssets = new Set<string>();

/** Marks a page-bundled URL (from an asset import) as one that `assetUrl` leaves alone. */
export function registerBuiltInAsset(url: string): void {
  builtInAssets.add(url);
}

const ALREADY_LOADABLE = /^(data:|blob:|https?:|asset:)/;

/**
 * Inside the shell a local path becomes an asset-scheme URL (its folder must have been allowed
 * at run time); outside the shell paths come back unchanged.
 */
export function assetUrl(path: string): string {
  if (!isInShell() || builtInAssets.has(path) || ALREADY_LOADABLE.test(path)) return path;
  return shellInternals()!.convertFileSrc(path, "asset");
}
