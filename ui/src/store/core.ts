// The project store: the page's one source of truth for channels and projects. It loads and
// migrates the documents, seeds first-run content, applies every edit at once, saves in the
// background, deletes projects from storage and keeps a per-project undo history.
import { errorText, isInShell } from "../bridge/start";
import { th } from "../i18n/th";
import { newChannel, removeChannel, renameChannel } from "../lib/project/channels";
import { isEmptyDraft, settleDraft } from "../lib/project/drafts";
import { makeId } from "../lib/project/ids";
import { newProject } from "../lib/project/newProject";
import { SAMPLE_CHANNEL_ID, sampleGaps } from "../lib/project/sampleIds";
import {
  SCHEMA_VERSION,
  START_MODES,
  type Channel,
  type Project,
  type StartMode,
} from "../lib/project/types";
import { AUTOSAVE_MS, Autosaver, type DeletionOutcome, type Snapshot } from "./autosave";
import { chooseBackend, usableLocalStorage, type StoreBackend } from "./backends";
import { EMPTY_HISTORY, record, redoStep, undoStep, type Recording } from "./history";
import { currentFocusSeq, markUndoRedoEvent, recordingEvent, watchFocus } from "./keys";
import { noteLastEdit } from "./lastEdit";
import { migrateChannelList, migrateProject } from "./migrate";
import { emptyTrash, openKeptFolder, trashInfo } from "./trash";
import type {
  DeleteChannelOption,
  DeleteNotice,
  LoadError,
  PersistStatus,
  ProjectChange,
  ProjectWithChannel,
  ScopeOptions,
  StoreOperations,
  StoreState,
  StoreView,
  TrackFn,
  TrashInfo,
  UndoScope,
  UnsavedDocument,
  UpdateOptions,
} from "./types";

export const SAMPLE_SEEDED_KEY = "zorvik.sampleSeeded";

// The sample's content, loaded only when the store seeds it or fills in what it lacks.
const sampleContent = () => import("../lib/project/sample");
const NOT_READY = th.store.notReady;

/** Start modes as the usage events name them. */
const ANALYTICS_MODES: ReadonlySet<string> = new Set(START_MODES);

export interface ProjectStoreOptions {
  backend?: StoreBackend;
  autosaveMs?: number;
  track?: TrackFn;
  /** Whether the page runs inside the desktop app (decides the first-run seed). */
  inShell?: boolean;
  /** Where the once-only sample flag lives; null for none. Default: local storage when usable. */
  storage?: Storage | null;
  now?: () => number;
}

interface OpenScope {
  key: string;
  label: string;
  toast: boolean;
  from: Project;
  eventKey?: string;
}

export class ProjectStore {
  readonly backend: StoreBackend;
  readonly operations: StoreOperations;
  #autosaveMs: number;
  #track?: TrackFn;
  #inShell: boolean;
  #storage: Storage | null;
  #now: () => number;

  #view: StoreView;
  #listeners = new Set<() => void>();
  #saver: Autosaver | undefined;
  #loading: Promise<void> | undefined;
  #attached = false;
  #dirs = new Map<string, string>();
  #scopes = new Map<string, OpenScope[]>();
  #eventKeys = new WeakMap<Event, string>();
  #keySeq = 0;
  #toastSeq = 0;
  #deleteSeq = 0;

  constructor(options: ProjectStoreOptions = {}) {
    this.backend = options.backend ?? chooseBackend();
    this.#autosaveMs = options.autosaveMs ?? AUTOSAVE_MS;
    this.#track = options.track;
    this.#inShell = options.inShell ?? isInShell();
    this.#storage =
      options.storage === undefined ? (usableLocalStorage() ?? null) : options.storage;
    this.#now = options.now ?? Date.now;
    this.#view = {
      state: { channels: [], projects: [], activeChannelId: "", history: {}, undoToast: null },
      persist: { backend: this.backend.kind, status: "loading", loadErrors: [], readOnly: false },
      deleteNotice: null,
    };
    this.operations = {
      setActiveChannel: (id) => this.setActiveChannel(id),
      addChannel: (input) => this.addChannel(input),
      updateChannel: (id, change) => this.updateChannel(id, change),
      renameChannel: (id, name) => this.renameChannel(id, name),
      deleteChannel: (id, option) => this.deleteChannel(id, option),
      updateProject: (id, change, options) => this.updateProject(id, change, options),
      openScope: (id, label, options) => this.openScope(id, label, options),
      undo: (id) => this.undo(id),
      redo: (id) => this.redo(id),
      dismissUndoToast: () => this.dismissUndoToast(),
      createProject: (channelId, mode, title) => this.createProject(channelId, mode, title),
      deleteProject: (id) => this.deleteProject(id),
      discardIfEmpty: (id) => this.discardIfEmpty(id),
      dismissDeleteNotice: () => this.dismissDeleteNotice(),
      projectDir: (id) => this.projectDir(id),
      flush: () => this.flush(),
      trashInfo: () => this.trashInfo(),
      emptyTrash: () => this.emptyTrash(),
      openKeptFolder: (path) => this.openKeptFolder(path),
      channelById: (id) => this.channelById(id),
      projectWithChannel: (id) => this.projectWithChannel(id),
      requireProject: (id) => this.requireProject(id),
    };
  }

  // -------------------------------------------------------------------------------------------
  // Subscription

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  getView = (): StoreView => this.#view;

  get state(): StoreState {
    return this.#view.state;
  }

  get persist(): PersistStatus {
    return this.#view.persist;
  }

  setTrack(track: TrackFn | undefined): void {
    this.#track = track;
  }

  #publish(patch: Partial<StoreView>): void {
    this.#view = { ...this.#view, ...patch };
    for (const listener of [...this.#listeners]) listener();
  }

  #setPersist(patch: Partial<PersistStatus>): void {
    const persist = { ...this.#view.persist, ...patch };
    if (patch.error === undefined && "error" in patch) delete persist.error;
    if (patch.unsaved === undefined && "unsaved" in patch) delete persist.unsaved;
    this.#publish({ persist });
  }

  /** Publishes a new state and queues a save when the documents changed. */
  #setState(state: StoreState): void {
    const before = this.#view.state;
    this.#publish({ state });
    const documentsChanged =
      state.channels !== before.channels ||
      state.projects !== before.projects ||
      state.activeChannelId !== before.activeChannelId;
    if (documentsChanged && this.#saver && !this.#view.persist.readOnly) {
      this.#saver.schedule(this.#snapshot(state));
    }
  }

  #snapshot(state: StoreState): Snapshot {
    return {
      channels: state.channels,
      projects: state.projects,
      activeChannelId: state.activeChannelId,
    };
  }

  #writable(): boolean {
    return this.#saver !== undefined && !this.#view.persist.readOnly;
  }

  // -------------------------------------------------------------------------------------------
  // Lifecycle

  /** Loads once and saves on page unload; safe to call again after `stop`. */
  start(): Promise<void> {
    this.#loading ??= this.load();
    if (!this.#attached && typeof window !== "undefined") {
      this.#attached = true;
      watchFocus();
      window.addEventListener("beforeunload", this.#onUnload);
      window.addEventListener("pagehide", this.#onUnload);
    }
    return this.#loading;
  }

  /** Writes what is pending and stops listening for page unload. */
  stop(): Promise<void> {
    if (this.#attached && typeof window !== "undefined") {
      window.removeEventListener("beforeunload", this.#onUnload);
      window.removeEventListener("pagehide", this.#onUnload);
      this.#attached = false;
    }
    // Flushing also clears the pending timer; the saver stays usable for a remount.
    return this.flush();
  }

  #onUnload = (): void => {
    void this.flush();
  };

  async load(): Promise<void> {
    try {
      // The clip records' door loads beside the documents: the first screen does without it.
      const [docs, door] = await Promise.all([
        this.backend.load(),
        import("../lib/project/readRecords"),
      ]);
      noteLastEdit(Math.max(0, ...docs.projects.map((entry) => entry.savedAt ?? 0)));

      const loadErrors: LoadError[] = [...docs.errors];
      const loaded: Project[] = [];
      for (const entry of docs.projects) {
        try {
          loaded.push(door.readProjectRecords(migrateProject(entry.schemaVersion, entry.data)));
          if (entry.dir) this.#dirs.set(entry.id, entry.dir);
        } catch (error) {
          loadErrors.push({ id: entry.id, message: errorText(error) });
        }
      }

      let channels: Channel[];
      let activeChannelId: string;
      let projects: Project[];
      let baseline: Snapshot;
      if (docs.channels === null) {
        const seed = this.#inShell
          ? await sampleContent().then((sample) => ({
              channels: [sample.sampleChannel()],
              activeChannelId: SAMPLE_CHANNEL_ID,
              projects: [sample.sampleProject(SAMPLE_CHANNEL_ID)],
            }))
          : await import("../lib/project/demo").then((demo) => demo.demoState());
        channels = seed.channels;
        activeChannelId = seed.activeChannelId;
        projects = loaded.length > 0 ? loaded : seed.projects;
        baseline = await this.#saveSeed(
          channels,
          activeChannelId,
          loaded,
          loaded.length > 0 ? [] : seed.projects,
        );
      } else {
        const list = migrateChannelList(docs.channels.schemaVersion, docs.channels.data);
        channels = list.channels;
        activeChannelId = list.activeChannelId;
        projects = loaded;
        baseline = { channels, activeChannelId, projects: loaded };
      }

      if (projects.some((project) => sampleGaps(project) !== null)) {
        const { refillSampleProject } = await sampleContent();
        projects = projects.map(refillSampleProject);
      }
      if (this.#inShell && loadErrors.length === 0 && this.#sampleDue(projects)) {
        const channel = channels.find((c) => c.id === activeChannelId) ?? channels[0];
        if (channel) projects = [(await sampleContent()).sampleProject(channel.id)];
      }
      projects = projects.filter((project) => !isEmptyDraft(project));

      const state: StoreState = { ...this.#view.state, channels, projects, activeChannelId };
      this.#saver = new Autosaver(this.backend, this.#autosaveMs, this.#saverHooks(), baseline);
      this.#publish({ state, persist: { ...this.#view.persist, status: "idle", loadErrors } });
      const snapshot = this.#snapshot(state);
      const pending =
        snapshot.channels !== baseline.channels ||
        snapshot.activeChannelId !== baseline.activeChannelId ||
        snapshot.projects.length !== baseline.projects.length ||
        snapshot.projects.some((project, i) => project !== baseline.projects[i]);
      if (pending) this.#saver.schedule(snapshot);
    } catch (error) {
      this.#setPersist({ status: "error", error: errorText(error), readOnly: true });
    }
  }

  /** First run: write the seed; whatever fails stays out of the baseline for autosave to retry. */
  async #saveSeed(
    channels: Channel[],
    activeChannelId: string,
    loaded: Project[],
    seedProjects: Project[],
  ): Promise<Snapshot> {
    const baseline: Snapshot = { channels: [], activeChannelId: "", projects: [...loaded] };
    try {
      await this.backend.saveChannels(SCHEMA_VERSION, { channels, activeChannelId });
      baseline.channels = channels;
      baseline.activeChannelId = activeChannelId;
    } catch {
      // Left for the saver.
    }
    for (const project of seedProjects) {
      try {
        const reply = await this.backend.saveProject(project.id, SCHEMA_VERSION, project);
        this.#projectSaved(project.id, reply);
        baseline.projects.push(project);
      } catch {
        // Left for the saver.
      }
    }
    return baseline;
  }

  /**
   * Once per installation the desktop app adds the sample project to an empty list: true when
   * that time is now (the flag is set on the first look, whether the list is empty or not).
   */
  #sampleDue(projects: Project[]): boolean {
    const storage = this.#storage;
    if (!storage) return false;
    try {
      if (storage.getItem(SAMPLE_SEEDED_KEY) !== null) return false;
      storage.setItem(SAMPLE_SEEDED_KEY, "1");
    } catch {
      return false;
    }
    return projects.length === 0;
  }

  #saverHooks() {
    return {
      status: (
        status: "pending" | "saving" | "saved" | "error",
        error?: string,
        unsaved?: UnsavedDocument[],
      ) => {
        if (status === "error") this.#setPersist({ status, error, unsaved });
        else this.#setPersist({ status, error: undefined, unsaved: undefined });
      },
      projectSaved: (id: string, reply: { savedAt?: number; dir?: string }) =>
        this.#projectSaved(id, reply),
    };
  }

  #projectSaved(id: string, reply: { savedAt?: number; dir?: string }): void {
    noteLastEdit(reply.savedAt ?? this.#now());
    if (reply.dir) this.#dirs.set(id, reply.dir);
  }

  flush(): Promise<void> {
    return this.#saver && !this.#view.persist.readOnly ? this.#saver.flush() : Promise.resolve();
  }

  // -------------------------------------------------------------------------------------------
  // Channels

  channelById(id: string): Channel | undefined {
    return this.#view.state.channels.find((channel) => channel.id === id);
  }

  setActiveChannel(id: string): void {
    const state = this.#view.state;
    if (!this.#writable() || state.activeChannelId === id || !this.channelById(id)) return;
    this.#setState({ ...state, activeChannelId: id });
  }

  addChannel(input: { name: string; color?: [string, string] }): string {
    if (!this.#writable()) throw new Error(this.#view.persist.error ?? NOT_READY);
    const state = this.#view.state;
    const channel = newChannel(state, input, makeId("ch"));
    this.#setState({
      ...state,
      channels: [...state.channels, channel],
      activeChannelId: channel.id,
    });
    return channel.id;
  }

  updateChannel(id: string, change: (channel: Channel) => Channel): void {
    const state = this.#view.state;
    const index = state.channels.findIndex((channel) => channel.id === id);
    if (!this.#writable() || index < 0) return;
    const next = change(state.channels[index]);
    if (next === state.channels[index]) return;
    const channels = state.channels.slice();
    channels[index] = next;
    this.#setState({ ...state, channels });
  }

  renameChannel(id: string, name: string): void {
    this.updateChannel(id, (channel) => renameChannel(channel, name));
  }

  deleteChannel(id: string, option?: DeleteChannelOption): boolean {
    if (!this.#writable()) return false;
    const state = this.#view.state;
    const removal = removeChannel(state, id, option);
    if (!removal) return false;
    const gone = new Set(removal.deletedProjects.map((project) => project.id));
    this.#setState({
      ...state,
      channels: removal.channels,
      projects: removal.projects,
      activeChannelId: removal.activeChannelId,
      ...this.#forget(state, gone),
    });
    if (gone.size > 0) void this.#deleteFromStorage([...gone], removal.label ?? "", false);
    return true;
  }

  // -------------------------------------------------------------------------------------------
  // Projects

  projectWithChannel(id: string): ProjectWithChannel | undefined {
    const project = this.#view.state.projects.find((p) => p.id === id);
    const channel = project && this.channelById(project.channelId);
    return project && channel ? { project, channel } : undefined;
  }

  requireProject(id: string): ProjectWithChannel {
    const found = this.projectWithChannel(id);
    if (!found) throw new Error("Project " + id + " not found");
    return found;
  }

  createProject(channelId: string, startMode: StartMode, title?: string): string {
    if (!this.#writable()) throw new Error(this.#view.persist.error ?? NOT_READY);
    const channel = this.channelById(channelId);
    if (!channel) throw new Error("Channel " + channelId + " not found");
    const project = newProject(channel, makeId("p"), startMode, title);
    const state = this.#view.state;
    this.#setState({ ...state, projects: [project, ...state.projects] });
    try {
      this.#track?.("project_create", {
        mode: ANALYTICS_MODES.has(startMode) ? startMode : "unknown",
      });
    } catch {
      // Usage events never get in the way of the user's work.
    }
    return project.id;
  }

  updateProject(id: string, change: ProjectChange, options: UpdateOptions = {}): void {
    this.#apply(id, change, this.#recordingFor(id, options));
  }

  /** Applies a change, drops a stale draft flag and records the step when asked to. */
  #apply(
    id: string,
    change: ProjectChange,
    rec: (Recording & { toast?: boolean }) | undefined,
  ): void {
    if (!this.#writable()) return;
    const state = this.#view.state;
    const index = state.projects.findIndex((project) => project.id === id);
    if (index < 0) return;
    const before = state.projects[index];
    const changed = change(before);
    const after = changed === before ? before : settleDraft(changed);

    let history = state.history;
    let undoToast = state.undoToast;
    if (rec) {
      const result = record(history[id] ?? EMPTY_HISTORY, before, after, rec, this.#now());
      if (result.history !== (history[id] ?? EMPTY_HISTORY))
        history = { ...history, [id]: result.history };
      if (result.added && rec.toast && rec.label) {
        undoToast = { seq: ++this.#toastSeq, projectId: id, label: rec.label };
      }
    }
    if (after === before && history === state.history && undoToast === state.undoToast) return;
    let projects = state.projects;
    if (after !== before) {
      projects = state.projects.slice();
      projects[index] = after;
    }
    this.#setState({ ...state, projects, history, undoToast });
  }

  #freshKey(): string {
    return `k${++this.#keySeq}`;
  }

  /** One key per user input event, so every change made while handling it is one step. */
  #eventKey(event: Event): string {
    let key = this.#eventKeys.get(event);
    if (!key) {
      key = this.#freshKey();
      this.#eventKeys.set(event, key);
    }
    return key;
  }

  #openScopeOf(projectId: string): OpenScope | undefined {
    const scopes = this.#scopes.get(projectId);
    return scopes?.[scopes.length - 1];
  }

  #recordingFor(id: string, options: UpdateOptions): (Recording & { toast?: boolean }) | undefined {
    if (options.history === false) return undefined;
    const fold = options.fold !== undefined ? [options.fold] : undefined;
    const scope = this.#openScopeOf(id);
    // Steps inside an open scope fold into its one step at commit, which shows the toast.
    if (scope) return { key: scope.key, label: scope.label, fold, drop: options.drop };
    const base = { label: options.label ?? "", toast: options.toast, fold, drop: options.drop };
    if (options.history === true) return { ...base, key: options.key ?? this.#freshKey() };
    const event = recordingEvent();
    // Outside user input a change is no step; only an explicit drop still clears folded steps.
    if (!event) return fold && options.drop ? { ...base, key: "", drop: true } : undefined;
    const typing =
      event.type === "input" && event.target
        ? { target: event.target, focusSeq: currentFocusSeq() }
        : undefined;
    return { ...base, key: options.key ?? this.#eventKey(event), typing };
  }

  openScope(projectId: string, label: string, options: ScopeOptions = {}): UndoScope {
    const project = this.#view.state.projects.find((p) => p.id === projectId);
    const event = recordingEvent();
    const scope: OpenScope = {
      key: this.#freshKey(),
      label,
      toast: options.toast !== false,
      from: project as Project,
      eventKey: event ? this.#eventKey(event) : undefined,
    };
    let open = project !== undefined;
    if (open) this.#scopes.set(projectId, [...(this.#scopes.get(projectId) ?? []), scope]);
    let committed = false;
    const close = () => {
      if (!open) return;
      open = false;
      const rest = (this.#scopes.get(projectId) ?? []).filter((s) => s !== scope);
      if (rest.length > 0) this.#scopes.set(projectId, rest);
      else this.#scopes.delete(projectId);
    };
    const fold = [scope.key, ...(scope.eventKey ? [scope.eventKey] : [])];
    const same: ProjectChange = (p) => p;
    return {
      commit: (change = same) => {
        if (!project) return;
        close();
        if (!committed) {
          committed = true;
          this.#apply(projectId, change, {
            key: scope.key,
            label,
            from: scope.from,
            fold,
            toast: scope.toast,
          });
        } else {
          this.#apply(projectId, change, { key: scope.key, label });
        }
      },
      cancel: (change = same) => {
        if (!project) return;
        close();
        this.#apply(projectId, change, { key: scope.key, label, fold, drop: true });
      },
    };
  }

  undo(projectId: string): void {
    this.#step(projectId, undoStep);
  }

  redo(projectId: string): void {
    this.#step(projectId, redoStep);
  }

  #step(projectId: string, step: typeof undoStep): void {
    markUndoRedoEvent();
    if (!this.#writable()) return;
    const state = this.#view.state;
    const index = state.projects.findIndex((project) => project.id === projectId);
    if (index < 0) return;
    const result = step(state.history[projectId] ?? EMPTY_HISTORY, state.projects[index]);
    if (!result) {
      this.dismissUndoToast();
      return;
    }
    const projects = state.projects.slice();
    projects[index] = result.project;
    this.#setState({
      ...state,
      projects,
      history: { ...state.history, [projectId]: result.history },
      undoToast: null,
    });
  }

  dismissUndoToast(): void {
    if (this.#view.state.undoToast)
      this.#publish({ state: { ...this.#view.state, undoToast: null } });
  }

  // -------------------------------------------------------------------------------------------
  // Deleting

  deleteProject(id: string): void {
    const project = this.#view.state.projects.find((p) => p.id === id);
    if (!project || !this.#writable()) return;
    this.#removeProjects([id]);
    void this.#deleteFromStorage([id], project.title, false);
  }

  discardIfEmpty(id: string): void {
    const project = this.#view.state.projects.find((p) => p.id === id);
    if (!project || !this.#writable() || !isEmptyDraft(project)) return;
    this.#removeProjects([id]);
    void this.#deleteFromStorage([id], project.title, true);
  }

  #forget(state: StoreState, ids: Set<string>): Pick<StoreState, "history" | "undoToast"> {
    if (ids.size === 0) return { history: state.history, undoToast: state.undoToast };
    const history = { ...state.history };
    for (const id of ids) {
      delete history[id];
      this.#scopes.delete(id);
    }
    const undoToast =
      state.undoToast && ids.has(state.undoToast.projectId) ? null : state.undoToast;
    return { history, undoToast };
  }

  #removeProjects(ids: string[]): void {
    const state = this.#view.state;
    const gone = new Set(ids);
    this.#setState({
      ...state,
      projects: state.projects.filter((project) => !gone.has(project.id)),
      ...this.#forget(state, gone),
    });
  }

  async #deleteFromStorage(ids: string[], label: string, silent: boolean): Promise<void> {
    const saver = this.#saver;
    if (!saver) return;
    const seq = ++this.#deleteSeq;
    if (!silent) this.#publish({ deleteNotice: { seq, status: "deleting", label } });
    const outcomes: DeletionOutcome[] = await Promise.all(ids.map((id) => saver.deleteProject(id)));
    for (const id of ids) this.#dirs.delete(id);
    if (silent || this.#view.deleteNotice?.seq !== seq) return;
    const errors: string[] = [];
    let count = 0;
    let freedBytes = 0;
    let leftovers = 0;
    for (const outcome of outcomes) {
      if ("error" in outcome) {
        errors.push(outcome.error);
        continue;
      }
      count += 1;
      freedBytes += outcome.report.freedBytes ?? 0;
      leftovers += outcome.report.leftovers?.length ?? 0;
    }
    const notice: DeleteNotice = {
      seq,
      status: errors.length > 0 ? "error" : "done",
      label,
      summary: { count, freedBytes, leftovers, errors },
    };
    this.#publish({ deleteNotice: notice });
  }

  dismissDeleteNotice(): void {
    if (this.#view.deleteNotice) this.#publish({ deleteNotice: null });
  }

  // -------------------------------------------------------------------------------------------
  // Storage

  async projectDir(id: string): Promise<string | null> {
    const known = this.#dirs.get(id);
    if (known) return known;
    const dir = await this.backend.projectDir(id);
    if (dir) this.#dirs.set(id, dir);
    return dir;
  }

  /** Projects that emptying the trash must leave alone: loaded ones and ones that failed to load. */
  #keepIds(): string[] {
    const ids = new Set(this.#view.state.projects.map((project) => project.id));
    for (const error of this.#view.persist.loadErrors) ids.add(error.id);
    return [...ids];
  }

  trashInfo(): Promise<TrashInfo | null> {
    return trashInfo(this.#keepIds());
  }

  emptyTrash(): Promise<TrashInfo> {
    return emptyTrash(this.#keepIds());
  }

  openKeptFolder(path: string): Promise<void> {
    return openKeptFolder(path, this.#keepIds());
  }
}
