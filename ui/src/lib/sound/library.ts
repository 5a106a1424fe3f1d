// The sound library store: the standard pack, the local folder settings and their scan, loaded
// once on first use and told to listeners on every change.

import {
  isInShell,
  sfxBundledList,
  sfxLocalGet,
  sfxLocalScan,
  sfxLocalSet,
  type BundledSound,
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
  error?: string;
}

const EMPTY: LocalSoundSettings = { folders: [], overrides: {}, aiVoice: false };

export function createSoundLibrary(
  deps = { sfxBundledList, sfxLocalGet, sfxLocalScan, sfxLocalSet, isInShell },
) {
  let state: SoundLibraryState = {
    settings: EMPTY,
    scan: [],
    bundled: [],
    loaded: false,
    scanning: false,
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
      set({ scan: await deps.sfxLocalScan(), scanning: false });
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
