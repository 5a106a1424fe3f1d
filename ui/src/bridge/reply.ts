// Replies the page relies on are checked here, at the edge, before any screen reads them. A reply
// of the wrong shape is a fault of the program: it rejects with an `internal` error that names
// the command and the first mismatch.
import { z } from "./zod";
import { badReplyError } from "./errors";

export { z };

function firstIssue(error: z.core.$ZodError): string {
  const issue = error.issues[0];
  if (!issue) return "invalid";
  const path = issue.path.length > 0 ? issue.path.join(".") : "reply";
  return `${path}: ${issue.message}`;
}

/** The reply as the schema reads it, or the `internal` error record. */
export function checkReply<S extends z.ZodMiniType>(
  cmd: string,
  schema: S,
  reply: unknown,
): z.output<S> {
  const checked = schema.safeParse(reply);
  if (!checked.success) throw badReplyError(cmd, firstIssue(checked.error));
  return checked.data;
}

/** For `.then`: checks a command's reply against its schema. */
export const checked =
  <S extends z.ZodMiniType>(cmd: string, schema: S) =>
  (reply: unknown): z.output<S> =>
    checkReply(cmd, schema, reply);
