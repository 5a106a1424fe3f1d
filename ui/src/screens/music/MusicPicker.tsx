// The clip's music picker: the channel's tracks, the free-music search, an AI pick of three songs
// for the clip's mood, and the creator's own files; the channel-wide music level sits below.
// Nothing changes on the clip until "ใช้เพลงนี้" succeeds.
import { useEffect, useRef, useState } from "react";
import { isInShell, openDialog } from "../../bridge";
import { mediaProbe } from "../../bridge/media";
import {
  musicAdd,
  type AddedTrack,
  type MusicResult,
  type MusicSearchPage,
} from "../../bridge/music";
import { errorText } from "../../bridge/errors";
import type { SourceModels } from "../../bridge/commands.gen";
import type { CostEstimate } from "../../lib/ai/cost";
import { stepModelRequest } from "../../lib/writing/common";
import {
  CHANNEL_MOODS,
  MUSIC_MOOD_TASK,
  musicMoodStep,
  type ChannelMood,
  type MusicMoodRequest,
  type MusicMoodResult,
} from "../../lib/aimedia/music";
import { channelAudio, type ChannelAudio, type ChannelTrack } from "../../lib/finish";
import { trackLabel } from "../../lib/music";
import { makeId } from "../../lib/project/ids";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { Button, OverlayPanel, ToggleChip } from "../../ui";
import { MusicSearch } from "../pickers/MusicSearch";
import { requestEstimate } from "../shared/cost";
import { SoundPlayer, useSoundPlayer } from "../pickers/soundPlayer";
import {
  downloadedTrack,
  isCurrent,
  selectionLabel,
  startSelection,
  trackFromDownload,
  type ClipMusic,
  type MusicSelection,
} from "./choice";
import { thMusic } from "../../i18n/thMusic";
import { useMusicAi } from "./useMusicAi";
import { AiTab, ChannelTab, FilesTab, MusicSettings, TrackRow } from "./MusicTabs";
import "../pickers/pickers.css";

export { trackPreview } from "./MusicTabs";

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

let jobCounter = 0;

// A mood answer: the mood, tempo, reason, a few keywords and up to three picks with reasons.
const MOOD_EXPECTED_TOKENS = 350;

/** The estimate of asking for the clip's music mood; null when the source has no model for it. */
export function moodEstimate(models: SourceModels, request: MusicMoodRequest): CostEstimate | null {
  const asked = stepModelRequest(musicMoodStep(request));
  return requestEstimate(models, asked, MUSIC_MOOD_TASK.id, MOOD_EXPECTED_TOKENS);
}

/** The channel track's preview: the file let through to the page. */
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

  const { ai, setAi, aiError, setAiError, asking, askAi, moodRequest } = useMusicAi({
    project: props.project,
    channel,
    clip,
    tracks,
    mood: audio.mood,
    ...(deps.moodTask ? { moodTask: deps.moodTask } : {}),
    ...(deps.search ? { search: deps.search } : {}),
    onPick: setSelection,
  });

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

  const currentTrackId = clip.music?.mode === "track" ? clip.music.trackId : undefined;

  const trackRow = (track: ChannelTrack) => (
    <TrackRow
      key={track.id}
      track={track}
      player={player}
      playing={playing}
      picked={selection?.kind === "track" && selection.track.id === track.id}
      inUse={track.id === currentTrackId}
      onPick={() => setSelection({ kind: "track", track })}
    />
  );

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
        <ChannelTab
          audio={audio}
          tracks={withFile}
          auto={selection?.kind === "auto"}
          onAuto={() => setSelection({ kind: "auto" })}
          row={trackRow}
        />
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
        <AiTab
          clip={clip}
          tracks={tracks}
          wish={wish}
          onWish={setWish}
          asking={asking}
          onAsk={() => void askAi(wish)}
          price={(models) => moodEstimate(models, moodRequest(wish))}
          ai={ai}
          error={aiError}
          selection={selection}
          onSelect={setSelection}
          player={player}
          playing={playing}
        />
      )}
      {tab === "files" && (
        <FilesTab
          tracks={own}
          reading={reading}
          error={fileError}
          onAdd={() => void addFile()}
          row={trackRow}
        />
      )}
      <MusicSettings audio={audio} onAudio={props.onAudio} />
    </OverlayPanel>
  );
}
