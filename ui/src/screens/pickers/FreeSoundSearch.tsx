// The free sound search: short Creative Commons sounds to hear and keep in the channel's library
// with their credit.
import { useCallback, useEffect, useState } from "react";
import { musicAdd, type AddedTrack, type MusicResult, type MusicSearchPage } from "../../bridge";
import { errorText } from "../../bridge/errors";
import { openInSystemBrowser } from "../../bridge/opener";
import { licenceText } from "../../lib/aimedia/music";
import {
  previewUrl,
  searchSounds,
  soundFromSearch,
  type LibrarySound,
} from "../../lib/music/sources";
import { Button, ToggleChip } from "../../ui";
import { usePagedSearch, type SearchLength } from "./pagedSearch";
import { LicenceTag, PlayButton, RowError } from "./parts";
import { soundPlayer, useSoundPlayer, type SoundPlayer } from "./soundPlayer";
import { PICKER_TEXTS } from "./texts";
import "./pickers.css";

const T = PICKER_TEXTS.free;

/** The licence explanation said of a sound rather than a song. */
export function soundLicenceText(licence: string): string {
  return licenceText(licence).replace("ชื่อเพลง/ผู้แต่ง", "ชื่อเสียง/ผู้อัด").replace("ตัวเพลง", "ตัวเสียง");
}

let jobCounter = 0;
const addJobId = () => `sfx-${Date.now().toString(36)}-${++jobCounter}`;

export interface FreeSoundSearchProps {
  /** The channel's library: results kept there read as in the library. */
  library: readonly Pick<LibrarySound, "id">[];
  onAdd: (sound: LibrarySound) => void;
  deps?: {
    search?: (q: { query: string; length: SearchLength; page: number }) => Promise<MusicSearchPage>;
    preview?: (r: MusicResult) => Promise<string>;
    add?: (r: MusicResult, jobId: string) => Promise<AddedTrack>;
    player?: SoundPlayer;
  };
}

export function FreeSoundSearch(props: FreeSoundSearchProps) {
  const deps = props.deps ?? {};
  const player = deps.player ?? soundPlayer();
  const playing = useSoundPlayer(player);
  const searchFn = useCallback(
    (q: { query: string; length: SearchLength; page: number }) =>
      (deps.search ?? ((x) => searchSounds({ query: x.query, page: x.page })))(q),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );
  const paged = usePagedSearch(searchFn, T.emptyQuery);
  const { state } = paged;
  const [adding, setAdding] = useState<string | null>(null);
  const [rowErrors, setRowErrors] = useState<Record<string, string>>({});
  const [notice, setNotice] = useState<string | null>(null);

  useEffect(() => {
    paged.setQuery("whoosh");
    void paged.search("whoosh");
    return () => player.stop();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const kept = new Set(props.library.map((s) => s.id));

  const add = async (r: MusicResult) => {
    setAdding(r.id);
    setNotice(null);
    setRowErrors(({ [r.id]: _gone, ...rest }) => rest);
    try {
      const added = await (deps.add ?? musicAdd)({ ...r, kind: "sfx" }, addJobId());
      const sound = soundFromSearch(added);
      props.onAdd(sound);
      setNotice(
        T.added(sound.name) +
          (added.licenseChanged ? T.licenceNow(added.credit.licenseLabel) : "") +
          T.creditTail,
      );
    } catch (failure) {
      setRowErrors((e) => ({ ...e, [r.id]: errorText(failure) }));
    } finally {
      setAdding(null);
    }
  };

  const trimmed = state.query.trim();
  return (
    <div className="pk-search">
      <form
        className="pk-search__bar"
        onSubmit={(e) => {
          e.preventDefault();
          void paged.search(state.query);
        }}
      >
        <input
          type="search"
          className="field__input"
          aria-label={T.placeholder}
          placeholder={T.placeholder}
          value={state.query}
          onChange={(e) => paged.setQuery(e.target.value)}
        />
        <Button type="submit" size="sm">
          {PICKER_TEXTS.music.search}
        </Button>
      </form>
      <div className="pk-chips">
        {PICKER_TEXTS.quickSounds.map(([label, query]) => (
          <ToggleChip
            key={query}
            pressed={trimmed === query}
            onClick={() => {
              paged.setQuery(query);
              void paged.search(query);
            }}
          >
            {label}
          </ToggleChip>
        ))}
      </div>
      {state.error && (
        <p role="alert" className="form-error">
          {state.error.message}
          {state.error.hint ? ` · ${state.error.hint}` : ""}
        </p>
      )}
      {notice && <p role="status">{notice}</p>}
      {state.searching && state.page <= 1 ? (
        <p className="muted" role="status">
          {T.searching}
        </p>
      ) : !state.error && trimmed && state.results.length === 0 && !state.searching ? (
        <p className="muted">{T.none}</p>
      ) : null}
      <ul className="pk-list">
        {state.results.map((r) => {
          const inLibrary = kept.has(`openverse-${r.id}`);
          const key = `sound:${r.id}`;
          return (
            <li key={r.id} className="pk-row">
              <PlayButton
                state={playing}
                playKey={key}
                name={r.title}
                onPress={() => void player.toggle(key, () => (deps.preview ?? previewUrl)(r))}
              />
              <div className="pk-row__body">
                <div className="pk-row__title">{r.title}</div>
                <div className="muted pk-row__meta">
                  {[
                    r.creator,
                    r.durationSec ? PICKER_TEXTS.library.seconds(r.durationSec.toFixed(1)) : "",
                    r.sourceLabel || r.source,
                  ]
                    .filter((p) => p && p.trim())
                    .join(" · ")}
                </div>
                <div className="pk-row__licence">
                  <LicenceTag label={r.licenseLabel} url={r.licenseUrl} shareAlike={r.shareAlike} />{" "}
                  <span className="muted">{soundLicenceText(r.license)}</span>
                </div>
                <RowError state={playing} playKey={key} extra={rowErrors[r.id]} />
              </div>
              <div className="pk-row__actions">
                <Button
                  size="sm"
                  disabled={inLibrary || adding !== null}
                  onClick={() => void add(r)}
                >
                  {inLibrary ? T.inLibrary : adding === r.id ? T.adding : T.add}
                </Button>
                {r.landingUrl && (
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => void openInSystemBrowser(r.landingUrl)}
                  >
                    {T.page}
                  </Button>
                )}
              </div>
            </li>
          );
        })}
      </ul>
      {state.hasNext && (
        <Button size="sm" disabled={state.searching} onClick={() => void paged.more()}>
          {PICKER_TEXTS.music.more}
        </Button>
      )}
      <p className="muted pk-footer">
        <a
          href="https://openverse.org"
          onClick={(e) => {
            e.preventDefault();
            void openInSystemBrowser("https://openverse.org");
          }}
        >
          {T.footerLink}
        </a>{" "}
        {T.footer}
      </p>
    </div>
  );
}
