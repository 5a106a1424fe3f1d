// The shape of the fake back end's answers: one function per command it stands in for, given
// the command's arguments as they arrive on the wire and answering the command's reply type
// (checked where the back end registers one).
import type { CommandArgs, CommandName, CommandReplies } from "../commands.gen";

export type FakeAnswers = {
  [K in CommandName]?: (args: CommandArgs[K]) => CommandReplies[K] | Promise<CommandReplies[K]>;
};

/** The shell's plug-in commands, by their full name (`plugin:dialog|open`). */
export type FakePluginAnswers = Record<string, (args: Record<string, unknown>) => unknown>;
