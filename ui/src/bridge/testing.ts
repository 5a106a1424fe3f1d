// Test doubles of the shell: the scripted `FakeShell`, and `FakeStoreShell`, which answers the
// store commands the way the back end does (same reply shapes).
import { installInternals } from "./internals";
import { FakeShell, type RecordedCall } from "./fake/shell";
// Tests drive the page's fake back end at once: its answers are here before the first call.
import "./fake/answers";

export { FakeShell, type FakeShellOptions, type RecordedCall } from "./fake/shell";
export { pageBackEnd } from "./fake";
export { resetAiSettingsMock } from "./fake/ai";
export { resetRorovMock } from "./fake/rorov";
export { resetFakeStt } from "./fake/media";
export { forgetDevFlags } from "./files";

/** Back to no shell: calls go to the page's fake back end again. */
export function uninstallShell(): void {
  installInternals(undefined);
}

export interface FakeProjectFile {
  schemaVersion: number;
  savedAt: number;
  data: unknown;
}

export class FakeStoreShell extends FakeShell {
  root = "/data/projects";
  channels: { schemaVersion: number; savedAt: number; data: unknown } | null = null;
  projects = new Map<string, FakeProjectFile>();
  listErrors: { id: string; message: string }[] = [];
  /** Make the next calls of a command reject with this value (consumed one per call). */
  failures = new Map<string, unknown[]>();
  clock = 1_700_000_000_000;

  constructor() {
    super();
    this.answer = (call) => this.#answer(call);
  }

  writes(cmd: string): RecordedCall[] {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  #answer(call: RecordedCall): unknown {
    const queued = this.failures.get(call.cmd);
    if (queued && queued.length > 0) throw queued.shift();
    const args = call.args as Record<string, unknown>;
    switch (call.cmd) {
      case "store_read_channels":
        return this.channels;
      case "store_list_projects":
        return {
          projects: [...this.projects.entries()]
            .map(([id, file]) => ({ id, dir: `${this.root}/${id}`, ...file }))
            .sort((a, b) => b.savedAt - a.savedAt || a.id.localeCompare(b.id)),
          errors: this.listErrors,
        };
      case "store_write_channels": {
        const savedAt = ++this.clock;
        this.channels = { schemaVersion: args.schemaVersion as number, savedAt, data: args.data };
        return savedAt;
      }
      case "store_write_project": {
        const id = args.id as string;
        const savedAt = ++this.clock;
        this.projects.set(id, {
          schemaVersion: args.schemaVersion as number,
          savedAt,
          data: args.data,
        });
        return { id, dir: `${this.root}/${id}`, savedAt };
      }
      case "store_delete_project": {
        const existed = this.projects.delete(args.id as string);
        return {
          deleted: existed,
          freedBytes: existed ? 1000 : 0,
          files: existed ? 2 : 0,
          cancelledJobs: 0,
          sharedRemoved: [],
          sharedKept: 0,
          leftovers: [],
        };
      }
      case "store_project_dir":
        return `${this.root}/${args.id as string}`;
      case "store_trash_info":
        return { bytes: 10, entries: 1, freedBytes: 0, leftovers: [], kept: [] };
      case "store_empty_trash":
        return { bytes: 0, entries: 0, freedBytes: 10, leftovers: [], kept: [] };
      default:
        throw `Command ${call.cmd} not found`;
    }
  }
}
