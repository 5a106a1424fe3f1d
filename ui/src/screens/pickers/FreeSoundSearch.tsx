// The free sound search: short Creative Commons sounds to hear and keep in the channel's library
// with their credit.
import { useCallback, useEffect } from "react";
import {
  musicAdd,
  type AddedTrack,
  type MusicResult,
  type MusicSearchPage,
} from "../../bridge/music";
import { licenceText } from "../../lib/aimedia/music";
import {
  previewUrl,
  searchSounds,
  soundFromSearch,
  type LibrarySound,
} from "../../lib/music/sources";
import { Button, ToggleChip } from "../../ui";
import { usePagedSearch, type SearchLength } from "./pagedSearch";
import {
  CatalogueFooter,
  ResultLicence,
  ResultPage,
  SearchStatus,
  useResultAdd,
} from "./openResults";
import { PlayButton, RowError } from "./parts";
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
    preview?: (r: MusicResult, signal?: AbortSignal) => Promise<string>;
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
  useEffect(() => {
    paged.setQuery("whoosh");
    void paged.search("whoosh");
    return () => player.stop();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const kept = new Set(props.library.map((s) => s.id));

  const { adding, rowErrors, notice, add } = useResultAdd(async (r) => {
    const added = await (deps.add ?? musicAdd)({ ...r, kind: "sfx" }, addJobId());
    const sound = soundFromSearch(added);
    props.onAdd(sound);
    return (
      T.added(sound.name) +
      (added.licenseChanged ? T.licenceNow(added.credit.licenseLabel) : "") +
      T.creditTail
    );
  });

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
      <SearchStatus
        error={state.error}
        notice={notice}
        searching={state.searching}
        page={state.page}
        query={trimmed}
        found={state.results.length}
        texts={T}
      />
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
                onPress={() =>
                  void player.toggle(key, (signal) => (deps.preview ?? previewUrl)(r, signal))
                }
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
                <ResultLicence r={r} text={soundLicenceText(r.license)} />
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
                <ResultPage r={r} label={T.page} />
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
      <CatalogueFooter link={T.footerLink} text={T.footer} />
    </div>
  );
}
