// One call function for the application's commands and the shell's plug-in commands.
import { errorFromText, pageError } from "./errors";
import { th } from "../i18n/th";
import { type InvokeArgs, type InvokeOptions, shellInternals } from "./internals";

/**
 * Calls a back-end command with its camelCase arguments. Outside the shell there is no back end:
 * callers that have a mock branch on `isInShell()` first; a bare call rejects `unsupported`.
 */
export function invoke<T>(cmd: string, args: InvokeArgs = {}, options?: InvokeOptions): Promise<T> {
  const internals = shellInternals();
  if (!internals) return Promise.reject(pageError("unsupported", th.errors.appOnly));
  return internals.invoke(cmd, args, options) as Promise<T>;
}

/** A shell plug-in command, `plugin:<plugin>|<command>`. */
export function invokePlugin<T>(
  plugin: string,
  command: string,
  args: InvokeArgs = {},
): Promise<T> {
  return invoke<T>(`plugin:${plugin}|${command}`, args);
}

/** For commands that reject with a plain Thai string: the string becomes an `Error`. */
export async function invokeText<T>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  try {
    return await invoke<T>(cmd, args);
  } catch (error) {
    throw errorFromText(error);
  }
}
