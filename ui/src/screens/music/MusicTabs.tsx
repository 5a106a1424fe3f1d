// The tabs of the clip's music picker, one per source: the channel's tracks, the AI's pick (the
// mood it hears in the clip and the songs it suggests) and the creator's own files; the free
// search is the pickers' own. Each row plays its song and picks it.
import type { ReactNode } from "react";
import { isInShell } from "../../bridge";
import { musicAllow } from "../../bridge/music";
import type { SourceModels } from "../../bridge/commands.gen";
import type { CostEstimate } from "../../lib/ai/cost";
import { licenceText, trackLength, type MusicMoodResult } from "../../lib/aimedia/music";
import type { ChannelAudio, ChannelTrack } from "../../lib/finish";
import { trackLabel, type SongSuggestion } from "../../lib/music";
import { previewUrl } from "../../lib/music/sources";
import type { Clip } from "../../lib/project/types";
import { Button } from "../../ui";
import { AiCostLine } from "../shared/AiCostLine";
import { LicenceTag, PlayButton, RowError } from "../pickers/parts";
import { SoundPlayer, useSoundPlayer } from "../pickers/soundPlayer";
import { selectionKey, selectionLabel, type MusicSelection } from "./choice";
import { thMusic } from "../../i18n/thMusic";
import { PICKER_TEXTS } from "../pickers/texts";

const T = thMusic.picker;

export interface AiState {
  mood: MusicMoodResult;
  suggestions: SongSuggestion[];
  note: string;
}

export function trackPreview(track: ChannelTrack): Promise<string> {
  if (!isInShell() || !track.path) return Promise.resolve("");
  return musicAllow(track.path);
}

function trackCredit(track: ChannelTrack): { label: string; url?: string; shareAlike?: boolean } {
  const c = (track.credit ?? {}) as {
    licenseLabel?: string;
    licenseUrl?: string;
    shareAlike?: boolean;
  };
  return c.licenseLabel
    ? { label: c.licenseLabel, url: c.licenseUrl, shareAlike: c.shareAlike }
    : { label: thMusic.panel.own };
}

export function TrackRow(props: {
  track: ChannelTrack;
  player: SoundPlayer;
  playing: ReturnType<typeof useSoundPlayer>;
  picked: boolean;
  inUse: boolean;
  onPick(): void;
}) {
  const { track, player, playing, picked } = props;
  const key = `track:${track.id}`;
  const title = trackLabel(track);
  const credit = trackCredit(track);
  const tags = (track.tags ?? []).filter((t) => !t.startsWith("speed_")).slice(0, 3);
  return (
    <li className="pk-row">
      <PlayButton
        state={playing}
        playKey={key}
        name={title}
        onPress={() =>
          void player.toggle(key, () => trackPreview(track), 1, PICKER_TEXTS.player.musicFailed)
        }
      />
      <div className="pk-row__body">
        <div className="pk-row__title">
          {title}
          {props.inUse ? T.inUse : ""}
        </div>
        <LicenceTag label={credit.label} url={credit.url} shareAlike={credit.shareAlike} />
        <div className="muted pk-row__meta">
          {[track.durationSec ? trackLength(track.durationSec) : T.unknownLength, ...tags].join(
            " · ",
          )}
        </div>
        <RowError state={playing} playKey={key} />
      </div>
      <Button
        size="sm"
        aria-pressed={picked}
        variant={picked ? "primary" : "secondary"}
        onClick={props.onPick}
      >
        {picked ? T.picked : T.pick}
      </Button>
    </li>
  );
}

export function AiTab(props: {
  clip: Clip;
  tracks: readonly ChannelTrack[];
  wish: string;
  onWish(wish: string): void;
  asking: boolean;
  onAsk(): void;
  price(models: SourceModels): CostEstimate | null;
  ai: AiState | null;
  error: string | null;
  selection: MusicSelection | null;
  onSelect(selection: MusicSelection): void;
  player: SoundPlayer;
  playing: ReturnType<typeof useSoundPlayer>;
}) {
  const { clip, tracks, wish, asking, ai, selection, player, playing } = props;
  return (
    <div>
      <input
        className="field__input"
        aria-label={T.wish}
        placeholder={T.wish}
        value={wish}
        onChange={(e) => props.onWish(e.target.value)}
      />{" "}
      <Button size="sm" disabled={asking} onClick={props.onAsk}>
        {asking ? T.asking : ai ? T.askAgain : T.ask}
      </Button>
      <p className="muted">{T.aiTip}</p>
      <AiCostLine
        costKey={JSON.stringify([clip.id, wish.trim(), tracks.map((t) => t.id)])}
        price={props.price}
      />
      {props.error && (
        <p role="alert" className="form-error">
          {props.error}
        </p>
      )}
      {ai && (
        <>
          <p>
            {T.moodLine(ai.mood.mood, T.tempos[ai.mood.tempo] ?? ai.mood.tempo, ai.mood.reason)}
          </p>
          <p className="muted">
            {T.keywords(ai.mood.keywords.join(", "))}
            {ai.note ? ` · ${ai.note}` : ""}
          </p>
          {ai.suggestions.length === 0 ? (
            <p className="muted">{T.noSuggestion}</p>
          ) : (
            <ol className="pk-list">
              {ai.suggestions.map((s, i) => {
                const sel: MusicSelection =
                  s.kind === "channel"
                    ? {
                        kind: "track",
                        track: s.track,
                        ai: { mood: ai.mood.mood, reason: s.reason },
                      }
                    : {
                        kind: "openverse",
                        result: s.result,
                        ai: { mood: ai.mood.mood, reason: s.reason },
                      };
                const picked = selection !== null && selectionKey(selection) === s.key;
                const key = `ai:${s.key}`;
                return (
                  <li key={s.key} className="pk-row">
                    <PlayButton
                      state={playing}
                      playKey={key}
                      name={selectionLabel(sel)}
                      onPress={() =>
                        void player.toggle(
                          key,
                          (signal) =>
                            s.kind === "channel"
                              ? trackPreview(s.track)
                              : previewUrl(s.result, signal),
                          1,
                          "",
                        )
                      }
                    />
                    <div className="pk-row__body">
                      <div className="pk-row__title">{`${i + 1}. ${selectionLabel(sel)}`}</div>
                      <div className="muted">{s.reason}</div>
                      <span className="muted">
                        {s.kind === "channel"
                          ? T.fromChannel
                          : T.freeFrom(s.result.sourceLabel || "Openverse")}
                      </span>{" "}
                      {s.kind === "openverse" && (
                        <>
                          <LicenceTag
                            label={s.result.licenseLabel}
                            url={s.result.licenseUrl}
                            shareAlike={s.result.shareAlike}
                          />{" "}
                          <span className="muted">{licenceText(s.result.license)}</span>
                        </>
                      )}
                      <RowError state={playing} playKey={key} />
                    </div>
                    <Button
                      size="sm"
                      aria-pressed={picked}
                      variant={picked ? "primary" : "secondary"}
                      onClick={() => props.onSelect(sel)}
                    >
                      {picked ? T.picked : T.pick}
                    </Button>
                  </li>
                );
              })}
            </ol>
          )}
        </>
      )}
      <p className="muted pk-footer">{T.aiNotice}</p>
    </div>
  );
}

type Row = (track: ChannelTrack) => ReactNode;

export function ChannelTab(props: {
  audio: ChannelAudio;
  tracks: readonly ChannelTrack[];
  auto: boolean;
  onAuto(): void;
  row: Row;
}) {
  return (
    <div>
      <label className="switch">
        <input type="radio" name="mp-auto" checked={props.auto} onChange={props.onAuto} />{" "}
        {thMusic.panel.rotation}
      </label>
      {!props.audio.musicEnabled && <p className="muted">{T.channelOff}</p>}
      {props.tracks.length === 0 ? (
        <p className="muted">{T.noTracks}</p>
      ) : (
        <ul className="pk-list">{props.tracks.map(props.row)}</ul>
      )}
    </div>
  );
}

export function FilesTab(props: {
  tracks: readonly ChannelTrack[];
  reading: boolean;
  error: string | null;
  onAdd(): void;
  row: Row;
}) {
  return (
    <div>
      <Button size="sm" disabled={props.reading} onClick={props.onAdd}>
        {props.reading ? T.reading : T.addFile}
      </Button>
      <p className="muted">{T.filesNote}</p>
      {props.error && (
        <p role="alert" className="form-error">
          {props.error}
        </p>
      )}
      {props.tracks.length === 0 ? (
        <p className="muted">{T.noOwn}</p>
      ) : (
        <ul className="pk-list">{props.tracks.map(props.row)}</ul>
      )}
    </div>
  );
}

/** The music settings of the channel the picker shows under every tab: volume and bumpers. */
export function MusicSettings(props: {
  audio: ChannelAudio;
  onAudio(change: Partial<ChannelAudio>): void;
}) {
  return (
    <section className="mp-settings" aria-label={T.settings}>
      <h5>{T.settings}</h5>
      <label title={T.volumeTip}>
        {T.volume}{" "}
        <input
          type="range"
          min={0}
          max={100}
          step={5}
          value={props.audio.musicVolume}
          onChange={(e) => props.onAudio({ musicVolume: Number(e.target.value) })}
        />{" "}
        {props.audio.musicVolume}%
      </label>{" "}
      <label className="switch">
        <input
          type="checkbox"
          checked={props.audio.musicUnderBumpers === true}
          onChange={(e) => props.onAudio({ musicUnderBumpers: e.target.checked })}
        />{" "}
        {T.underBumpers}
      </label>
    </section>
  );
}
