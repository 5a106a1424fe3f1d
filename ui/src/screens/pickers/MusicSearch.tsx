// The free-music search: Creative Commons songs from the stock catalogue, each to hear, to add to
// the channel's music with its licence, or (pick mode) to choose for a clip.
import { useCallback, useEffect, useRef } from "react";
import {
  musicAdd,
  musicSearch,
  type AddedTrack,
  type MusicResult,
  type MusicSearchPage,
} from "../../bridge/music";
import { thAi } from "../../i18n/thAi";
import { licenceText, MUSIC_MOODS, trackLength } from "../../lib/aimedia/music";
import type { ChannelTrack } from "../../lib/finish";
import { previewUrl } from "../../lib/music/sources";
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

const T = PICKER_TEXTS.music;
const LENGTHS: readonly SearchLength[] = ["any", "short", "medium"];

let jobCounter = 0;
const addJobId = () => `music-${Date.now().toString(36)}-${++jobCounter}`;

/** The search result a channel track was downloaded from, if any. */
export function trackResultId(track: ChannelTrack): string | undefined {
  const credit = track.credit as { id?: unknown } | undefined;
  return typeof credit?.id === "string" && credit.id ? credit.id : undefined;
}

/** "<creator> · <m:ss> · <source> · ไม่มีเสียงร้อง | มีเสียงร้อง", empty parts dropped. */
export function musicMeta(r: MusicResult): string {
  return [
    r.creator,
    r.durationSec ? trackLength(r.durationSec) : "",
    r.sourceLabel || r.source,
    r.instrumental === true ? T.noVocals : r.instrumental === false ? T.vocals : "",
  ]
    .filter((part) => part && part.trim())
    .join(" · ");
}

export interface MusicSearchProps {
  initialQuery?: string;
  /** The channel's tracks: results already among them read as added. */
  tracks: readonly ChannelTrack[];
  onAdd?: (added: AddedTrack, result: MusicResult) => void;
  onPick?: (result: MusicResult) => void;
  pickedId?: string;
  addLabel?: string;
  addedNotice?: (title: string) => string;
  /** Stand-ins of the music client, for tests. */
  deps?: {
    search?: (q: { query: string; length: SearchLength; page: number }) => Promise<MusicSearchPage>;
    preview?: (r: MusicResult, signal?: AbortSignal) => Promise<string>;
    add?: (r: MusicResult, jobId: string) => Promise<AddedTrack>;
    player?: SoundPlayer;
  };
}

export function MusicSearch(props: MusicSearchProps) {
  const deps = props.deps ?? {};
  const player = deps.player ?? soundPlayer();
  const playing = useSoundPlayer(player);
  const searchFn = useCallback(
    (q: { query: string; length: SearchLength; page: number }) =>
      (deps.search ?? ((x) => musicSearch({ ...x, kind: "music" })))(q),
    // The client stand-ins are fixed for the life of the search.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );
  const paged = usePagedSearch(searchFn, T.emptyQuery);
  const { state } = paged;
  const started = useRef(false);

  useEffect(() => {
    if (!started.current && props.initialQuery?.trim()) {
      started.current = true;
      void paged.search(props.initialQuery);
    }
    // Leaving the search stops its playback.
    return () => player.stop();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const owned = new Set(props.tracks.map(trackResultId).filter(Boolean) as string[]);

  const { adding, rowErrors, notice, add } = useResultAdd(async (r) => {
    const added = await (deps.add ?? musicAdd)(r, addJobId());
    props.onAdd?.(added, r);
    return added.licenseChanged
      ? T.licenceChanged(r.title, added.credit.licenseLabel)
      : (props.addedNotice ?? T.addedNotice)(r.title);
  });

  const play = (r: MusicResult) =>
    void player.toggle(
      `music:${r.id}`,
      (signal) => (deps.preview ?? previewUrl)(r, signal),
      1,
      PICKER_TEXTS.player.musicFailed,
    );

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
        <select
          className="field__input"
          aria-label={T.length}
          value={state.length}
          onChange={(e) => void paged.search(state.query, e.target.value as SearchLength)}
        >
          {LENGTHS.map((l) => (
            <option key={l} value={l}>
              {thAi.music.lengths[l]}
            </option>
          ))}
        </select>
        <Button type="submit" size="sm">
          {T.search}
        </Button>
      </form>
      <div className="pk-chips">
        {MUSIC_MOODS.map((m) => (
          <ToggleChip
            key={m.id}
            pressed={trimmed === m.search}
            onClick={() => void paged.search(m.search)}
          >
            {thAi.music.moods[m.id]}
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
          const inChannel = owned.has(r.id);
          return (
            <li key={r.id} className="pk-row">
              <PlayButton
                state={playing}
                playKey={`music:${r.id}`}
                name={r.title}
                onPress={() => play(r)}
              />
              <div className="pk-row__body">
                <div className="pk-row__title">{r.title}</div>
                <div className="muted pk-row__meta">{musicMeta(r)}</div>
                <ResultLicence r={r} text={licenceText(r.license)} />
                <RowError state={playing} playKey={`music:${r.id}`} extra={rowErrors[r.id]} />
              </div>
              <div className="pk-row__actions">
                {props.onPick ? (
                  <Button
                    size="sm"
                    variant={props.pickedId === r.id ? "primary" : "secondary"}
                    aria-pressed={props.pickedId === r.id}
                    onClick={() => {
                      player.stop();
                      props.onPick!(r);
                    }}
                  >
                    {props.pickedId === r.id ? T.picked : inChannel ? T.pickOwned : T.pick}
                  </Button>
                ) : (
                  <Button
                    size="sm"
                    disabled={inChannel || adding !== null}
                    onClick={() => void add(r)}
                  >
                    {inChannel ? T.added : adding === r.id ? T.adding : (props.addLabel ?? T.add)}
                  </Button>
                )}
                <ResultPage r={r} label={T.page} />
              </div>
            </li>
          );
        })}
      </ul>
      {state.hasNext && (
        <Button size="sm" disabled={state.searching} onClick={() => void paged.more()}>
          {T.more}
        </Button>
      )}
      <CatalogueFooter link={T.footerLink} text={T.footer} />
    </div>
  );
}
