// The background saver: a short time after the documents change, write what changed. Rounds
// are chained (never two at once). The saver keeps a record of what storage holds, one entry per
// document, moved on by each write that succeeded: a failed write leaves its document to the next
// round without holding back the others, and any state that differs from storage (an undo back to
// an older version included) is written again.
import { errorText } from "../bridge/start";
import { SCHEMA_VERSION, type Channel, type Project } from "../lib/project/types";
import type { SaveReply, StoreBackend } from "./backends";
import type { DeleteReport, UnsavedDocument } from "./types";

export const AUTOSAVE_MS = 600;

export interface Snapshot {
  channels: Channel[];
  projects: Project[];
  activeChannelId: string;
}

export type DeletionOutcome = { report: DeleteReport } | { error: string };

export interface SaverHooks {
  status(
    status: "pending" | "saving" | "saved" | "error",
    error?: string,
    unsaved?: UnsavedDocument[],
  ): void;
  projectSaved(id: string, reply: SaveReply): void;
}

export class Autosaver {
  #backend: StoreBackend;
  #delayMs: number;
  #hooks: SaverHooks;
  /** The channel list storage holds; null when a write failed and left it unknown. */
  #savedChannels: Pick<Snapshot, "channels" | "activeChannelId"> | null;
  /** Each stored project's document; null when a write failed and left it unknown. */
  #savedProjects: Map<string, Project | null>;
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
    this.#savedChannels = { channels: saved.channels, activeChannelId: saved.activeChannelId };
    this.#savedProjects = new Map(saved.projects.map((project) => [project.id, project]));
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

  /** Whether storage may hold the project: it was loaded, or a write of it was attempted. */
  hasSaved(id: string): boolean {
    return this.#savedProjects.has(id);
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
    const saved = this.#savedProjects;
    const latestIds = new Set(latest.projects.map((project) => project.id));

    const channels = this.#savedChannels;
    const channelsChanged =
      channels === null ||
      latest.channels !== channels.channels ||
      latest.activeChannelId !== channels.activeChannelId;
    const changed = latest.projects.filter((project) => saved.get(project.id) !== project);
    const removed = [...saved.keys()].filter((id) => !latestIds.has(id));
    for (const id of this.#unsaved) {
      if (!latestIds.has(id) && !saved.has(id)) removed.push(id);
    }
    if (!channelsChanged && changed.length === 0 && removed.length === 0) {
      if (this.#latest === latest) this.#hooks.status("saved");
      return;
    }

    this.#hooks.status("saving");
    let failure: string | undefined;
    const unsaved: UnsavedDocument[] = [];
    if (channelsChanged) {
      const list = { channels: latest.channels, activeChannelId: latest.activeChannelId };
      try {
        await this.#backend.saveChannels(SCHEMA_VERSION, list);
        this.#savedChannels = list;
      } catch (error) {
        failure ??= errorText(error);
        unsaved.push({ kind: "channels" });
        // A write that reports failure may still have reached the disk.
        this.#savedChannels = null;
      }
    }
    for (const project of changed) {
      try {
        const reply = await this.#backend.saveProject(project.id, SCHEMA_VERSION, project);
        saved.set(project.id, project);
        this.#hooks.projectSaved(project.id, reply);
      } catch (error) {
        failure ??= errorText(error);
        unsaved.push({ kind: "project", id: project.id, title: project.title });
        saved.set(project.id, null);
      }
    }
    for (const id of removed) {
      try {
        const report = await this.#backend.deleteProject(id);
        // Gone from storage: later rounds must not delete it again.
        this.#unsaved.delete(id);
        saved.delete(id);
        this.#settle(id, { report });
      } catch (error) {
        failure ??= errorText(error);
        unsaved.push({ kind: "deletion", id });
        this.#settle(id, { error: errorText(error) });
      }
    }
    if (failure !== undefined) {
      this.#hooks.status("error", failure, unsaved);
      return;
    }
    this.#hooks.status(this.#latest === latest ? "saved" : "pending");
  }
}
