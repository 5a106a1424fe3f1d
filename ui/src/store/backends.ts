// The three places documents can live: the desktop store commands, the browser's local storage
// (a preview outside the app) and memory (when even local storage is unavailable).
import {
  errorText,
  isInShell,
  storeDeleteProject,
  storeListProjects,
  storeProjectDir,
  storeReadChannels,
  storeWriteChannels,
  storeWriteProject,
  type SaveReply,
} from "../bridge/start";
import type { BackendKind, DeleteReport, LoadError } from "./types";
import { isJsonRecord } from "../lib/json/record";

export type { SaveReply };

export interface StoredDocument {
  schemaVersion: number;
  data: unknown;
}

export interface StoredProject extends StoredDocument {
  id: string;
  dir?: string;
  savedAt: number;
}

/** Everything `load` finds, before migration. */
export interface LoadedDocuments {
  channels: StoredDocument | null;
  projects: StoredProject[];
  errors: LoadError[];
}

export interface StoreBackend {
  readonly kind: BackendKind;
  load(): Promise<LoadedDocuments>;
  saveChannels(schemaVersion: number, data: unknown): Promise<void>;
  saveProject(id: string, schemaVersion: number, data: unknown): Promise<SaveReply>;
  deleteProject(id: string): Promise<DeleteReport>;
  projectDir(id: string): Promise<string | null>;
}

// ---------------------------------------------------------------------------------------------
// Desktop store

export function shellBackend(): StoreBackend {
  return {
    kind: "shell",
    async load() {
      const [channels, listing] = await Promise.all([storeReadChannels(), storeListProjects()]);
      return { channels, projects: listing.projects, errors: listing.errors };
    },
    async saveChannels(schemaVersion, data) {
      await storeWriteChannels(schemaVersion, data);
    },
    saveProject: storeWriteProject,
    deleteProject: storeDeleteProject,
    projectDir: storeProjectDir,
  };
}

// ---------------------------------------------------------------------------------------------
// Key-value back ends (local storage and memory)

const CHANNELS_KEY = "zorvik.channels";
const PROJECT_PREFIX = "zorvik.project.";

interface KeyValue {
  get(key: string): string | null;
  set(key: string, value: string): void;
  remove(key: string): void;
  keys(): string[];
}

/** A stored value without a numeric `schemaVersion` and a `data` key is a bare version-0 document. */
function unwrap(value: unknown): { schemaVersion: number; savedAt: number; data: unknown } {
  if (isJsonRecord(value) && typeof value.schemaVersion === "number" && "data" in value) {
    const savedAt = typeof value.savedAt === "number" ? value.savedAt : 0;
    return { schemaVersion: value.schemaVersion, savedAt, data: value.data };
  }
  return { schemaVersion: 0, savedAt: 0, data: value };
}

function keyValueBackend(kind: "local" | "memory", kv: KeyValue): StoreBackend {
  return {
    kind,
    async load() {
      let channels: StoredDocument | null = null;
      try {
        const text = kv.get(CHANNELS_KEY);
        if (text !== null) {
          const { schemaVersion, data } = unwrap(JSON.parse(text));
          channels = { schemaVersion, data };
        }
      } catch (error) {
        throw new Error(errorText(error));
      }
      const projects: StoredProject[] = [];
      const errors: LoadError[] = [];
      for (const key of kv.keys()) {
        if (!key.startsWith(PROJECT_PREFIX)) continue;
        const id = key.slice(PROJECT_PREFIX.length);
        try {
          const text = kv.get(key);
          if (text === null) continue;
          projects.push({ id, ...unwrap(JSON.parse(text)) });
        } catch (error) {
          errors.push({ id, message: errorText(error) });
        }
      }
      projects.sort((a, b) => b.savedAt - a.savedAt || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
      return { channels, projects, errors };
    },
    async saveChannels(schemaVersion, data) {
      kv.set(CHANNELS_KEY, JSON.stringify({ schemaVersion, savedAt: Date.now(), data }));
    },
    async saveProject(id, schemaVersion, data) {
      const savedAt = Date.now();
      kv.set(PROJECT_PREFIX + id, JSON.stringify({ schemaVersion, savedAt, data }));
      return { savedAt };
    },
    async deleteProject(id) {
      const text = kv.get(PROJECT_PREFIX + id);
      kv.remove(PROJECT_PREFIX + id);
      return {
        deleted: text !== null,
        freedBytes: text === null ? 0 : text.length * 2,
        files: text === null ? 0 : 1,
        cancelledJobs: 0,
        sharedRemoved: [],
        sharedKept: 0,
        leftovers: [],
      };
    },
    async projectDir() {
      return null;
    },
  };
}

export function localBackend(storage: Storage = localStorage): StoreBackend {
  return keyValueBackend("local", {
    get: (key) => storage.getItem(key),
    set: (key, value) => storage.setItem(key, value),
    remove: (key) => storage.removeItem(key),
    keys: () => Array.from({ length: storage.length }, (_, i) => storage.key(i) ?? ""),
  });
}

/** Documents kept in a map for this page only; pass a map to share or inspect it. */
export function memoryBackend(map: Map<string, string> = new Map()): StoreBackend {
  return keyValueBackend("memory", {
    get: (key) => map.get(key) ?? null,
    set: (key, value) => void map.set(key, value),
    remove: (key) => void map.delete(key),
    keys: () => [...map.keys()],
  });
}

/** Local storage when a probe write and removal works, else undefined. */
export function usableLocalStorage(): Storage | undefined {
  try {
    const storage = globalThis.localStorage;
    if (!storage) return undefined;
    storage.setItem("zorvik.probe", "1");
    storage.removeItem("zorvik.probe");
    return storage;
  } catch {
    return undefined;
  }
}

/** Inside the app the desktop store; otherwise local storage when it works; otherwise memory. */
export function chooseBackend(): StoreBackend {
  if (isInShell()) return shellBackend();
  const storage = usableLocalStorage();
  return storage ? localBackend(storage) : memoryBackend();
}
