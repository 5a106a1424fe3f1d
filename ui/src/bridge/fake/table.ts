// The shape of the fake back end's answers: one function per command it stands in for, given
// the command's arguments as they arrive on the wire.
import type { CommandArgs, CommandName } from "../commands.gen";

export type FakeAnswers = {
  [K in CommandName]?: (args: CommandArgs[K]) => unknown;
};

/** The shell's plug-in commands, by their full name (`plugin:dialog|open`). */
export type FakePluginAnswers = Record<string, (args: Record<string, unknown>) => unknown>;
