// Shapes the store hands to the screens: the document state, the save status, the delete notice
// and the options of an undoable update.
import type { DeleteReport, LoadError, TrashInfo } from "../bridge";
import type { ChannelRemovalOption } from "../lib/project/channels";
import type { Channel, Project, StartMode } from "../lib/project/types";

/** Which storage the documents live in this session. */
export type BackendKind = "shell" | "local" | "memory";

export type SaveStatus = "loading" | "idle" | "saving" | "saved" | "pending" | "error";

export type { DeleteReport, LoadError, TrashInfo };

export interface PersistStatus {
  backend: BackendKind;
  status: SaveStatus;
  loadErrors: LoadError[];
  /** True when the documents could not be loaded: nothing is written this session. */
  readOnly: boolean;
  error?: string;
  /** After a failed save: what storage does not hold as the page shows it. */
  unsaved?: UnsavedDocument[];
}

/** A document a failed save left unwritten (or a deletion left undone). */
export type UnsavedDocument =
  | { kind: "channels" }
  | { kind: "project"; id: string; title: string }
  | { kind: "deletion"; id: string };

/** One undo step: the document before and after, and what merges into it. */
export interface HistoryEntry {
  before: Project;
  after: Project;
  label: string;
  key: string;
  typing?: { target: EventTarget; focusSeq: number };
  at: number;
}

export interface ProjectHistory {
  undo: HistoryEntry[];
  redo: HistoryEntry[];
}

export interface UndoToast {
  seq: number;
  projectId: string;
  label: string;
}

export interface StoreState {
  channels: Channel[];
  projects: Project[];
  activeChannelId: string;
  history: Record<string, ProjectHistory>;
  undoToast: UndoToast | null;
}

export interface DeleteSummary {
  count: number;
  freedBytes: number;
  leftovers: number;
  errors: string[];
}

export interface DeleteNotice {
  seq: number;
  status: "deleting" | "done" | "error";
  label: string;
  summary?: DeleteSummary;
}

export interface UpdateOptions {
  /** false: never an undo step; true: always a step of its own (unless a scope is open). */
  history?: boolean;
  /** Undo label shown in the toast and menus. */
  label?: string;
  /** Changes with the same key merge into one step. */
  key?: string;
  /** Ask for the undo toast when this change adds a step (needs a label). */
  toast?: boolean;
  /** Remove the trailing steps recorded under this key before recording. */
  fold?: string;
  /** With `fold`: only remove those steps, record nothing. */
  drop?: boolean;
}

export interface ScopeOptions {
  /** Scopes ask for the undo toast unless this is false. */
  toast?: boolean;
}

export type ProjectChange = (project: Project) => Project;

/** A labelled action spanning several asynchronous updates. */
export interface UndoScope {
  /** Applies the change and records it as (part of) the scope's one undo step. */
  commit(change?: ProjectChange): void;
  /** Applies the change and removes every step the scope recorded. */
  cancel(change?: ProjectChange): void;
}

/** What to do with a channel's projects when the channel is removed. */
export type DeleteChannelOption = ChannelRemovalOption;

/** Usage-event reporter handed in by the page (kept optional so the store needs no analytics). */
export type TrackFn = (name: string, params: Record<string, unknown>) => void;

export interface ProjectWithChannel {
  project: Project;
  channel: Channel;
}

/** What `useStore()` gives the screens: the current values and the operations. */
export interface StoreView {
  state: StoreState;
  persist: PersistStatus;
  deleteNotice: DeleteNotice | null;
}

export interface StoreOperations {
  setActiveChannel(id: string): void;
  /** Copies the active channel under a new name; the new channel becomes active. */
  addChannel(input: { name: string; color?: [string, string] }): string;
  updateChannel(id: string, change: (channel: Channel) => Channel): void;
  renameChannel(id: string, name: string): void;
  /** False when refused: the only channel, an unknown id, or projects without an option. */
  deleteChannel(id: string, option?: DeleteChannelOption): boolean;
  updateProject(id: string, change: ProjectChange, options?: UpdateOptions): void;
  openScope(projectId: string, label: string, options?: ScopeOptions): UndoScope;
  undo(projectId: string): void;
  redo(projectId: string): void;
  dismissUndoToast(): void;
  /** Builds the project, puts it first and answers its id. */
  createProject(channelId: string, startMode: StartMode, title?: string): string;
  deleteProject(id: string): void;
  /** Silently deletes the project when it is still an untouched new project. */
  discardIfEmpty(id: string): void;
  dismissDeleteNotice(): void;
  /** The project folder (created when missing); null outside the desktop app. */
  projectDir(id: string): Promise<string | null>;
  /** Writes everything pending now; resolves when done (failures show in `persist`). */
  flush(): Promise<void>;
  /** What emptying the trash would free; null outside the desktop app. */
  trashInfo(): Promise<TrashInfo | null>;
  emptyTrash(): Promise<TrashInfo>;
  /** Shows a folder the trash keeps (a `kept` entry's path) in the file manager. */
  openKeptFolder(path: string): Promise<void>;
  channelById(id: string): Channel | undefined;
  projectWithChannel(id: string): ProjectWithChannel | undefined;
  /** Like `projectWithChannel`, failing with "Project <id> not found". */
  requireProject(id: string): ProjectWithChannel;
}

export type StoreApi = StoreView & StoreOperations;
