// One call function for the application's commands and the shell's plug-in commands. Only the
// bridge's own clients call it: they alone name commands.
import type { CommandArgs, CommandName, CommandReplies, RawBodyCommand } from "./commands.gen";
import { backEnd } from "./connection";
import { errorText } from "./errors";
import type { InvokeArgs } from "./internals";
import { checkReply, z } from "./reply";
import { replyValidators } from "./validators.gen";
import { th } from "../i18n/th";

/** The arguments of a command; optional when it takes none that are required. */
type ArgsOf<K extends CommandName> = {} extends CommandArgs[K]
  ? [args?: CommandArgs[K]]
  : [args: CommandArgs[K]];

/**
 * Calls a back-end command with its camelCase arguments; resolves with its JSON result, checked
 * by the command's generated validator and typed as its handler registers it, and rejects with
 * its error value as sent (an error record or a plain string), or with an `internal` error when
 * the reply is not of the registered shape.
 */
export function invoke<K extends CommandName>(
  cmd: K,
  ...[args]: ArgsOf<K>
): Promise<CommandReplies[K]> {
  return backEnd()
    .invoke(cmd, (args ?? {}) as InvokeArgs)
    .then((reply) => checkReply(cmd, replyValidator(cmd), reply));
}

/**
 * As `invoke`, for the few clients that read a reply themselves: `read` turns the reply into the
 * command's generated type, or the part of it the client keeps, through the generated validators,
 * and throws what the caller should see when it cannot, as the store answers a document it cannot
 * read with a Thai text of its own and keeps the readable entries of a listing. Rejections pass
 * on as sent.
 */
export function invokeReading<K extends CommandName, R extends Partial<CommandReplies[K]> | null>(
  cmd: K,
  read: (reply: unknown) => R,
  ...[args]: ArgsOf<K>
): Promise<R> {
  return backEnd()
    .invoke(cmd, (args ?? {}) as InvokeArgs)
    .then(read);
}

const validators = new Map<CommandName, z.ZodMiniType>();

/**
 * The command's generated reply validator, built on its first reply. Every reply is checked at
 * this one boundary: the transport carries JSON, `unknown` to the compiler, and the validator,
 * made from the same record table as `CommandReplies`, gives it its type, so no client casts and
 * a reply of another shape rejects with an `internal` error naming the field.
 */
function replyValidator<K extends CommandName>(cmd: K): z.ZodMiniType<CommandReplies[K]> {
  let validator = validators.get(cmd);
  if (validator === undefined) {
    validator = replyValidators[cmd]();
    validators.set(cmd, validator);
  }
  // The map holds the validator `replyValidators[cmd]` made for this very command.
  return validator as z.ZodMiniType<CommandReplies[K]>;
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
    return checkReply(cmd, replyValidator(cmd), await backEnd().invoke(cmd, body, { headers }));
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
