// The object the desktop shell injects before the page's scripts run, and the only door
// through which the page reaches the back end. README.md beside this file is the contract the
// shell implements; the test host's HTTP transport implements the same object in page code.

/** Name of the injected object on `window`. */
export const INTERNALS_NAME = "__ZORVIK_INTERNALS__";

/** JSON arguments (channels inside serialise themselves) or a raw body of bytes. */
export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface InvokeOptions {
  /** Request headers of a raw-body command (`x-card-session`, `x-card-repeat`). */
  headers?: Record<string, string>;
}

export interface ShellInternals {
  /**
   * Calls a command: an application command (`media_probe`) or a plug-in command
   * (`plugin:event|listen`). Resolves with the command's JSON result and rejects with its error
   * value exactly as the back end sent it (an error object or a plain string).
   */
  invoke(cmd: string, args: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  /**
   * Registers a callback the back end can call later and answers its number. A `once` callback
   * is forgotten after its first call.
   */
  transformCallback(callback: (payload: unknown) => void, once: boolean): number;
  /** Forgets a callback; later calls to its number are dropped. */
  unregisterCallback(id: number): void;
  /** URL under which the web view can load the local file `path` through the asset scheme. */
  convertFileSrc(path: string, protocol: string): string;
  metadata: {
    currentWindow: { label: string };
    currentWebview: { label: string; windowLabel: string };
  };
}

type WindowWithInternals = { [INTERNALS_NAME]?: ShellInternals };

/** The injected object, or undefined when the page runs in a plain browser. */
export function shellInternals(): ShellInternals | undefined {
  if (typeof window === "undefined") return undefined;
  return (window as unknown as WindowWithInternals)[INTERNALS_NAME];
}

/** True when the page runs inside the shell (or against the test host). */
export function isInShell(): boolean {
  return shellInternals() !== undefined;
}

/** Installs an internals object: used by the test-host transport and by tests. */
export function installInternals(internals: ShellInternals | undefined): void {
  const target = window as unknown as WindowWithInternals;
  if (internals === undefined) delete target[INTERNALS_NAME];
  else target[INTERNALS_NAME] = internals;
}
