// The sound library store: the standard pack, the local folder settings and their scan, loaded
// once on first use and told to listeners on every change.

import {
  isInShell,
  sfxBundledList,
  sfxLocalGet,
  sfxLocalScan,
  sfxLocalSet,
  sfxLocalScanReport,
  type BundledSound,
  type LocalScanFolder,
  type LocalScanReport,
  type LocalSound,
  type LocalSoundSettings,
} from "../../bridge";
import { thEdit } from "../../i18n/thEdit";

export interface SoundLibraryState {
  settings: LocalSoundSettings;
  scan: LocalSound[];
  bundled: BundledSound[];
  loaded: boolean;
  scanning: boolean;
  /** What the last scan found of each folder (whether it exists, how many sounds). */
  folders: LocalScanFolder[];
  /** Files the last scan could not read as sounds. */
  skipped: number;
  /** Whether a scan has run this session. */
  scanned: boolean;
  error?: string;
}

const EMPTY: LocalSoundSettings = { folders: [], overrides: {}, aiVoice: false };

export function createSoundLibrary(
  deps: {
    sfxBundledList: typeof sfxBundledList;
    sfxLocalGet: typeof sfxLocalGet;
    sfxLocalScan: typeof sfxLocalScan;
    sfxLocalSet: typeof sfxLocalSet;
    isInShell: typeof isInShell;
    /** The scan with its folder report; the plain scan when absent. */
    scanReport?: () => Promise<LocalScanReport>;
  } = {
    sfxBundledList,
    sfxLocalGet,
    sfxLocalScan,
    sfxLocalSet,
    isInShell,
    scanReport: sfxLocalScanReport,
  },
) {
  let state: SoundLibraryState = {
    settings: EMPTY,
    scan: [],
    bundled: [],
    loaded: false,
    scanning: false,
    folders: [],
    skipped: 0,
    scanned: false,
  };
  const listeners = new Set<(s: SoundLibraryState) => void>();
  let loading: Promise<void> | undefined;
  const set = (patch: Partial<SoundLibraryState>) => {
    state = { ...state, ...patch };
    for (const l of listeners) l(state);
  };
  const failed = (error: unknown) => {
    const message =
      typeof (error as { message?: unknown })?.message === "string"
        ? (error as { message: string }).message
        : "";
    set({ error: message || thEdit.sound.libraryFailed });
  };
  const rescan = async () => {
    set({ scanning: true });
    try {
      if (deps.scanReport) {
        const report = await deps.scanReport();
        set({
          scan: report.items,
          folders: report.folders,
          skipped: report.skipped,
          scanned: true,
          scanning: false,
        });
      } else {
        set({ scan: await deps.sfxLocalScan(), scanned: true, scanning: false });
      }
    } catch (error) {
      set({ scanning: false });
      failed(error);
    }
  };
  return {
    get state() {
      return state;
    },
    subscribe(listener: (s: SoundLibraryState) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    load(): Promise<void> {
      loading ??= (async () => {
        if (!deps.isInShell()) {
          set({ loaded: true });
          return;
        }
        try {
          const [settings, bundled] = await Promise.all([
            deps.sfxLocalGet(),
            deps.sfxBundledList().catch(() => []),
          ]);
          set({ settings, bundled, loaded: true });
          if (settings.folders.length) await rescan();
        } catch (error) {
          set({ loaded: true });
          failed(error);
        }
      })();
      return loading;
    },
    rescan,
    async saveSettings(settings: LocalSoundSettings): Promise<void> {
      const before = state.settings.folders.join("\n");
      try {
        const stored = await deps.sfxLocalSet(settings);
        set({ settings: stored, error: undefined });
        if (stored.folders.join("\n") !== before) await rescan();
      } catch (error) {
        failed(error);
      }
    },
  };
}

export type SoundLibrary = ReturnType<typeof createSoundLibrary>;
