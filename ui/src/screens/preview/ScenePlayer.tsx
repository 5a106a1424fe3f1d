// The scene player of the storyboard: one scene or the whole clip of a talking-head edit played
// from its cut ranges on two video elements, with its zoom, b-roll cut-aways, sound effects,
// music, captions, a seek bar with scene markers, and the tap that picks a zoom point. Playback
// runs on animation frames; the screen hears about it at most every 66 ms.
import { type CSSProperties, useEffect, useMemo, useRef, useState } from "react";
import { clock } from "../../lib/cut/replan";
import { thBoard } from "../../i18n/thBoard";
import {
  bubbleGeometry,
  bubbleScale,
  playbackRate,
  sourcePosition,
  type BrollSpeed,
  type BubbleCorner,
} from "../../lib/broll/layers";
import type { Ratio } from "../../lib/project/types";
import { type PlaybackRange, RangePlayer } from "../../lib/players/rangePlayer";
import { fitRect, pickPoint, playerFrame, PublishGate } from "../../lib/players/rules";
import { matteLabel, type MatteState } from "../../lib/players/matteQueue";
import {
  FrameLayers,
  StageOverlays,
  TopOverlays,
  playQuietly,
  PreviewAudio,
  type CaptionAt,
  type PlayerFreezes,
  type PlayerMusic,
  type PlayerOverlays,
  type PlayerSound,
  type PlayerTransitions,
  type ZoomAt,
} from "./layers";
import type { ClipColor } from "../../lib/players/colorLayer";
import { BlurBackdrop } from "./BlurBackdrop";
import { ColorLayer } from "./ColorLayer";
import { SeekBar, type ZoomSpan } from "./SeekBar";
import "./players.css";

const T = thBoard.player;

/** A request from the screen; a new counter fires it again even with the same time. */
export interface PlayerRequest {
  n: number;
  t?: number;
}

export interface PlayerMarker {
  id: string;
  label: string;
  start: number;
  end: number;
}

/** A b-roll cut-away: output time, its file, and where in the file it starts. */
export interface PlayerBroll {
  id: string;
  start: number;
  duration: number;
  url: string;
  fileStart?: number;
  speed?: BrollSpeed;
  matte?: boolean;
  zoom?: number;
  /** A ready matte preview plays from 0 at normal speed. */
  prepared?: boolean;
  /** The speaker in a small bubble over the b-roll (not with a matte). */
  bubble?: {
    corner: Exclude<BubbleCorner, "auto">;
    shape?: "rounded" | "circle";
    focus?: { x: number; y: number };
  };
}

export type { OverlayImage, PlayerMusic, PlayerOverlays, PlayerSound, PopupImage } from "./layers";

export interface ScenePlayerProps {
  ranges: readonly PlaybackRange[];
  outStart?: number;
  ratio: Ratio;
  framing?: string;
  wholeClip?: boolean;
  label?: string;
  maxWidth?: number;
  markers?: readonly PlayerMarker[];
  broll?: readonly PlayerBroll[];
  matte?: ReadonlyMap<string, MatteState>;
  sounds?: readonly PlayerSound[];
  music?: PlayerMusic | null;
  /** The clip's song, named under the bar even before (or without) its playable file. */
  musicName?: string;
  /** The picture's zoom at an output time: a scale and origin (fractions). */
  zoomAt?: ZoomAt;
  /** A caption drawer: its key changes when the cue or highlighted word does. */
  captionAt?: CaptionAt;
  seek?: PlayerRequest | null;
  jumpTo?: PlayerRequest | null;
  playFrom?: PlayerRequest | null;
  play?: PlayerRequest | null;
  pick?: { at: number; label?: string; point?: { x: number; y: number } | null;
    onPick(p: { x: number; y: number }): void; onCancel(): void } | null; // prettier-ignore
  onTime?(t: number): void;
  onMarker?(index: number): void;
  /** The first range's poster, the blurred backdrop of a contained picture. */
  poster?: string;
  overlays?: PlayerOverlays | null;
  /** Freeze frames: the picture holds (speech goes on), with its punch, flash and callout. */
  freezes?: PlayerFreezes | null;
  /** The transitions at the cuts, previewed roughly on the picture. */
  transitions?: PlayerTransitions | null;
  /** The clip's colour settings, previewed on the picture. */
  color?: ClipColor | null;
  /** Playback starts (the screen asks for the played files' proxies first). */
  onPlay?(): void;
  /** The zoom points' stretches, shown under the bar. */
  zoomSpans?: readonly ZoomSpan[];
  /** Status lines under the bar (proxy state, matte summary). */
  footer?: React.ReactNode;
  disabled?: boolean;
}

export function ScenePlayer(props: ScenePlayerProps) {
  const { ranges, outStart = 0, ratio, wholeClip = false } = props;
  const aRef = useRef<HTMLVideoElement>(null);
  const bRef = useRef<HTMLVideoElement>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const frameLayers = useRef(new FrameLayers()).current;
  const audio = useRef(new PreviewAudio()).current;
  const bubbleRef = useRef<HTMLCanvasElement>(null);
  const brollRefs = [useRef<HTMLVideoElement>(null), useRef<HTMLVideoElement>(null)];
  const musicRef = useRef<HTMLAudioElement>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const playerRef = useRef<RangePlayer | null>(null);
  const [active, setActive] = useState<0 | 1>(0);
  const [playing, setPlaying] = useState(false);
  const [time, setTime] = useState(outStart);
  const [brollShown, setBrollShown] = useState<number>(-1);
  const latest = useRef(props);
  latest.current = props;
  const gate = useRef(new PublishGate());
  const frame = useRef(0);

  const duration = useMemo(
    () => ranges.reduce((s, r) => s + Math.max(0, r.end - r.start), 0),
    [ranges],
  );
  const size = playerFrame(ratio, "scene", props.maxWidth);
  const contained = props.framing !== undefined && props.framing !== "face";

  // One player for the life of the component.
  useEffect(() => {
    const a = aRef.current;
    const b = bRef.current;
    if (!a || !b) return;
    const player = new RangePlayer(a, b, {
      onSwap: (slot) => {
        setActive(slot);
        if (rootRef.current) rootRef.current.dataset.swaps = String(player.swaps);
      },
      onEnd: () => stop(),
      onPlayRefused: () => stop(),
    });
    playerRef.current = player;
    return () => {
      player.dispose();
      playerRef.current = null;
      cancelAnimationFrame(frame.current);
      audio.stopSounds();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // A new range list: a new plan goes to its start paused; while stopped the same plan reloads
  // at the current time (a proxy arriving); while playing it takes over from the next range.
  const planKey = `${outStart}|${ranges.length ? ranges[0]!.start : ""}|${duration.toFixed(3)}`;
  const lastPlan = useRef<string | null>(null);
  useEffect(() => {
    const player = playerRef.current;
    if (!player) return;
    const samePlan = lastPlan.current === planKey;
    lastPlan.current = planKey;
    const at = player.time;
    player.setRanges(ranges, outStart);
    if (!samePlan) {
      stop();
      if (ranges.length) player.load(0, 0, false);
      publish(outStart, true);
      return;
    }
    if (!player.playing && ranges.length) player.seek(at - outStart, false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ranges, outStart, planKey]);

  // New overlays show at once, also while paused.
  useEffect(() => {
    frameLayers.update(time, latest.current);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.overlays]);

  // Requests from the screen.
  useEffect(() => {
    if (props.seek) goTo(props.seek.t ?? outStart, false, 0.05);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.seek?.n]);
  useEffect(() => {
    if (props.jumpTo) goTo(props.jumpTo.t ?? outStart, playerRef.current?.playing ?? false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.jumpTo?.n]);
  useEffect(() => {
    if (props.playFrom) goTo(props.playFrom.t ?? outStart, true);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.playFrom?.n]);
  useEffect(() => {
    if (props.play) start();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.play?.n]);

  function goTo(t: number, play: boolean, after = 0) {
    const player = playerRef.current;
    if (!player || ranges.length === 0) return;
    const rel = Math.min(Math.max(0, t - outStart + after), Math.max(0, duration - 0.05));
    player.seek(rel, play);
    audio.restart();
    if (play) run();
    else {
      setPlaying(false);
      audio.stopSounds();
      musicRef.current?.pause();
    }
    publish(outStart + rel, true);
    layers(outStart + rel);
  }

  function start() {
    const player = playerRef.current;
    if (!player || ranges.length === 0 || latest.current.disabled) return;
    if (player.time - outStart >= duration - 0.05) player.load(0, 0, false);
    player.play();
    latest.current.onPlay?.();
    audio.restart();
    run();
  }

  function stop() {
    playerRef.current?.pause();
    cancelAnimationFrame(frame.current);
    setPlaying(false);
    audio.stopSounds();
    musicRef.current?.pause();
    for (const r of brollRefs) r.current?.pause();
  }

  function run() {
    setPlaying(true);
    cancelAnimationFrame(frame.current);
    const step = () => {
      const player = playerRef.current;
      if (!player) return;
      const t = player.tick();
      layers(t);
      audio.sounds(t, player.playing, latest.current.sounds ?? []);
      audio.music(t, player.playing, latest.current.music, musicRef.current);
      // The last frame always reaches the screen, whatever the 66 ms rule says.
      publish(t, !player.playing);
      if (player.playing) frame.current = requestAnimationFrame(step);
      else setPlaying(false);
    };
    frame.current = requestAnimationFrame(step);
  }

  /** The screen hears the time and the marker at most every 66 ms unless they change. */
  function publish(t: number, force: boolean) {
    const p = latest.current;
    const player = playerRef.current;
    const markers = p.markers ?? [];
    const marker = markerAt(markers, t);
    const cue = frameLayers.captionKey ?? "";
    const key = `${player?.index ?? 0}|${cue}|${brollIndex(p.broll ?? [], t)}|${frameLayers.hookStart}|${marker}`;
    if (force) gate.current.reset();
    if (!gate.current.due(key, performance.now())) return;
    setTime(t);
    if (rootRef.current) rootRef.current.dataset.time = t.toFixed(3);
    p.onTime?.(t);
    p.onMarker?.(marker);
  }

  /** Zoom, captions, overlays, transitions, freezes and b-roll follow every frame. */
  function layers(t: number) {
    const p = latest.current;
    frameLayers.update(t, p);
    const items = p.broll ?? [];
    const i = brollIndex(items, t);
    setBrollShown((old) => (old === i ? old : i));
    bubbleLayer(items[i], t);
    for (let k = 0; k < items.length; k++) {
      const item = items[k]!;
      const el = brollRefs[k % 2]!.current;
      if (!el) continue;
      const near = k === i || (k === i + 1 && item.start - t <= 1 && item.start >= t);
      if (!near) continue;
      if (el.dataset.url !== item.url) {
        el.dataset.url = item.url;
        el.src = item.url;
      }
      const into = Math.max(0, t - item.start);
      const rate = item.prepared ? 1 : playbackRate(item.speed, into, item.duration);
      const pos = item.prepared
        ? into
        : (item.fileStart ?? 0) + sourcePosition(item.speed, into, item.duration);
      if (el.playbackRate !== rate) el.playbackRate = rate;
      const live = k === i && playerRef.current?.playing;
      const off = Math.abs(el.currentTime - pos);
      if (off > (live ? 0.25 : 0.1)) el.currentTime = pos;
      if (live && el.paused) playQuietly(el);
      if (!live && !el.paused) el.pause();
    }
  }

  /** The speaker's face from the visible main video, in its bubble, popping in and out. */
  function bubbleLayer(item: PlayerBroll | undefined, t: number) {
    const canvas = bubbleRef.current;
    const stage = stageRef.current;
    if (!canvas || !stage) return;
    const bubble = item && !item.matte ? item.bubble : undefined;
    const video = [aRef.current, bRef.current].find((v) => v && !v.hidden);
    if (!item || !bubble || !video) {
      canvas.hidden = true;
      return;
    }
    const box = stage.getBoundingClientRect();
    const W = box.width || 1;
    const H = box.height || 1;
    const g = bubbleGeometry({ width: W, height: H }, bubble.corner);
    canvas.hidden = false;
    canvas.style.left = `${g.x * 100}%`;
    canvas.style.top = `${g.y * 100}%`;
    canvas.style.width = `${g.size * 100}%`;
    canvas.style.borderRadius = bubble.shape === "rounded" ? "30%" : "50%";
    canvas.style.transform = `scale(${bubbleScale(t - item.start, item.duration)})`;
    const ctx = canvas.getContext("2d");
    const vw = video.videoWidth;
    const vh = video.videoHeight;
    if (!ctx || !vw || !vh || video.readyState < 2) return;
    // The face focus in the frame, back to the file's pixels through the picture's object-fit.
    const shown = fitRect(contained ? "contain" : "cover", vw, vh, W, H);
    const focus = bubble.focus ?? { x: 0.5, y: 0.4 };
    const scale = vw / shown.width;
    const side = Math.min(vw, vh) * 0.5;
    const cx = (focus.x * W - shown.x) * scale;
    const cy = (focus.y * H - shown.y) * scale;
    const sx = Math.min(Math.max(0, cx - side / 2), vw - side);
    const sy = Math.min(Math.max(0, cy - side / 2), vh - side);
    try {
      ctx.drawImage(video, sx, sy, side, side, 0, 0, canvas.width, canvas.height);
    } catch {
      // A frame not decoded yet is drawn on the next tick.
    }
  }

  const markers = props.markers ?? [];
  const markerIndex = markerAt(markers, time);
  const total = outStart + duration;
  const pick = props.pick;
  const musicName = props.music?.name ?? props.musicName;
  const shown = brollShown >= 0 ? (props.broll ?? [])[brollShown] : undefined;
  const style: CSSProperties = {
    width: size.width,
    aspectRatio: size.aspect,
    borderRadius: size.radius,
  };

  return (
    <div className="scene-player" ref={rootRef} data-swaps="0" data-time={outStart.toFixed(3)}>
      <div className="scene-player__frame" style={style}>
        {contained && props.poster && (
          <BlurBackdrop poster={props.poster} aspect={aspectOf(ratio)} />
        )}
        <div
          className="scene-player__stage"
          ref={(el) => {
            stageRef.current = el;
            frameLayers.stage = el;
          }}
        >
          <div className="scene-player__picture" ref={(el) => void (frameLayers.picture = el)}>
            <ColorLayer color={props.color ?? null}>
              {([aRef, bRef] as const).map((ref, slot) => (
                <video
                  key={slot}
                  ref={ref}
                  className="scene-player__video"
                  data-slot={slot}
                  playsInline
                  preload="auto"
                  hidden={active !== slot}
                  style={{ objectFit: contained ? "contain" : "cover" }}
                />
              ))}
            </ColorLayer>
          </div>
          {brollRefs.map((ref, k) => (
            <video
              key={`b${k}`}
              ref={ref}
              className="scene-player__broll"
              muted
              playsInline
              preload="auto"
              hidden={!shown || brollShown % 2 !== k}
              style={
                shown?.matte && !shown.prepared ? { transform: `scale(${shown.zoom ?? 1.15})` } : {}
              }
            />
          ))}
        </div>
        <StageOverlays layers={frameLayers} />
        <canvas
          ref={bubbleRef}
          className="scene-player__bubble"
          width={160}
          height={160}
          hidden
          data-freeze-skip
        />
        {shown && (
          <span className="scene-player__tag">
            {T.broll}
            {shown.matte ? ` · ${matteLabel(props.matte?.get(shown.id))}` : ""}
          </span>
        )}
        <TopOverlays layers={frameLayers} overlays={props.overlays} time={time} />
        {props.music && <audio ref={musicRef} src={props.music.url} loop preload="auto" />}
        {pick && (
          <button
            type="button"
            className="scene-player__pick"
            aria-label={pick.label ? T.pickLabel(pick.label) : T.pickDefault}
            onClick={(event) =>
              pick.onPick(
                pickPoint(
                  event.clientX,
                  event.clientY,
                  event.currentTarget.getBoundingClientRect(),
                ),
              )
            }
            onKeyDown={(event) => {
              if (event.key === "Escape") {
                event.preventDefault();
                pick.onCancel();
              }
            }}
            autoFocus
          >
            <span className="scene-player__pick-caption">{pick.label ?? T.pickCaptionDefault}</span>
            {pick.point && (
              <span
                className="scene-player__pick-point"
                style={{ left: `${pick.point.x * 100}%`, top: `${pick.point.y * 100}%` }}
              />
            )}
          </button>
        )}
      </div>
      <div className="scene-player__controls">
        <button
          type="button"
          className="btn btn-sm btn-primary"
          disabled={props.disabled || ranges.length === 0}
          onClick={() => (playing ? stop() : start())}
        >
          {playing ? (wholeClip ? T.stopClip : T.stopScene) : wholeClip ? T.playClip : T.playScene}
        </button>
        <SeekBar
          time={time}
          outStart={outStart}
          duration={duration}
          markers={markers}
          markerIndex={markerIndex}
          {...(props.zoomSpans ? { zoomSpans: props.zoomSpans } : {})}
          label={props.label ?? (wholeClip ? T.playClip : T.playScene)}
          onSeek={(t, how) => goTo(t, how === "jump" && (playerRef.current?.playing ?? false))}
        />
        <div className="scene-player__time">
          {clock(time)} / {clock(total)}
        </div>
        {wholeClip && (
          <div className="scene-player__music muted">
            {musicName ? (
              <span title={T.musicTip}>{T.music(musicName.replace(/\.[^.]+$/, ""))}</span>
            ) : (
              T.noMusic
            )}
          </div>
        )}
        {props.footer}
      </div>
    </div>
  );
}

function markerAt(markers: readonly PlayerMarker[], t: number): number {
  for (let i = 0; i < markers.length; i++) {
    const m = markers[i]!;
    if (m.start - 0.001 <= t && t < m.end - 0.001) return i;
  }
  return -1;
}

function brollIndex(items: readonly PlayerBroll[], t: number): number {
  return items.findIndex((b) => t >= b.start && t < b.start + b.duration);
}

function aspectOf(ratio: string): number {
  const [w, h] = ratio.split(":").map(Number);
  return w && h ? w / h : 9 / 16;
}
