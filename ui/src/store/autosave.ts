// The background saver: a short time after the documents change, write what changed. Rounds
// are chained (never two at once); a failed round leaves the saved snapshot where it was, so
// the next round sends everything again.
import { SCHEMA_VERSION, type Channel, type Project } from "../lib/project/types";
import type { SaveReply, StoreBackend } from "./backends";
import type { DeleteReport } from "./types";

export const AUTOSAVE_MS = 600;

export interface Snapshot {
  channels: Channel[];
  projects: Project[];
  activeChannelId: string;
}

export type DeletionOutcome = { report: DeleteReport } | { error: string };

export interface SaverHooks {
  status(status: "pending" | "saving" | "saved" | "error", error?: string): void;
  projectSaved(id: string, reply: SaveReply): void;
}

function message(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export class Autosaver {
  #backend: StoreBackend;
  #delayMs: number;
  #hooks: SaverHooks;
  #saved: Snapshot;
  #latest: Snapshot;
  #timer: ReturnType<typeof setTimeout> | undefined;
  #chain: Promise<void> = Promise.resolve();
  /** Deletions asked for projects that were never saved: deleted even though unknown. */
  #unsaved = new Set<string>();
  #waiters = new Map<string, ((outcome: DeletionOutcome) => void)[]>();

  constructor(backend: StoreBackend, delayMs: number, hooks: SaverHooks, saved: Snapshot) {
    this.#backend = backend;
    this.#delayMs = delayMs;
    this.#hooks = hooks;
    this.#saved = saved;
    this.#latest = saved;
  }

  /** Queues the newest documents; they are written once no change came for the delay. */
  schedule(latest: Snapshot): void {
    this.#latest = latest;
    this.#hooks.status("pending");
    if (this.#waiters.size > 0) {
      void this.flush();
      return;
    }
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => void this.flush(), this.#delayMs);
  }

  /** Writes now, after any round in progress. Never rejects: failures go to the status. */
  flush(): Promise<void> {
    clearTimeout(this.#timer);
    this.#timer = undefined;
    this.#chain = this.#chain.then(() => this.#round()).catch(() => undefined);
    return this.#chain;
  }

  /** Whether the project was written in a finished round. */
  hasSaved(id: string): boolean {
    return this.#saved.projects.some((project) => project.id === id);
  }

  /**
   * Deletes a project that has already left the newest snapshot, at once, and answers its
   * report (or the error). A project that was never saved is deleted all the same, in case a
   * round was writing it or its folder was made for an import.
   */
  deleteProject(id: string): Promise<DeletionOutcome> {
    const outcome = new Promise<DeletionOutcome>((resolve) => {
      const waiting = this.#waiters.get(id) ?? [];
      waiting.push(resolve);
      this.#waiters.set(id, waiting);
    });
    if (!this.hasSaved(id)) this.#unsaved.add(id);
    void this.flush();
    return outcome;
  }

  #settle(id: string, outcome: DeletionOutcome): void {
    const waiting = this.#waiters.get(id);
    this.#waiters.delete(id);
    for (const resolve of waiting ?? []) resolve(outcome);
  }

  async #round(): Promise<void> {
    const latest = this.#latest;
    const saved = this.#saved;
    const savedById = new Map(saved.projects.map((project) => [project.id, project]));
    const latestIds = new Set(latest.projects.map((project) => project.id));

    const channelsChanged =
      latest.channels !== saved.channels || latest.activeChannelId !== saved.activeChannelId;
    const changed = latest.projects.filter((project) => savedById.get(project.id) !== project);
    const removed = [...savedById.keys()].filter((id) => !latestIds.has(id));
    for (const id of this.#unsaved) {
      if (!latestIds.has(id) && !savedById.has(id)) removed.push(id);
    }
    if (!channelsChanged && changed.length === 0 && removed.length === 0) {
      this.#saved = latest;
      if (this.#latest === latest) this.#hooks.status("saved");
      return;
    }

    this.#hooks.status("saving");
    let failure: string | undefined;
    if (channelsChanged) {
      try {
        await this.#backend.saveChannels(SCHEMA_VERSION, {
          channels: latest.channels,
          activeChannelId: latest.activeChannelId,
        });
      } catch (error) {
        failure ??= message(error);
      }
    }
    for (const project of changed) {
      try {
        const reply = await this.#backend.saveProject(project.id, SCHEMA_VERSION, project);
        this.#hooks.projectSaved(project.id, reply);
      } catch (error) {
        failure ??= message(error);
      }
    }
    for (const id of removed) {
      try {
        const report = await this.#backend.deleteProject(id);
        // Gone from storage: later rounds must not delete it again.
        this.#unsaved.delete(id);
        this.#saved = { ...this.#saved, projects: this.#saved.projects.filter((p) => p.id !== id) };
        this.#settle(id, { report });
      } catch (error) {
        failure ??= message(error);
        this.#settle(id, { error: message(error) });
      }
    }
    if (failure !== undefined) {
      this.#hooks.status("error", failure);
      return;
    }
    this.#saved = latest;
    this.#hooks.status(this.#latest === latest ? "saved" : "pending");
  }
}
