// Where the page's calls go: the shell's internals object when one is installed (the desktop
// shell, or the test host in browser tests), otherwise the page's own fake back end.
import { pageBackEnd } from "./fake";
import { type ShellInternals, shellInternals } from "./internals";

export function backEnd(): ShellInternals {
  return shellInternals() ?? pageBackEnd();
}
