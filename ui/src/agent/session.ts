// One chat panel's conversation with the agent: what the user typed and selected, the running
// turn (its text and steps as they arrive, a costly step waiting for approval), and saving the
// conversation into the project after the user's entry and at the end of a turn.
import { TOOLS } from "../mcp/manifest";
import type { Executor } from "../mcp/tools/executor";
import type { Project } from "../lib/project/types";
import {
  entryId,
  historyMessages,
  loadChat,
  storedChat,
  turnMessages,
  userMessage,
} from "./conversation";
import { runTurn, type Approval, type TurnInput } from "./loop";
import { systemPrompt } from "./prompt";
import type { ChatEntry, ChatImage, Provider } from "./types";

export interface SessionHost {
  project(): Project | undefined;
  channel(project: Project): Parameters<typeof systemPrompt>[0]["channel"];
  /** Saves the conversation into the project (never an undo step). */
  save(projectId: string, change: (project: Project) => Project): void;
  executor: Executor;
  provider(): Provider | null;
  now?: () => number;
  /** For tests: the loop's waits. */
  sleep?: TurnInput["sleep"];
}

export interface SessionView {
  entries: readonly ChatEntry[];
  running: boolean;
  approval: Approval | null;
  /** Ids of the selected scenes of the panel's clip. */
  selected: readonly string[];
  images: readonly ChatImage[];
}

const TOOL_DEFINITIONS = TOOLS.map((t) => ({
  name: t.name,
  description: t.description,
  inputSchema: t.inputSchema,
}));

export class ChatSession {
  #host: SessionHost;
  #projectId: string;
  #clipId: string | undefined;
  #view: SessionView = { entries: [], running: false, approval: null, selected: [], images: [] };
  #listeners = new Set<() => void>();
  #abort: AbortController | null = null;
  #answer: ((ok: boolean) => void) | null = null;

  constructor(host: SessionHost, projectId: string, clipId?: string) {
    this.#host = host;
    this.#projectId = projectId;
    this.#clipId = clipId;
    const project = host.project();
    if (project) this.#view = { ...this.#view, entries: loadChat(project) };
  }

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  getView = (): SessionView => this.#view;

  #set(change: Partial<SessionView>): void {
    this.#view = { ...this.#view, ...change };
    for (const listener of [...this.#listeners]) listener();
  }

  #patchLast(change: Partial<ChatEntry>): void {
    const entries = [...this.#view.entries];
    const last = entries.at(-1);
    if (!last || last.role !== "assistant") return;
    entries[entries.length - 1] = { ...last, ...change };
    this.#set({ entries });
  }

  #save(): void {
    const entries = this.#view.entries;
    this.#host.save(this.#projectId, (project) => ({ ...project, proChat: storedChat(entries) }));
  }

  setClip(clipId: string | undefined): void {
    if (clipId === this.#clipId) return;
    this.#clipId = clipId;
    this.#set({ selected: [] });
  }

  toggleScene(sceneId: string): void {
    const selected = this.#view.selected.includes(sceneId)
      ? this.#view.selected.filter((id) => id !== sceneId)
      : [...this.#view.selected, sceneId];
    this.#set({ selected });
  }

  addImage(image: ChatImage): void {
    this.#set({ images: [...this.#view.images, image] });
  }

  removeImage(id: string): void {
    this.#set({ images: this.#view.images.filter((image) => image.id !== id) });
  }

  /** How many pictures were pasted into this panel (the next one is numbered after them). */
  pastedCount = 0;

  images = (): readonly ChatImage[] => this.#view.images;

  clear(): void {
    if (this.#view.running) return;
    this.#set({ entries: [] });
    this.#save();
  }

  stop(): void {
    this.#abort?.abort();
    this.#answer?.(false);
  }

  answerApproval(ok: boolean): void {
    this.#answer?.(ok);
  }

  /** The scene number (1-based) of a scene id of the panel's clip. */
  #sceneNumber = (id: string): number | undefined => {
    const clip = this.#host.project()?.clips.find((c) => c.id === this.#clipId);
    const index = (clip?.voiceover?.scenes ?? []).findIndex((s) => s.id === id);
    return index >= 0 ? index + 1 : undefined;
  };

  async send(typed: string): Promise<void> {
    const text = typed.trim();
    const provider = this.#host.provider();
    const project = this.#host.project();
    if (!text || this.#view.running || !provider || !project) return;
    const now = this.#host.now ?? Date.now;
    const numbers = this.#view.selected
      .map(this.#sceneNumber)
      .filter((n): n is number => n !== undefined)
      .sort((a, b) => a - b);
    const images = this.#view.images;
    const history = historyMessages(this.#view.entries);
    const user: ChatEntry = {
      id: entryId("user", now()),
      role: "user",
      text,
      at: now(),
      ...(numbers.length ? { selected: numbers } : {}),
      ...(images.length ? { images: [...images] } : {}),
    };
    const answer: ChatEntry = {
      id: entryId("assistant", now()),
      role: "assistant",
      text: "",
      at: now(),
      steps: [],
    };
    this.#abort = new AbortController();
    this.#set({ entries: [...this.#view.entries, user, answer], running: true, images: [] });
    this.#save();

    const outcome = await runTurn({
      provider,
      executor: this.#host.executor,
      system: systemPrompt({
        project,
        channel: this.#host.channel(project),
        ...(this.#clipId ? { clipId: this.#clipId } : {}),
        selected: this.#view.selected,
      }),
      messages: turnMessages(history, userMessage(text, numbers, images)),
      tools: TOOL_DEFINITIONS,
      signal: this.#abort.signal,
      onText: (shown) => this.#patchLast({ text: shown }),
      onSteps: (steps) => this.#patchLast({ steps: [...steps] }),
      approve: (approval) =>
        new Promise<boolean>((resolve) => {
          this.#answer = (ok) => {
            this.#answer = null;
            this.#set({ approval: null });
            resolve(ok);
          };
          this.#set({ approval });
        }),
      sceneNumber: this.#sceneNumber,
      ...(this.#host.sleep ? { sleep: this.#host.sleep } : {}),
      now,
    });
    this.#patchLast({
      text: outcome.text,
      steps: outcome.steps,
      ...(outcome.stopped ? { stopped: true } : {}),
      ...(outcome.error ? { error: outcome.error } : {}),
    });
    this.#abort = null;
    this.#set({ running: false, approval: null });
    this.#save();
  }

  /** Closing the panel ends its turn. */
  dispose(): void {
    this.stop();
    this.#listeners.clear();
  }
}
