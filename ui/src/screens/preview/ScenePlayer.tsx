// The scene player of the storyboard: one scene or the whole clip of a talking-head edit played
// from its cut ranges on two video elements, with its zoom, b-roll cut-aways, sound effects,
// music, captions, a seek bar with scene markers, and the tap that picks a zoom point. Playback
// runs on animation frames; the screen hears about it at most every 66 ms.
import {
  type CSSProperties,
  type KeyboardEvent,
  useEffect,
  useMemo,
  useRef,
  useState,
} from "react";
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
import {
  fitRect,
  markerShares,
  musicNeedsSeek,
  pickPoint,
  playerFrame,
  popupLook,
  PublishGate,
  seekKey,
  soundsToStart,
} from "../../lib/players/rules";
import { matteLabel, type MatteState } from "../../lib/players/matteQueue";
import { transitionPreview, type TransitionKind } from "../../lib/motion/transitions";
import { freezeState } from "../../lib/popups/freezes";
import { drawVisibleMedia } from "./snapshot";
import type { ClipColor, LookTables } from "../../lib/players/colorLayer";
import { BlurBackdrop } from "./BlurBackdrop";
import { ColorLayer } from "./ColorLayer";
import "./players.css";

const T = thBoard.player;
const PREVIEW_FPS = 30;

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

export interface PlayerSound {
  id: string;
  t: number;
  gain: number;
  durationSec?: number;
  url: string;
  lead?: number;
}

export interface PlayerMusic {
  url: string;
  name: string;
  songSec?: number;
  gainAt(t: number): number;
}

/** A prepared hook or logo image: output times and its box in frame pixels. */
export interface OverlayImage {
  kind: string;
  url: string;
  start: number;
  duration: number;
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A keyword pop-up image over the whole frame, scaled around its centre (fractions). */
export interface PopupImage {
  url: string;
  start: number;
  duration: number;
  cx: number;
  cy: number;
}

/** The brand overlays of a preview, drawn in the frame the images were made for. */
export interface PlayerOverlays {
  frame: { width: number; height: number };
  images: readonly OverlayImage[];
  popups: readonly PopupImage[];
}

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
  /** Zoom spans shown under the seek bar (output times), titled with their label. */
  zoomSpans?: readonly { start: number; end: number; label: string }[];
  /** The picture's zoom at an output time: a scale and origin (fractions). */
  zoomAt?: (t: number) => { scale: number; x: number; y: number } | null;
  /** A caption drawer: its key changes when the cue or highlighted word does. */
  captionAt?: (t: number) => { key: string; draw(canvas: HTMLCanvasElement): void } | null;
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
  freezes?: {
    list: readonly { id: string; at: number; duration: number; arrow?: { x: number; y: number } }[];
    punch: boolean;
    /** Freeze id → its callout image. */
    callouts?: Readonly<Record<string, string | undefined>>;
  } | null;
  /** The transitions at the cuts, previewed roughly on the picture. */
  transitions?: {
    list: readonly { at: number; kind: TransitionKind }[];
    strength: "subtle" | "strong";
  } | null;
  /** The clip's colour settings, previewed on the picture. */
  color?: ClipColor | null;
  /** The channel's imported looks the colour may name. */
  looks?: LookTables;
  /** Playback starts (the screen asks for the played files' proxies first). */
  onPlay?(): void;
  /** Status lines under the bar (proxy state, matte summary). */
  footer?: React.ReactNode;
  disabled?: boolean;
}

export function ScenePlayer(props: ScenePlayerProps) {
  const { ranges, outStart = 0, ratio, wholeClip = false } = props;
  const aRef = useRef<HTMLVideoElement>(null);
  const bRef = useRef<HTMLVideoElement>(null);
  const picRef = useRef<HTMLDivElement>(null);
  const capRef = useRef<HTMLCanvasElement>(null);
  const hookRef = useRef<HTMLImageElement>(null);
  const popRef = useRef<HTMLImageElement>(null);
  const hookStart = useRef<number | null>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const veilRef = useRef<HTMLDivElement>(null);
  const ghostRef = useRef<HTMLCanvasElement>(null);
  const snapFor = useRef<number | null>(null);
  const stillRef = useRef<HTMLCanvasElement>(null);
  const flashRef = useRef<HTMLDivElement>(null);
  const calloutRef = useRef<HTMLImageElement>(null);
  const stillFor = useRef<string | null>(null);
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
  const capKey = useRef<string | null>(null);
  const sfx = useRef<{ prev: number; restart: boolean; playing: Map<string, HTMLAudioElement> }>({
    prev: 0,
    restart: true,
    playing: new Map(),
  });
  const musicPrev = useRef<number | null>(null);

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
      stopSounds();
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
    overlayLayers(time);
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
    sfx.current.restart = true;
    if (play) run();
    else {
      setPlaying(false);
      stopSounds();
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
    sfx.current.restart = true;
    musicPrev.current = null;
    run();
  }

  function stop() {
    playerRef.current?.pause();
    cancelAnimationFrame(frame.current);
    setPlaying(false);
    stopSounds();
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
      sounds(t, player.playing);
      music(t, player.playing);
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
    const cue = capKey.current ?? "";
    const key = `${player?.index ?? 0}|${cue}|${brollIndex(p.broll ?? [], t)}|${hookStart.current}|${marker}`;
    if (force) gate.current.reset();
    if (!gate.current.due(key, performance.now())) return;
    setTime(t);
    if (rootRef.current) rootRef.current.dataset.time = t.toFixed(3);
    p.onTime?.(t);
    p.onMarker?.(marker);
  }

  /** Zoom, captions and b-roll follow every frame. */
  function layers(t: number) {
    const p = latest.current;
    const pic = picRef.current;
    if (pic) {
      const z = p.zoomAt?.(t);
      pic.style.transform = z && z.scale > 1.0005 ? `scale(${z.scale})` : "";
      pic.style.transformOrigin = z ? `${z.x * 100}% ${z.y * 100}%` : "";
    }
    const canvas = capRef.current;
    if (canvas) {
      const cap = p.captionAt?.(t) ?? null;
      const key = cap?.key ?? null;
      if (key !== capKey.current) {
        capKey.current = key;
        const ctx = canvas.getContext("2d");
        ctx?.clearRect(0, 0, canvas.width, canvas.height);
        cap?.draw(canvas);
      }
    }
    overlayLayers(t);
    transitionLayers(t);
    freezeLayers(t);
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
      if (live && el.paused) void el.play().catch(() => {});
      if (!live && !el.paused) el.pause();
    }
  }

  /** The hook image over the frame while a hook item covers the time; the first pop-up shown. */
  function overlayLayers(t: number) {
    const bundle = latest.current.overlays;
    const hook = hookRef.current;
    if (hook) {
      const item = bundle?.images.find(
        (image) => image.kind === "hook" && t >= image.start && t < image.start + image.duration,
      );
      hookStart.current = item ? item.start : null;
      if (item && hook.getAttribute("src") !== item.url) hook.src = item.url;
      hook.hidden = !item;
    }
    const pop = popRef.current;
    if (pop) {
      let shown = false;
      for (const item of bundle?.popups ?? []) {
        const look = popupLook(t - item.start, item.duration);
        if (!look) continue;
        if (pop.getAttribute("src") !== item.url) pop.src = item.url;
        pop.style.transformOrigin = `${item.cx * 100}% ${item.cy * 100}%`;
        pop.style.transform = `scale(${look.scale})`;
        pop.style.opacity = String(look.opacity);
        shown = true;
        break;
      }
      pop.hidden = !shown;
    }
  }

  /**
   * The transition at the time: a transform and blur on the stage, a coloured veil, and for a
   * dissolve a snapshot of the last picture before the cut shown as a fading ghost after it.
   */
  function transitionLayers(t: number) {
    const stage = stageRef.current;
    const veil = veilRef.current;
    const ghost = ghostRef.current;
    if (!stage || !veil || !ghost) return;
    const spec = latest.current.transitions;
    const frame = stage.getBoundingClientRect();
    const state = spec?.list.length
      ? transitionPreview(
          spec.list,
          t,
          spec.strength,
          { width: frame.width || 1, height: frame.height || 1 },
          PREVIEW_FPS,
          frame.width > 0 ? frame.width / 1080 : 1,
        )
      : null;
    if (!state) {
      stage.style.transform = "";
      stage.style.filter = "";
      veil.hidden = true;
      ghost.hidden = true;
      return;
    }
    const moved = state.scale !== 1 || state.dx !== 0 || state.dy !== 0 || state.rotate !== 0;
    stage.style.transform = moved
      ? `translate(${state.dx}px, ${state.dy}px) rotate(${state.rotate}rad) scale(${state.scale})`
      : "";
    stage.style.filter = state.blur > 0 ? `blur(${state.blur}px)` : "";
    veil.hidden = !state.veil;
    if (state.veil) {
      veil.style.background = state.veil.color;
      veil.style.opacity = String(state.veil.alpha);
    }
    const at = t - state.u;
    if (state.kind === "fade" && state.u < 0 && snapFor.current !== at) {
      ghost.width = Math.max(2, Math.round(frame.width));
      ghost.height = Math.max(2, Math.round(frame.height));
      drawVisibleMedia(ghost, stage);
      snapFor.current = at;
    }
    ghost.hidden = !(state.kind === "fade" && state.u >= 0 && snapFor.current === at);
    if (!ghost.hidden) ghost.style.opacity = String(state.dissolve);
  }

  /** At a freeze's start the visible picture is drawn once into the still shown through it. */
  function freezeLayers(t: number) {
    const still = stillRef.current;
    const flash = flashRef.current;
    const callout = calloutRef.current;
    const stage = stageRef.current;
    if (!still || !flash || !callout || !stage) return;
    const spec = latest.current.freezes;
    const freeze = spec?.list.find((f) => t >= f.at && t < f.at + f.duration);
    if (!spec || !freeze) {
      stillFor.current = null;
      still.hidden = true;
      flash.hidden = true;
      callout.hidden = true;
      return;
    }
    if (stillFor.current !== freeze.id) {
      const box = stage.getBoundingClientRect();
      still.width = Math.max(2, Math.round(box.width));
      still.height = Math.max(2, Math.round(box.height));
      drawVisibleMedia(still, stage);
      stillFor.current = freeze.id;
    }
    const look = freezeState(t - freeze.at, spec.punch, freeze.arrow);
    still.hidden = false;
    still.style.transformOrigin = `${look.origin.x * 100}% ${look.origin.y * 100}%`;
    still.style.transform = look.scale > 1.0005 ? `scale(${look.scale})` : "";
    flash.hidden = look.flash <= 0;
    flash.style.opacity = String(look.flash);
    const image = spec.callouts?.[freeze.id];
    callout.hidden = !image;
    if (image) {
      if (callout.getAttribute("src") !== image) callout.src = image;
      callout.style.opacity = String(look.callout);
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

  function sounds(t: number, live: boolean) {
    const state = sfx.current;
    const hits = latest.current.sounds ?? [];
    if (!live) {
      stopSounds();
      return;
    }
    const plan = soundsToStart(hits, state.prev, t, state.restart);
    state.restart = false;
    state.prev = t;
    if (plan.stopAll) stopSounds();
    for (const s of plan.start) {
      const hit = hits.find((h) => h.id === s.id);
      if (!hit) continue;
      const audio = new Audio(hit.url);
      audio.volume = s.gain;
      audio.currentTime = s.offset;
      void audio.play().catch(() => {});
      state.playing.set(s.id, audio);
      audio.onended = () => state.playing.delete(s.id);
    }
  }

  function stopSounds() {
    for (const a of sfx.current.playing.values()) a.pause();
    sfx.current.playing.clear();
  }

  function music(t: number, live: boolean) {
    const m = latest.current.music;
    const el = musicRef.current;
    if (!m || !el) return;
    if (!live) {
      el.pause();
      return;
    }
    el.volume = Math.min(1, Math.max(0, m.gainAt(t)));
    const song = m.songSec && m.songSec > 0 ? m.songSec : el.duration;
    const target = song > 0 && Number.isFinite(song) ? ((t % song) + song) % song : Math.max(0, t);
    const jumped = musicPrev.current === null ? Infinity : t - musicPrev.current;
    musicPrev.current = t;
    if (
      musicNeedsSeek({
        paused: el.paused,
        jumped,
        elementTime: el.currentTime,
        target,
        songSec: Number.isFinite(song) ? song : 0,
      })
    ) {
      el.currentTime = target;
    }
    if (el.paused) void el.play().catch(() => {});
  }

  const markers = props.markers ?? [];
  const markerIndex = markerAt(markers, time);
  const total = outStart + duration;
  const onBarKey = (event: KeyboardEvent<HTMLInputElement>) => {
    const next = seekKey(
      event.key,
      event.shiftKey,
      time - outStart,
      duration,
      markers.map((m) => ({ start: m.start - outStart })),
    );
    if (next === null) return;
    event.preventDefault();
    goTo(outStart + next, playerRef.current?.playing ?? false);
  };
  const pick = props.pick;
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
        <div className="scene-player__stage" ref={stageRef}>
          <div className="scene-player__picture" ref={picRef}>
            <ColorLayer
              color={props.color ?? null}
              {...(props.looks ? { looks: props.looks } : {})}
            >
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
        <canvas ref={ghostRef} className="scene-player__ghost" hidden data-freeze-skip />
        <canvas ref={stillRef} className="scene-player__still" hidden data-freeze-skip />
        <div ref={flashRef} className="scene-player__flash" hidden data-freeze-skip />
        <img ref={calloutRef} className="scene-player__callout" alt="" hidden data-freeze-skip />
        <div ref={veilRef} className="scene-player__veil" hidden />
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
        <canvas ref={capRef} className="scene-player__captions" width={540} height={960} />
        {props.overlays && (
          <>
            {props.overlays.images
              .filter((image) => image.kind === "logo")
              .map((image) => (
                <img
                  key={image.url}
                  className="scene-player__logo"
                  alt=""
                  src={image.url}
                  hidden={!(time >= image.start && time < image.start + image.duration)}
                  style={{
                    left: `${(image.x / props.overlays!.frame.width) * 100}%`,
                    top: `${(image.y / props.overlays!.frame.height) * 100}%`,
                    width: `${(image.width / props.overlays!.frame.width) * 100}%`,
                    height: `${(image.height / props.overlays!.frame.height) * 100}%`,
                  }}
                />
              ))}
            <img ref={popRef} className="scene-player__overlay" alt="" hidden />
            <img ref={hookRef} className="scene-player__overlay" alt="" hidden />
          </>
        )}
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
        {markers.length > 1 && (
          <div className="scene-player__markers">
            {markers.map((m, i) => {
              const share = markerShares(markers)[i]!;
              return (
                <button
                  key={m.id}
                  type="button"
                  className={i === markerIndex ? "is-current" : undefined}
                  style={{ flexGrow: share }}
                  title={`${m.label} · ${clock(m.start)}`}
                  aria-label={T.sceneButton(m.label, clock(m.start))}
                  onClick={() => goTo(m.start, playerRef.current?.playing ?? false)}
                />
              );
            })}
          </div>
        )}
        <input
          type="range"
          className="scene-player__bar"
          min={0}
          max={Math.max(0.1, Math.round(duration * 10) / 10)}
          step={0.1}
          value={Math.round((time - outStart) * 10) / 10}
          aria-label={props.label ?? (wholeClip ? T.playClip : T.playScene)}
          aria-valuetext={
            T.seekValue(clock(time), clock(total)) +
            (markerIndex >= 0 ? T.seekScene(markers[markerIndex]!.label) : "")
          }
          onChange={(event) => goTo(outStart + Number(event.target.value), false)}
          onKeyDown={onBarKey}
        />
        {props.zoomSpans && props.zoomSpans.length > 0 && duration > 0 && (
          <div className="scene-player__zoom-spans" style={{ position: "relative", height: 4 }}>
            {props.zoomSpans.map((span, i) => (
              <span
                key={i}
                title={span.label}
                style={{
                  position: "absolute",
                  top: 0,
                  height: 4,
                  borderRadius: 2,
                  background: "#F59E0B",
                  left: `${(Math.max(0, span.start - outStart) / duration) * 100}%`,
                  width: `${(Math.max(0, Math.min(span.end, outStart + duration) - Math.max(span.start, outStart)) / duration) * 100}%`,
                }}
              />
            ))}
          </div>
        )}
        <div className="scene-player__time">
          {clock(time)} / {clock(total)}
        </div>
        {wholeClip && (
          <div className="scene-player__music muted">
            {props.music ? (
              <span title={T.musicTip}>{T.music(props.music.name.replace(/\.[^.]+$/, ""))}</span>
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
