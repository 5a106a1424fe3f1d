// One call function for the application's commands and the shell's plug-in commands. Only the
// bridge's own clients call it: they alone name commands.
import type { CommandArgs, CommandName, CommandReplies, RawBodyCommand } from "./commands.gen";
import { backEnd } from "./connection";
import { errorText } from "./errors";
import type { InvokeArgs } from "./internals";
import { th } from "../i18n/th";

/** The arguments of a command; optional when it takes none that are required. */
type ArgsOf<K extends CommandName> = {} extends CommandArgs[K]
  ? [args?: CommandArgs[K]]
  : [args: CommandArgs[K]];

/**
 * Calls a back-end command with its camelCase arguments; resolves with its JSON result, typed as
 * its handler registers it (`unknown` where it does not yet), and rejects with its error value
 * as sent (an error record or a plain string).
 */
export function invoke<K extends CommandName>(
  cmd: K,
  ...[args]: ArgsOf<K>
): Promise<CommandReplies[K]> {
  // The one place a reply takes its type, and the bridge's one cast: the transport carries JSON,
  // so what arrives is `unknown` to the compiler, while the back end writes each reply through
  // the record table that `CommandReplies` is generated from. Typing the connection's `invoke`
  // generically would not remove the cast but move it into every transport (the shell's, the
  // test host's, the fake back end's); checking every reply at run time would need a schema of
  // every record, which the typings do not generate. Where the page relies on a reply's shape,
  // its client checks it with a zod schema tied to the generated type.
  return backEnd().invoke(cmd, (args ?? {}) as InvokeArgs) as Promise<CommandReplies[K]>;
}

/**
 * For commands that reject with a plain Thai string: the string becomes an ordinary `Error`
 * (an error record passes on unchanged).
 */
export async function invokeText<K extends CommandName>(
  cmd: K,
  ...args: ArgsOf<K>
): Promise<CommandReplies[K]> {
  try {
    return await invoke(cmd, ...args);
  } catch (error) {
    if (typeof error !== "string") throw error;
    throw new Error(errorText(error, th.errors.plainTextFallback));
  }
}

/**
 * Sends the bytes of a raw-body command (`RawBodyCommand`) as its request body, with its
 * headers; the JSON call refuses these commands at the type check. A plain-string rejection
 * becomes an ordinary `Error`, as with `invokeText`.
 */
export async function invokeRaw<K extends RawBodyCommand>(
  cmd: K,
  body: Uint8Array,
  headers: Record<string, string>,
): Promise<CommandReplies[K]> {
  try {
    return (await backEnd().invoke(cmd, body, { headers })) as CommandReplies[K];
  } catch (error) {
    if (typeof error !== "string") throw error;
    throw new Error(errorText(error, th.errors.plainTextFallback));
  }
}

/** A shell plug-in command, `plugin:<plugin>|<command>`. */
export function invokePlugin(
  plugin: string,
  command: string,
  args: Record<string, unknown> = {},
): Promise<unknown> {
  return backEnd().invoke(`plugin:${plugin}|${command}`, args);
}
