// The settings block for the creator's own sound folders: which folders are read, what the last
// scan found in each, and a list to correct a sound's category and its voice or explicit marks
// where the file name guessed wrong.
import { useState } from "react";
import { isInShell, openDialog, type SoundOverride } from "../../bridge";
import { thEdit } from "../../i18n/thEdit";
import {
  classifySoundName,
  normalizeSoundPath,
  type SoundCategory,
  type SoundLibrary as LibraryStore,
} from "../../lib/sound";
import { Button } from "../../ui";
import { PlayButton } from "./parts";
import { soundPlayer, useSoundPlayer } from "./soundPlayer";
import { sharedSoundLibrary, soundUrl, useSoundLibrary } from "./soundSources";
import { PICKER_TEXTS } from "./texts";
import "./pickers.css";

const T = PICKER_TEXTS.folders;
const CATEGORIES: readonly SoundCategory[] = [
  "transition",
  "ui",
  "notify",
  "impact",
  "funny",
  "other",
];
const VIDEO_EXTENSIONS = ["mp4", "mov", "m4v", "webm", "mkv"];
const LIST_LIMIT = 200;

/**
 * The override of a sound after a change: only the values that differ from what its file name
 * suggests are kept; nothing is left when every value matches the guess.
 */
export function nextOverride(
  name: string,
  current: SoundOverride | undefined,
  change: Partial<SoundOverride>,
): SoundOverride | undefined {
  const guess = classifySoundName(name);
  const merged = { ...current, ...change };
  const out: SoundOverride = {};
  if (merged.category !== undefined && merged.category !== guess.category)
    out.category = merged.category;
  if (merged.voice !== undefined && merged.voice !== guess.voice) out.voice = merged.voice;
  if (merged.explicit !== undefined && merged.explicit !== guess.explicit)
    out.explicit = merged.explicit;
  return Object.keys(out).length > 0 ? out : undefined;
}

export function LocalSoundFolders(props: {
  store?: LibraryStore;
  deps?: { pickFolder?: () => Promise<string | null>; inShell?: () => boolean };
}) {
  const store = props.store ?? sharedSoundLibrary();
  const state = useSoundLibrary(store);
  const deps = props.deps ?? {};
  const player = soundPlayer();
  const playing = useSoundPlayer(player);
  const [error, setError] = useState<string | null>(null);
  const [listOpen, setListOpen] = useState(false);
  const [filter, setFilter] = useState("");
  const { settings } = state;

  const save = async (next: typeof settings) => {
    setError(null);
    await store.saveSettings(next);
    if (store.state.error) setError(store.state.error || T.saveFailed);
  };

  const addFolder = async () => {
    setError(null);
    if (!(deps.inShell ?? isInShell)()) {
      setError(T.appOnly);
      return;
    }
    let folder: string | null;
    try {
      folder = deps.pickFolder
        ? await deps.pickFolder()
        : ((await openDialog({ title: T.dialog, directory: true }))?.[0] ?? null);
    } catch {
      setError(T.dialogFailed);
      return;
    }
    if (!folder) return;
    const norm = normalizeSoundPath(folder);
    if (settings.folders.some((f) => normalizeSoundPath(f) === norm)) {
      setError(T.already);
      return;
    }
    await save({ ...settings, folders: [...settings.folders, folder] });
  };

  const report = (path: string) =>
    state.folders.find((f) => normalizeSoundPath(f.path) === normalizeSoundPath(path));

  const setOverride = (path: string, name: string, change: Partial<SoundOverride>) => {
    const key = normalizeSoundPath(path);
    const next = nextOverride(name, settings.overrides[key], change);
    const { [key]: _old, ...rest } = settings.overrides;
    void save({ ...settings, overrides: next ? { ...rest, [key]: next } : rest });
  };

  const words = filter.trim().toLowerCase();
  const matching = state.scan.filter((s) => !words || s.name.toLowerCase().includes(words));
  const shown = matching.slice(0, LIST_LIMIT);

  return (
    <section className="pk-folders" aria-label={T.title}>
      <h3>{T.title}</h3>
      <Button size="sm" onClick={() => void addFolder()}>
        {T.add}
      </Button>{" "}
      {settings.folders.length > 0 && (
        <Button size="sm" disabled={state.scanning} onClick={() => void store.rescan()}>
          {T.rescan}
        </Button>
      )}
      {error && (
        <p role="alert" className="form-error">
          {error}
        </p>
      )}
      {settings.folders.length === 0 ? (
        <p className="muted">{T.none}</p>
      ) : (
        <ul className="pk-list">
          {settings.folders.map((folder) => {
            const found = report(folder);
            return (
              <li key={folder} className="pk-row">
                <div className="pk-row__body">
                  <div className="pk-row__title">{folder}</div>
                  <div className="muted">
                    {state.scanning
                      ? T.reading
                      : !found
                        ? T.notScanned
                        : !found.exists
                          ? T.missing
                          : T.count(found.count) + (found.truncated ? T.truncated : "")}
                  </div>
                </div>
                <Button
                  size="sm"
                  variant="ghost"
                  aria-label={T.remove(folder)}
                  onClick={() =>
                    void save({
                      ...settings,
                      folders: settings.folders.filter((f) => f !== folder),
                    })
                  }
                >
                  ×
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      {state.skipped > 0 && <p className="muted">{T.skipped(state.skipped)}</p>}
      {state.bundled.length > 0 && <p className="muted">{T.bundled(state.bundled.length)}</p>}
      {state.scan.length > 0 && (
        <Button size="sm" variant="ghost" onClick={() => setListOpen(!listOpen)}>
          {listOpen ? T.hide : T.review(state.scan.length)}
        </Button>
      )}
      {listOpen && (
        <div>
          <input
            type="search"
            className="field__input"
            aria-label={T.filter}
            placeholder={T.filter}
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
          />
          {matching.length > LIST_LIMIT && <p className="muted">{T.shownOf(matching.length)}</p>}
          <ul className="pk-list">
            {shown.map((s) => {
              const key = normalizeSoundPath(s.path);
              const override = settings.overrides[key];
              const cls = classifySoundName(s.name, override);
              const playKey = `local:${key}`;
              const ext = s.ext.replace(/^\./, "").toLowerCase();
              return (
                <li key={s.path} className="pk-row">
                  <PlayButton
                    state={playing}
                    playKey={playKey}
                    name={s.name}
                    onPress={() =>
                      void player.toggle(playKey, () => soundUrl({ kind: "file", path: s.path }))
                    }
                  />
                  <div className="pk-row__body">
                    <div className="pk-row__title" title={s.path}>
                      {s.name}
                    </div>
                    <div className="muted">
                      {[
                        s.durationSec ? PICKER_TEXTS.library.seconds(s.durationSec.toFixed(1)) : "",
                        VIDEO_EXTENSIONS.includes(ext) ? T.videoSound : ext,
                      ]
                        .filter(Boolean)
                        .join(" · ")}
                      {override ? T.edited : ""}
                    </div>
                  </div>
                  <select
                    className="field__input"
                    aria-label={T.category(s.name)}
                    value={cls.category}
                    onChange={(e) => setOverride(s.path, s.name, { category: e.target.value })}
                  >
                    {CATEGORIES.map((c) => (
                      <option key={c} value={c}>
                        {thEdit.sound.categories[c]}
                      </option>
                    ))}
                  </select>
                  <label className="switch">
                    <input
                      type="checkbox"
                      checked={cls.voice}
                      onChange={(e) => setOverride(s.path, s.name, { voice: e.target.checked })}
                    />{" "}
                    {T.voice}
                  </label>
                  <label className="switch">
                    <input
                      type="checkbox"
                      checked={cls.explicit}
                      onChange={(e) => setOverride(s.path, s.name, { explicit: e.target.checked })}
                    />{" "}
                    {T.explicit}
                  </label>
                </li>
              );
            })}
          </ul>
        </div>
      )}
    </section>
  );
}
