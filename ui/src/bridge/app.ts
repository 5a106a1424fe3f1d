// The running program's version.
import { invokePlugin } from "./invoke";

/** The running version; null outside the shell or when the shell does not answer. */
export async function appVersion(): Promise<string | null> {
  try {
    const version = await invokePlugin("app", "version");
    return typeof version === "string" ? version : null;
  } catch {
    return null;
  }
}
