// A stand-in for the shell's internals object: it answers calls through one function, keeps the
// callbacks the page registers and can call them as the shell would. Tests script it; outside
// the shell the page's fake back end (./backend.ts) is one of these.
import type { InvokeArgs, InvokeOptions, ShellInternals } from "../internals";
import { installInternals } from "../internals";

export interface RecordedCall {
  cmd: string;
  args: InvokeArgs;
  options?: InvokeOptions;
}

export interface FakeShellOptions {
  /** What a call answers: a value, a promise, or a throw for a rejection. Null when absent. */
  answer?: (call: RecordedCall) => unknown;
  /** How a local path becomes a loadable URL; an asset-scheme URL when absent. */
  convertFileSrc?: (path: string, protocol: string) => string;
  /** Whether calls are kept in `calls` (tests read them; the page's stand-in keeps none). */
  record?: boolean;
}

export class FakeShell implements ShellInternals {
  calls: RecordedCall[] = [];
  callbacks = new Map<number, (payload: unknown) => void>();
  released: number[] = [];
  answer: (call: RecordedCall) => unknown;
  metadata = {
    currentWindow: { label: "main" },
    currentWebview: { label: "main", windowLabel: "main" },
  };
  readonly #convert: (path: string, protocol: string) => string;
  readonly #record: boolean;
  #next = 1;

  constructor(options: FakeShellOptions = {}) {
    this.answer = options.answer ?? (() => null);
    this.#convert =
      options.convertFileSrc ??
      ((path, protocol) => `${protocol}://localhost/${encodeURIComponent(path)}`);
    this.#record = options.record ?? true;
  }

  invoke(cmd: string, args: InvokeArgs, options?: InvokeOptions): Promise<unknown> {
    // Arguments cross the boundary as JSON, as they do in the shell.
    const wire =
      args instanceof Uint8Array || args instanceof ArrayBuffer
        ? args
        : JSON.parse(JSON.stringify(args));
    const call = { cmd, args: wire, options };
    if (this.#record) this.calls.push(call);
    try {
      return Promise.resolve(this.answer(call));
    } catch (error) {
      return Promise.reject(error);
    }
  }

  transformCallback(callback: (payload: unknown) => void, once: boolean): number {
    const id = this.#next++;
    this.callbacks.set(id, (payload) => {
      if (once) this.callbacks.delete(id);
      callback(payload);
    });
    return id;
  }

  unregisterCallback(id: number): void {
    if (this.#record) this.released.push(id);
    this.callbacks.delete(id);
  }

  convertFileSrc(path: string, protocol: string): string {
    return this.#convert(path, protocol);
  }

  /** Calls a registered callback as the shell's script evaluation would. */
  call(id: number, payload: unknown): void {
    this.callbacks.get(id)?.(payload);
  }

  /** Makes this the shell the page talks to (`isInShell()` is then true). */
  install(): this {
    installInternals(this);
    return this;
  }
}
