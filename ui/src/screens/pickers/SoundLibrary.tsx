// The sound library: every sound the channel can use (built into the app, the standard pack, the
// channel's own and the sounds in the creator's folders), to search, hear, star and, in pick
// mode, choose; and the free sound search in a tab beside it.
import { useMemo, useState } from "react";
import { isInShell, openDialog } from "../../bridge";
import { thEdit } from "../../i18n/thEdit";
import type { ChannelAudio } from "../../lib/finish";
import { soundFromFile, type LibrarySound } from "../../lib/music/sources";
import {
  searchSounds,
  soundCatalogue,
  soundGroups,
  toggleFavourite,
  type SoundCategory,
  type SoundEntry,
  type SoundLibraryState,
} from "../../lib/sound";
import { Button, Pill, ToggleChip } from "../../ui";
import { FreeSoundSearch, type FreeSoundSearchProps } from "./FreeSoundSearch";
import { LicenceTag, PlayButton, RowError } from "./parts";
import { soundPlayer, useSoundPlayer, type SoundPlayer } from "./soundPlayer";
import {
  asChannelSound,
  librarySounds,
  soundLength,
  soundUrl,
  sourceLabel,
  useSoundLibrary,
  withSound,
} from "./soundSources";
import { PICKER_TEXTS } from "./texts";
import "./pickers.css";

const T = PICKER_TEXTS.library;
const CATEGORIES: readonly SoundCategory[] = [
  "transition",
  "ui",
  "notify",
  "impact",
  "funny",
  "other",
];
export const SOUND_EXTENSIONS = ["mp3", "wav", "m4a", "aac", "ogg", "flac"] as const;

let idCounter = 0;
const userSoundId = () => `sfxu-${Date.now().toString(36)}-${++idCounter}`;

export interface SoundLibraryProps {
  audio: ChannelAudio;
  onChange?: (change: Partial<ChannelAudio>) => void;
  onPick?: (key: string, entry: SoundEntry) => void;
  picked?: string;
  /** The library store's state; the page's shared store when absent. */
  library?: SoundLibraryState;
  deps?: {
    player?: SoundPlayer;
    pickFile?: () => Promise<string | null>;
    inShell?: () => boolean;
    free?: FreeSoundSearchProps["deps"];
  };
}

export function SoundLibrary(props: SoundLibraryProps) {
  const shared = useSoundLibrary();
  const library = props.library ?? shared;
  const deps = props.deps ?? {};
  const player = deps.player ?? soundPlayer();
  const playing = useSoundPlayer(player);
  const [tab, setTab] = useState<"library" | "free">("library");
  const [query, setQuery] = useState("");
  const [category, setCategory] = useState<SoundCategory | "all">("all");
  const [favouritesOnly, setFavouritesOnly] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const own = librarySounds(props.audio);
  const ownById = new Map(own.map((s) => [s.id, s]));
  const favourites = props.audio.sfxFavorites ?? [];
  const entries = useMemo(
    () =>
      soundCatalogue(own.map(asChannelSound), {
        bundled: library.bundled,
        scan: library.scan,
        settings: library.settings,
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [props.audio.sfxLibrary, library.bundled, library.scan, library.settings],
  );
  const found = searchSounds(entries, { query, category, favorites: favouritesOnly }, favourites);
  const groups = soundGroups(found, favourites, favouritesOnly || query.trim() !== "");

  const store = (sound: LibrarySound) => props.onChange?.({ sfxLibrary: withSound(own, sound) });

  const addFile = async () => {
    setNotice(null);
    setError(null);
    if (!(deps.inShell ?? isInShell)()) {
      setError(T.appOnly);
      return;
    }
    try {
      const path = deps.pickFile
        ? await deps.pickFile()
        : ((
            await openDialog({
              title: T.fileDialog,
              filters: [{ name: T.fileFilter, extensions: [...SOUND_EXTENSIONS] }],
            })
          )?.[0] ?? null);
      if (!path) return;
      const ext = path.split(".").pop()?.toLowerCase() ?? "";
      if (!(SOUND_EXTENSIONS as readonly string[]).includes(ext)) {
        setError(T.badExtension);
        return;
      }
      const sound = soundFromFile(userSoundId(), path);
      store(sound);
      setNotice(T.fileAdded(sound.name));
    } catch {
      setError(T.fileFailed);
    }
  };

  const remove = (entry: SoundEntry) =>
    props.onChange?.({
      sfxLibrary: own.filter((s) => s.id !== entry.key),
      sfxFavorites: favourites.filter((k) => k !== entry.key),
    });

  const switchTab = (next: "library" | "free") => {
    player.stop();
    setTab(next);
  };

  const row = (entry: SoundEntry) => {
    const stored = ownById.get(entry.key);
    const starred = favourites.includes(entry.key);
    const key = `lib:${entry.key}`;
    const meta = [soundLength(entry.durationSec), sourceLabel(entry, stored?.credit?.sourceLabel)]
      .filter(Boolean)
      .join(" · ");
    return (
      <li key={entry.key} className="pk-row">
        <PlayButton
          state={playing}
          playKey={key}
          name={entry.name}
          onPress={() => void player.toggle(key, () => soundUrl(entry.ref))}
        />
        <div className="pk-row__body">
          <div className="pk-row__title">{entry.name}</div>
          <div className="muted pk-row__meta">{meta}</div>
          {stored?.credit && (
            <LicenceTag
              label={stored.credit.licenseLabel}
              url={stored.credit.licenseUrl}
              shareAlike={stored.credit.shareAlike}
            />
          )}
          {entry.flags?.voice && <Pill title={T.flagTip}>{T.voiceTag}</Pill>}
          {entry.flags?.explicit && (
            <Pill tone="red" title={T.flagTip}>
              {T.explicitTag}
            </Pill>
          )}
          <RowError state={playing} playKey={key} />
        </div>
        <div className="pk-row__actions">
          <button
            type="button"
            className="pk-star"
            aria-pressed={starred}
            aria-label={starred ? T.unstar(entry.name) : T.star(entry.name)}
            onClick={() =>
              props.onChange?.({ sfxFavorites: toggleFavourite(favourites, entry.key) })
            }
          >
            {starred ? "★" : "☆"}
          </button>
          {stored && (
            <Button
              size="sm"
              variant="ghost"
              aria-label={T.remove(entry.name)}
              onClick={() => remove(entry)}
            >
              ×
            </Button>
          )}
          {props.onPick && (
            <Button
              size="sm"
              variant={props.picked === entry.key ? "primary" : "secondary"}
              aria-pressed={props.picked === entry.key}
              onClick={() => {
                player.stop();
                props.onPick!(entry.key, entry);
              }}
            >
              {props.picked === entry.key ? T.picked : T.pick}
            </Button>
          )}
        </div>
      </li>
    );
  };

  return (
    <div className="pk-library">
      <div className="pk-tabs" role="tablist">
        <ToggleChip
          role="tab"
          aria-selected={tab === "library"}
          pressed={tab === "library"}
          onClick={() => switchTab("library")}
        >
          {T.tabLibrary}
        </ToggleChip>
        <ToggleChip
          role="tab"
          aria-selected={tab === "free"}
          pressed={tab === "free"}
          onClick={() => switchTab("free")}
        >
          {T.tabFree}
        </ToggleChip>
      </div>
      {tab === "free" ? (
        <FreeSoundSearch
          library={own}
          deps={{ player, ...deps.free }}
          onAdd={(sound) => {
            store(sound);
            if (props.onPick) {
              const entry = soundCatalogue([asChannelSound(sound)], { bundled: [], scan: [] }).find(
                (e) => e.key === sound.id,
              );
              if (entry) props.onPick(entry.key, entry);
            }
          }}
        />
      ) : (
        <>
          <div className="pk-search__bar">
            <input
              type="search"
              className="field__input"
              aria-label={T.placeholder}
              placeholder={T.placeholder}
              value={query}
              onChange={(e) => setQuery(e.target.value)}
            />
            <Button size="sm" onClick={() => void addFile()}>
              {T.myFiles}
            </Button>
          </div>
          <div className="pk-chips">
            <ToggleChip pressed={favouritesOnly} onClick={() => setFavouritesOnly(!favouritesOnly)}>
              {T.favourites}
            </ToggleChip>
            {(["all", ...CATEGORIES] as const).map((c) => (
              <ToggleChip key={c} pressed={category === c} onClick={() => setCategory(c)}>
                {thEdit.sound.categories[c]}
              </ToggleChip>
            ))}
          </div>
          {notice && <p role="status">{notice}</p>}
          {error && (
            <p role="alert" className="form-error">
              {error}
            </p>
          )}
          {library.scanning && <p className="muted">{T.scanning}</p>}
          {found.length === 0 ? (
            <p className="muted">{favouritesOnly ? T.noFavourites : T.none}</p>
          ) : (
            groups.map((g) => (
              <section key={g.id} aria-label={g.label}>
                {groups.length > 1 && <h5>{T.group(g.label, g.entries.length)}</h5>}
                <ul className="pk-list">{g.entries.map(row)}</ul>
              </section>
            ))
          )}
          {library.settings.folders.length === 0 ? (
            <p className="muted pk-footer">{T.noFolders}</p>
          ) : library.folders.some((f) => !f.exists) ? (
            <p className="muted pk-footer">{T.missingFolder}</p>
          ) : null}
        </>
      )}
    </div>
  );
}
