// The clip's music picker: the channel's tracks, the free-music search, an AI pick of three songs
// for the clip's mood, and the creator's own files; the channel-wide music level sits below.
// Nothing changes on the clip until "ใช้เพลงนี้" succeeds.
import { useEffect, useRef, useState } from "react";
import { isInShell, openDialog } from "../../bridge";
import { mediaProbe } from "../../bridge/media";
import {
  musicAdd,
  musicAllow,
  musicSearch,
  type AddedTrack,
  type MusicResult,
  type MusicSearchPage,
} from "../../bridge/music";
import { errorText } from "../../bridge/errors";
import type { SourceModels } from "../../bridge/commands.gen";
import { channelContext } from "../../lib/ai/context";
import type { CostEstimate } from "../../lib/ai/cost";
import { stepModelRequest } from "../../lib/writing/common";
import {
  CHANNEL_MOODS,
  licenceText,
  MUSIC_MOOD_TASK,
  musicMoodStep,
  pickMusicMood,
  trackLength,
  type ChannelMood,
  type MusicMoodRequest,
  type MusicMoodResult,
} from "../../lib/aimedia/music";
import { channelAudio, type ChannelAudio, type ChannelTrack } from "../../lib/finish";
import { moodKeywords, suggestSongs, trackLabel, type SongSuggestion } from "../../lib/music";
import { previewUrl } from "../../lib/music/sources";
import { makeId } from "../../lib/project/ids";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { Button, OverlayPanel, ToggleChip } from "../../ui";
import { MusicSearch } from "../pickers/MusicSearch";
import { useAiFacts } from "../shared/aiFacts";
import { AiCostLine } from "../shared/AiCostLine";
import { chargeNote, requestEstimate } from "../shared/cost";
import { LicenceTag, PlayButton, RowError } from "../pickers/parts";
import { SoundPlayer, useSoundPlayer } from "../pickers/soundPlayer";
import {
  downloadedTrack,
  isCurrent,
  selectionKey,
  selectionLabel,
  startSelection,
  trackFromDownload,
  type ClipMusic,
  type MusicSelection,
} from "./choice";
import { thMusic } from "../../i18n/thMusic";
import { PICKER_TEXTS } from "../pickers/texts";
import "../pickers/pickers.css";

const T = thMusic.picker;
const AUDIO_EXTENSIONS = ["mp3", "wav", "m4a", "aac", "ogg", "flac"];
type Tab = keyof typeof T.tabs;

export interface MusicPickerDeps {
  moodTask?: (request: MusicMoodRequest) => Promise<MusicMoodResult>;
  search?: (query: string) => Promise<MusicSearchPage>;
  download?: (result: MusicResult, jobId: string) => Promise<AddedTrack>;
  pickFile?: () => Promise<string | null>;
  probe?: (path: string) => Promise<number | undefined>;
  inShell?: () => boolean;
  player?: SoundPlayer;
}

export interface MusicPickerProps {
  open: boolean;
  onClose: () => void;
  project: Project;
  channel: Channel;
  clip: Clip;
  /** A wish from the render step's revision: opens on the AI tab and asks once. */
  mood?: string;
  /** Sets the clip's music. */
  onMusic: (music: ClipMusic) => void;
  /** Changes the channel's audio settings. */
  onAudio: (change: Partial<ChannelAudio>) => void;
  flash: (text: string) => void;
  deps?: MusicPickerDeps;
}

interface AiState {
  mood: MusicMoodResult;
  suggestions: SongSuggestion[];
  note: string;
}

let jobCounter = 0;

// A mood answer: the mood, tempo, reason, a few keywords and up to three picks with reasons.
const MOOD_EXPECTED_TOKENS = 350;

/** The estimate of asking for the clip's music mood; null when the source has no model for it. */
export function moodEstimate(models: SourceModels, request: MusicMoodRequest): CostEstimate | null {
  const asked = stepModelRequest(musicMoodStep(request));
  return requestEstimate(models, asked, MUSIC_MOOD_TASK.id, MOOD_EXPECTED_TOKENS);
}

/** The channel track's preview: the file let through to the page. */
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

export function MusicPicker(props: MusicPickerProps) {
  const { clip, channel } = props;
  const deps = props.deps ?? {};
  const audio = channelAudio(channel);
  const tracks = audio.customTracks;
  const playerRef = useRef<SoundPlayer | null>(null);
  playerRef.current ??= deps.player ?? new SoundPlayer();
  const player = playerRef.current;
  const playing = useSoundPlayer(player);
  useEffect(() => {
    if (deps.player) return undefined;
    player.listen();
    return () => player.dispose();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [player]);
  const [tab, setTab] = useState<Tab>("channel");
  const [selection, setSelection] = useState<MusicSelection | null>(null);
  const [applyError, setApplyError] = useState<string | null>(null);
  const [downloading, setDownloading] = useState(false);
  const [wish, setWish] = useState("");
  const [ai, setAi] = useState<AiState | null>(null);
  const [aiError, setAiError] = useState<string | null>(null);
  const [asking, setAsking] = useState(false);
  const [fileError, setFileError] = useState<string | null>(null);
  const [reading, setReading] = useState(false);
  const askedFor = useRef<string | null>(null);

  // Changing clip forgets the AI's answer and the wish.
  useEffect(() => {
    setAi(null);
    setWish("");
  }, [clip.id]);

  useEffect(() => {
    if (!props.open) return;
    setSelection(startSelection(clip, tracks));
    setApplyError(null);
    setAiError(null);
    setFileError(null);
    setTab(props.mood ? "ai" : "channel");
    if (props.mood) {
      setWish(props.mood);
      const once = `${clip.id}|${props.mood}`;
      if (askedFor.current !== once) {
        askedFor.current = once;
        void askAi(props.mood);
      }
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.open, clip.id, props.mood]);

  const close = () => {
    player.stop();
    props.onClose();
  };
  const switchTab = (next: Tab) => {
    player.stop();
    setTab(next);
  };

  const moodRequest = (wishText: string): MusicMoodRequest => {
    const channelMood = (audio.mood in CHANNEL_MOODS ? audio.mood : undefined) as
      ChannelMood | undefined;
    return {
      context: channelContext(channel, props.project, clip),
      title: clip.title,
      topic: props.project.brief?.topic ?? "",
      ...(clip.board?.totalSec ? { durationSec: clip.board.totalSec } : {}),
      spoken: clip.scenes.map((s) => s.text).filter(Boolean),
      beats: [],
      tracks: tracks.map((t) => ({ ...t, title: trackLabel(t) })),
      ...(channelMood ? { channelMood } : {}),
      ...(wishText.trim() ? { wish: wishText.trim() } : {}),
    };
  };
  const facts = useAiFacts();

  const askAi = async (wishText: string) => {
    setAsking(true);
    setAiError(null);
    try {
      const mood = await (deps.moodTask ?? ((r) => pickMusicMood(r)))(moodRequest(wishText));
      const base = {
        aiPicks: mood.picks,
        channelTracks: tracks,
        keywords: mood.keywords,
        tempo: mood.tempo,
        clipSec: clip.board?.totalSec ?? 0,
      };
      let results: MusicResult[] = [];
      let suggestions = suggestSongs({ ...base, results });
      let note = "";
      if (mood.picks.length < 3) {
        for (const word of moodKeywords(mood.keywords)) {
          if (suggestions.length >= 3) break;
          try {
            const page = await (
              deps.search ?? ((q) => musicSearch({ query: q, length: "any", page: 1 }))
            )(word);
            const seen = new Set(results.map((r) => r.id));
            results = [...results, ...page.results.filter((r) => !seen.has(r.id))];
            suggestions = suggestSongs({ ...base, results });
          } catch (failure) {
            note = T.searchFailed(errorText(failure));
            break;
          }
        }
      }
      const charged = chargeNote(facts, mood.usage);
      setAi({ mood, suggestions, note: [charged, note].filter(Boolean).join(" · ") });
      const first = suggestions[0];
      if (first) {
        const why = { mood: mood.mood, reason: first.reason };
        setSelection(
          first.kind === "channel"
            ? { kind: "track", track: first.track, ai: why }
            : { kind: "openverse", result: first.result, ai: why },
        );
      }
    } catch (failure) {
      setAiError(errorText(failure));
    } finally {
      setAsking(false);
    }
  };

  const addFile = async () => {
    setFileError(null);
    try {
      const path = deps.pickFile
        ? await deps.pickFile()
        : (deps.inShell ?? isInShell)()
          ? ((
              await openDialog({
                title: T.fileDialog,
                filters: [{ name: T.fileFilter, extensions: AUDIO_EXTENSIONS }],
              })
            )?.[0] ?? null)
          : "";
      if (path === "") {
        setFileError(T.fileAppOnly);
        return;
      }
      if (!path) return;
      if (!AUDIO_EXTENSIONS.includes(path.split(".").pop()?.toLowerCase() ?? "")) {
        setFileError(T.badExtension);
        return;
      }
      setReading(true);
      const durationSec = await (
        deps.probe ?? ((p) => mediaProbe(p).then((info) => info.duration))
      )(path).catch(() => undefined);
      const track: ChannelTrack = {
        id: makeId("trk"),
        file: path.split(/[\\/]/).pop() ?? path,
        path,
        ...(durationSec && durationSec > 0 ? { durationSec } : {}),
      };
      props.onAudio({ customTracks: [...tracks, track] });
      setSelection({ kind: "track", track });
    } catch {
      setFileError(T.fileFailed);
    } finally {
      setReading(false);
    }
  };

  const apply = async () => {
    if (!selection) return;
    setApplyError(null);
    if (selection.kind === "auto") {
      props.onMusic(undefined);
      props.flash(T.appliedAuto);
    } else if (selection.kind === "track") {
      props.onMusic({
        mode: "track",
        trackId: selection.track.id,
        ...(selection.ai ? { ai: selection.ai } : {}),
      });
      props.flash(T.appliedTrack(trackLabel(selection.track)));
    } else {
      const known = downloadedTrack(tracks, selection.result);
      if (known) {
        props.onMusic({
          mode: "track",
          trackId: known.id,
          ...(selection.ai ? { ai: selection.ai } : {}),
        });
        props.flash(T.appliedTrack(trackLabel(known)));
      } else {
        setDownloading(true);
        try {
          const added = await (deps.download ?? musicAdd)(
            selection.result,
            `music-${Date.now().toString(36)}-${++jobCounter}`,
          );
          const track = trackFromDownload(makeId("trk"), added, selection.result);
          props.onAudio({ customTracks: [...tracks, track] });
          props.onMusic({
            mode: "track",
            trackId: track.id,
            ...(selection.ai ? { ai: selection.ai } : {}),
          });
          props.flash(
            added.licenseChanged
              ? T.appliedChanged(selection.result.title, added.credit.licenseLabel)
              : T.appliedDownload(selection.result.title),
          );
        } catch (failure) {
          setApplyError(errorText(failure));
          return;
        } finally {
          setDownloading(false);
        }
      }
    }
    close();
  };

  const currentTrackId = (() => {
    const m = clip.music as { mode?: string; trackId?: string } | undefined;
    return m?.mode === "track" ? m.trackId : undefined;
  })();

  const trackRow = (track: ChannelTrack) => {
    const key = `track:${track.id}`;
    const title = trackLabel(track);
    const picked = selection?.kind === "track" && selection.track.id === track.id;
    const credit = trackCredit(track);
    const tags = (track.tags ?? []).filter((t) => !t.startsWith("speed_")).slice(0, 3);
    return (
      <li key={track.id} className="pk-row">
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
            {track.id === currentTrackId ? T.inUse : ""}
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
          onClick={() => setSelection({ kind: "track", track })}
        >
          {picked ? T.picked : T.pick}
        </Button>
      </li>
    );
  };

  const current = selection && isCurrent(selection, clip);
  const withFile = tracks.filter((t) => t.path || t.file);
  const own = withFile.filter((t) => !t.credit);
  const searchStart =
    ai?.mood.keywords[0] ??
    CHANNEL_MOODS[(audio.mood in CHANNEL_MOODS ? audio.mood : "soft") as ChannelMood].search;

  return (
    <OverlayPanel
      open={props.open}
      onClose={close}
      variant="modal"
      width={520}
      title={T.title}
      description={clip.title}
      footer={
        <div className="mp-footer">
          <span>
            {selection
              ? current
                ? T.inUseLabel(selectionLabel(selection))
                : T.chosenLabel(selectionLabel(selection))
              : T.chooseFromList}
          </span>
          {applyError && (
            <p role="alert" className="form-error">
              {applyError}
            </p>
          )}
          <Button onClick={close}>{T.cancel}</Button>
          <Button
            variant="primary"
            disabled={!selection || !!current || downloading}
            onClick={() => void apply()}
          >
            {downloading ? T.downloading : T.apply}
          </Button>
        </div>
      }
    >
      <div className="pk-tabs" role="tablist">
        {(Object.keys(T.tabs) as Tab[]).map((t) => (
          <ToggleChip
            key={t}
            role="tab"
            aria-selected={tab === t}
            pressed={tab === t}
            onClick={() => switchTab(t)}
          >
            {T.tabs[t]}
          </ToggleChip>
        ))}
      </div>
      {tab === "channel" && (
        <div>
          <label className="switch">
            <input
              type="radio"
              name="mp-auto"
              checked={selection?.kind === "auto"}
              onChange={() => setSelection({ kind: "auto" })}
            />{" "}
            {thMusic.panel.rotation}
          </label>
          {!audio.musicEnabled && <p className="muted">{T.channelOff}</p>}
          {withFile.length === 0 ? (
            <p className="muted">{T.noTracks}</p>
          ) : (
            <ul className="pk-list">{withFile.map(trackRow)}</ul>
          )}
        </div>
      )}
      {tab === "search" && (
        <MusicSearch
          initialQuery={searchStart}
          tracks={tracks}
          onPick={(result) => {
            const known = downloadedTrack(tracks, result);
            setSelection(known ? { kind: "track", track: known } : { kind: "openverse", result });
          }}
          pickedId={selection?.kind === "openverse" ? selection.result.id : undefined}
          deps={{
            player,
            ...(deps.search ? { search: (q) => deps.search!(q.query) } : {}),
          }}
        />
      )}
      {tab === "ai" && (
        <div>
          <input
            className="field__input"
            aria-label={T.wish}
            placeholder={T.wish}
            value={wish}
            onChange={(e) => setWish(e.target.value)}
          />{" "}
          <Button size="sm" disabled={asking} onClick={() => void askAi(wish)}>
            {asking ? T.asking : ai ? T.askAgain : T.ask}
          </Button>
          <p className="muted">{T.aiTip}</p>
          <AiCostLine
            costKey={JSON.stringify([clip.id, wish.trim(), tracks.map((t) => t.id)])}
            price={(models) => moodEstimate(models, moodRequest(wish))}
          />
          {aiError && (
            <p role="alert" className="form-error">
              {aiError}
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
                              () =>
                                s.kind === "channel" ? trackPreview(s.track) : previewUrl(s.result),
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
                          onClick={() => setSelection(sel)}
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
      )}
      {tab === "files" && (
        <div>
          <Button size="sm" disabled={reading} onClick={() => void addFile()}>
            {reading ? T.reading : T.addFile}
          </Button>
          <p className="muted">{T.filesNote}</p>
          {fileError && (
            <p role="alert" className="form-error">
              {fileError}
            </p>
          )}
          {own.length === 0 ? (
            <p className="muted">{T.noOwn}</p>
          ) : (
            <ul className="pk-list">{own.map(trackRow)}</ul>
          )}
        </div>
      )}
      <section className="mp-settings" aria-label={T.settings}>
        <h5>{T.settings}</h5>
        <label title={T.volumeTip}>
          {T.volume}{" "}
          <input
            type="range"
            min={0}
            max={100}
            step={5}
            value={audio.musicVolume}
            onChange={(e) => props.onAudio({ musicVolume: Number(e.target.value) })}
          />{" "}
          {audio.musicVolume}%
        </label>
        <label className="switch">
          <input
            type="checkbox"
            checked={audio.musicUnderBumpers === true}
            onChange={(e) => props.onAudio({ musicUnderBumpers: e.target.checked })}
          />{" "}
          {T.underBumpers}
        </label>
      </section>
    </OverlayPanel>
  );
}
