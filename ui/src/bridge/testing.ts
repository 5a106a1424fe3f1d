// A scripted stand-in for the shell's internals object, for the bridge's own tests.
import type { InvokeArgs, InvokeOptions, ShellInternals } from "./internals";
import { installInternals } from "./internals";

export interface RecordedCall {
  cmd: string;
  args: InvokeArgs;
  options?: InvokeOptions;
}

export class FakeShell implements ShellInternals {
  calls: RecordedCall[] = [];
  callbacks = new Map<number, (payload: unknown) => void>();
  released: number[] = [];
  answer: (call: RecordedCall) => unknown = () => null;
  metadata = {
    currentWindow: { label: "main" },
    currentWebview: { label: "main", windowLabel: "main" },
  };
  #next = 1;

  invoke(cmd: string, args: InvokeArgs, options?: InvokeOptions): Promise<unknown> {
    // Arguments cross the boundary as JSON, as they do in the shell.
    const wire =
      args instanceof Uint8Array || args instanceof ArrayBuffer
        ? args
        : JSON.parse(JSON.stringify(args));
    const call = { cmd, args: wire, options };
    this.calls.push(call);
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
    this.released.push(id);
    this.callbacks.delete(id);
  }

  convertFileSrc(path: string, protocol: string): string {
    return `${protocol}://localhost/${encodeURIComponent(path)}`;
  }

  /** Calls a registered callback as the shell's script evaluation would. */
  call(id: number, payload: unknown): void {
    this.callbacks.get(id)?.(payload);
  }

  install(): this {
    installInternals(this);
    return this;
  }
}

export function uninstallShell(): void {
  installInternals(undefined);
}
