// The scene player's playback: one range player over the two main videos for the component's
// life, the screen's requests (seek, jump, play from, play), the animation-frame loop that moves
// the layers, sounds, music and b-roll with it, and the throttled time the screen hears.
import { useEffect, useMemo, useRef, useState } from "react";
import { bubbleGeometry, bubbleScale, playbackRate, sourcePosition } from "../../lib/broll/layers";
import { RangePlayer } from "../../lib/players/rangePlayer";
import { fitRect, PublishGate } from "../../lib/players/rules";
import { FrameLayers, playQuietly, PreviewAudio } from "./layers";
import {
  brollIndex,
  bubbleSource,
  markerAt,
  type PlayerBroll,
  type ScenePlayerProps,
} from "./scenePlayerRules";

export function useScenePlayback(props: ScenePlayerProps, contained: boolean) {
  const { ranges, outStart = 0 } = props;
  const aRef = useRef<HTMLVideoElement>(null);
  const bRef = useRef<HTMLVideoElement>(null);
  const stageRef = useRef<HTMLDivElement | null>(null);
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
      if (near) followBroll(el, item, t, k === i && (playerRef.current?.playing ?? false));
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
    const { sx, sy, side } = bubbleSource({
      video: { width: vw, height: vh },
      stage: { width: W, height: H },
      shown: fitRect(contained ? "contain" : "cover", vw, vh, W, H),
      focus: bubble.focus,
    });
    try {
      ctx.drawImage(video, sx, sy, side, side, 0, 0, canvas.width, canvas.height);
    } catch {
      // A frame not decoded yet is drawn on the next tick.
    }
  }

  return {
    refs: { aRef, bRef, stageRef, bubbleRef, brollRefs, musicRef, rootRef },
    frameLayers,
    active,
    playing,
    time,
    duration,
    brollShown,
    goTo,
    start,
    stop,
    isPlaying: () => playerRef.current?.playing ?? false,
  };
}

/** A b-roll video kept at its place in the file (and its speed) while it is near or shown. */
function followBroll(el: HTMLVideoElement, item: PlayerBroll, t: number, live: boolean) {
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
  const off = Math.abs(el.currentTime - pos);
  if (off > (live ? 0.25 : 0.1)) el.currentTime = pos;
  if (live && el.paused) playQuietly(el);
  if (!live && !el.paused) el.pause();
}
