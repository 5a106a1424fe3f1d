// Answer tables the fake back end loads the first time one of their commands is called: the
// page's start then carries only their command names.
import type { CommandName } from "../commands.gen";
import type { FakeAnswers } from "./table";

type Handler = (args: never) => unknown;

/** Every table made here, for the test that each lists all of its table's commands. */
export const lazyTables: { names: readonly CommandName[]; load: () => Promise<FakeAnswers> }[] = [];

export function lazyAnswers(
  names: readonly CommandName[],
  load: () => Promise<FakeAnswers>,
): FakeAnswers {
  lazyTables.push({ names, load });
  let table: Promise<FakeAnswers> | undefined;
  const answers: Record<string, (args: unknown) => Promise<unknown>> = {};
  for (const name of names) {
    answers[name] = async (args) => {
      table ??= load();
      const handler = (await table)[name] as Handler | undefined;
      if (!handler) throw new Error(`Command ${name} not found`);
      return handler(args as never);
    };
  }
  return answers as FakeAnswers;
}
