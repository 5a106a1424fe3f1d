// The running program's version.
import { invokePlugin } from "./invoke";
import { isInShell } from "./internals";

/** The running version; null outside the shell or when the shell does not answer. */
export async function appVersion(): Promise<string | null> {
  if (!isInShell()) return null;
  try {
    const version = await invokePlugin<unknown>("app", "version");
    return typeof version === "string" ? version : null;
  } catch {
    return null;
  }
}
