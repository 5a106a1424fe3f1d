// The finish step's music section: which song the clip gets (the channel's rotation, one chosen
// track, or none), its licence, whether the render already made used other music, and the picker.
import { Suspense, useEffect, useRef, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import type { RenderRecord } from "../../lib/project/types";
import { channelAudio, type ChannelAudio } from "../../lib/finish";
import { musicDiffers, musicStatus, trackLabel } from "../../lib/music";
import { useChannelEdits } from "../shared/useChannelEdits";
import { Button, Pill } from "../../ui";
import { PlayButton, RowError } from "../pickers/parts";
import { SoundPlayer, useSoundPlayer } from "../pickers/soundPlayer";
import { PICKER_TEXTS } from "../pickers/texts";
import { clipMusic, toggleNoMusic, withMusic, type ClipMusic } from "../music/choice";
import { thMusic } from "../../i18n/thMusic";
import type { FinishPanelProps } from "./panelProps";
import { useFinishEdits } from "./useFinishEdits";

// The picker and its search load when the creator opens it.
const MusicPicker = lazyChunk(() =>
  import("../music/MusicPicker").then((m) => ({ default: m.MusicPicker })),
);
const loadPreview = () => import("../music/MusicPicker").then((m) => m.trackPreview);

const T = thMusic.panel;

function stem(path: string): string {
  return (path.split(/[\\/]/).pop() ?? path).replace(/\.[A-Za-z0-9]{2,5}$/, "");
}

/** The music file a render was made with: a path, or null for none; undefined when not told. */
function renderMusic(render: RenderRecord | undefined): string | null | undefined {
  if (!render || !("music" in render)) return undefined;
  const m = render.music as unknown;
  if (m === null || m === undefined || m === false) return null;
  if (typeof m === "string") return m || null;
  if (typeof m === "object") {
    const r = m as { path?: unknown; file?: unknown };
    const p = typeof r.path === "string" ? r.path : typeof r.file === "string" ? r.file : "";
    return p || null;
  }
  return undefined;
}

/** The wish the render step's revision left in the address, if any. */
function moodFromAddress(): string | undefined {
  if (typeof window === "undefined") return undefined;
  const query = window.location.search || window.location.hash.split("?")[1] || "";
  return new URLSearchParams(query.startsWith("?") ? query : `?${query}`).get("mood") ?? undefined;
}

export function MusicPanel(props: FinishPanelProps & { mood?: string }) {
  const { project, channel, clip } = props;
  const channelEdits = useChannelEdits();
  const setClip = useFinishEdits(project.id, clip.id).change;
  const mood = useRef(props.mood ?? moodFromAddress()).current;
  const [open, setOpen] = useState(() => Boolean(mood));
  const remembered = useRef<ClipMusic>(undefined);
  const playerRef = useRef<SoundPlayer | null>(null);
  playerRef.current ??= new SoundPlayer();
  const player = playerRef.current;
  const playing = useSoundPlayer(player);
  useEffect(() => {
    player.listen();
    return () => player.dispose();
  }, [player]);

  const audio = channelAudio(channel);
  const status = musicStatus(channel, clip);
  const stored = clipMusic(clip);
  const track = status.kind === "none" ? undefined : status.track;
  const credit = (track?.credit ?? undefined) as
    { licenseLabel?: string; licenseUrl?: string; shareAlike?: boolean } | undefined;

  const setAudio = (change: Partial<ChannelAudio>) => channelEdits.setAudio(channel.id, change);

  const used = renderMusic(clip.renders?.[props.ratio]);
  const stale = used !== undefined && musicDiffers(channel, clip, used);
  const key = track ? `clip-music:${track.id}` : "";
  const title = track ? trackLabel(track) : T.none;

  return (
    <section className="mp-panel" aria-label={T.heading}>
      <div className="mp-panel__now">
        {track ? (
          <PlayButton
            state={playing}
            playKey={key}
            name={title}
            onPress={() =>
              void player.toggle(
                key,
                () => loadPreview().then((preview) => preview(track)),
                1,
                PICKER_TEXTS.player.musicFailed,
              )
            }
          />
        ) : (
          <span aria-hidden="true">♪</span>
        )}
        <strong>{title}</strong>{" "}
        {track &&
          (credit?.licenseLabel ? (
            <Pill tone={credit.shareAlike ? "amber" : "green"} title={credit.licenseUrl}>
              {credit.licenseLabel}
            </Pill>
          ) : (
            <Pill>{T.own}</Pill>
          ))}{" "}
        {status.kind === "channel" && <span className="muted">{T.rotation}</span>}
        {stored?.mode === "track" && stored.ai && <Pill tone="purple">{T.ai(stored.ai.mood)}</Pill>}
      </div>
      <RowError state={playing} playKey={key} />
      <p className="muted" role="status">
        {status.text}
        {stored?.mode === "track" && !audio.musicEnabled ? T.chosenWhileOff : ""}
      </p>
      {stale && (
        <p className="muted">
          {used ? T.renderUsed(stem(used)) : T.renderNone}{" "}
          <Button size="sm" to={`/project/${project.id}/render?clip=${clip.id}`}>
            {T.rerender}
          </Button>
        </p>
      )}
      <Button size="sm" onClick={() => setOpen(true)}>
        {T.change}
      </Button>{" "}
      <label className="switch">
        <input
          type="checkbox"
          checked={stored?.mode === "none"}
          onChange={(e) => {
            const next = toggleNoMusic(clip, e.target.checked, remembered.current);
            remembered.current = next.remembered;
            setClip((c) => withMusic(c, clipMusic(next.clip)), T.noMusic);
          }}
        />{" "}
        {T.noMusic}
      </label>
      {open && (
        <Suspense fallback={null}>
          <MusicPicker
            open
            onClose={() => setOpen(false)}
            project={project}
            channel={channel}
            clip={clip}
            mood={mood}
            onMusic={(music) => setClip((c) => withMusic(c, music), thMusic.picker.apply)}
            onAudio={setAudio}
            flash={props.flash}
          />
        </Suspense>
      )}
    </section>
  );
}
