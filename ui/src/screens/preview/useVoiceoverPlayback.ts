// The voice-over player's playback: one montage player over the two video and two voice
// elements for the component's life, the screen's requests, the animation-frame loop that paints
// the segment and moves sounds and music with it, and the throttled time and scene the screen
// hears.
import { useEffect, useMemo, useRef, useState } from "react";
import { MontagePlayer } from "../../lib/players/montagePlayer";
import { previewFrame, PublishGate } from "../../lib/players/rules";
import { markerIndexAt } from "../../lib/preview/clipPreview";
import { FrameLayers, PreviewAudio } from "./layers";
import { paintSegment } from "./voiceoverPaint";
import type { VoiceoverPlayerProps } from "./voiceoverPlayerRules";

export function useVoiceoverPlayback(props: VoiceoverPlayerProps) {
  const { montage, ratio } = props;
  const videoRefs = [useRef<HTMLVideoElement>(null), useRef<HTMLVideoElement>(null)];
  const voiceRefs = [useRef<HTMLAudioElement>(null), useRef<HTMLAudioElement>(null)];
  const imageRef = useRef<HTMLImageElement>(null);
  const cardRef = useRef<HTMLCanvasElement>(null);
  const deviceRef = useRef<HTMLCanvasElement>(null);
  const deviceImageRef = useRef<HTMLImageElement>(null);
  const musicRef = useRef<HTMLAudioElement>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const playerRef = useRef<MontagePlayer | null>(null);
  const frameLayers = useRef(new FrameLayers()).current;
  const audio = useRef(new PreviewAudio()).current;
  const gate = useRef(new PublishGate());
  const frameId = useRef(0);
  const deviceFor = useRef<string | null>(null);
  const latest = useRef(props);
  latest.current = props;
  const [time, setTime] = useState(0);
  const [playing, setPlaying] = useState(false);
  const [index, setIndex] = useState(-1);
  const [active, setActive] = useState<0 | 1>(0);
  const frame = useMemo(() => previewFrame(ratio), [ratio]);

  useEffect(() => {
    const [a, b] = videoRefs.map((r) => r.current);
    const [va, vb] = voiceRefs.map((r) => r.current);
    if (!a || !b || !va || !vb) return;
    const player = new MontagePlayer([a, b], [va, vb], {
      onSegment: (i) => setIndex(i),
      onSwap: (slot) => {
        setActive(slot);
        if (rootRef.current) rootRef.current.dataset.swaps = String(player.swaps);
      },
      onEnd: () => stop(),
    });
    playerRef.current = player;
    return () => {
      player.dispose();
      playerRef.current = null;
      cancelAnimationFrame(frameId.current);
      audio.stopSounds();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // A changed clip keeps the playhead; the picture is redrawn at once.
  useEffect(() => {
    const player = playerRef.current;
    if (!player) return;
    player.setMontage(montage.segments, montage.total, (path) => latest.current.resolve(path));
    paint(player.time);
    publish(player.time, true);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [montage]);

  useEffect(() => {
    paint(playerRef.current?.time ?? 0);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.overlays, props.cards, props.devices, index, active]);

  useEffect(() => {
    if (props.seek) goTo(props.seek.t ?? 0, false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.seek?.n]);
  useEffect(() => {
    if (props.playFrom) goTo(props.playFrom.t ?? 0, true);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.playFrom?.n]);
  useEffect(() => {
    if (props.play) start();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.play?.n]);

  function goTo(t: number, play: boolean) {
    const player = playerRef.current;
    if (!player) return;
    player.seek(t);
    audio.restart();
    if (play) start();
    else if (player.playing) run();
    else {
      paint(player.time);
      publish(player.time, true);
    }
  }

  function start() {
    const player = playerRef.current;
    if (!player || montage.segments.length === 0 || latest.current.disabled) return;
    player.play();
    audio.restart();
    run();
  }

  function stop() {
    playerRef.current?.pause();
    cancelAnimationFrame(frameId.current);
    setPlaying(false);
    audio.stopSounds();
    musicRef.current?.pause();
    publish(playerRef.current?.time ?? 0, true);
  }

  function run() {
    setPlaying(true);
    cancelAnimationFrame(frameId.current);
    const step = () => {
      const player = playerRef.current;
      if (!player) return;
      const t = player.tick();
      paint(t);
      const p = latest.current;
      audio.sounds(t, player.playing, p.sounds ?? []);
      audio.music(t, player.playing, p.music, musicRef.current);
      publish(t, !player.playing);
      if (player.playing) frameId.current = requestAnimationFrame(step);
      else setPlaying(false);
    };
    frameId.current = requestAnimationFrame(step);
  }

  /** The screen hears the time and the scene at most every 66 ms unless they change. */
  function publish(t: number, force: boolean) {
    const p = latest.current;
    const player = playerRef.current;
    const i = markerIndexAt(montage.segments, t);
    const key = `${i}|${frameLayers.captionKey ?? ""}|${frameLayers.hookStart}`;
    if (force) gate.current.reset();
    if (!gate.current.due(key, performance.now())) return;
    setTime(t);
    if (rootRef.current) rootRef.current.dataset.time = t.toFixed(3);
    p.onTime?.(t);
    const shown = (player?.playing ?? false) || t > 0;
    p.onScene?.(shown && i >= 0 ? (montage.segments[i]?.sceneId ?? null) : null);
  }

  /** The segment's picture at `t` and the layers over it. */
  function paint(t: number) {
    const p = latest.current;
    const segment = montage.segments[markerIndexAt(montage.segments, t)];
    deviceFor.current = paintSegment(
      {
        videos: videoRefs.map((ref) => ref.current),
        activeVideo: playerRef.current?.active ?? 0,
        device: deviceRef.current,
        deviceImage: deviceImageRef.current,
        image: imageRef.current,
        card: cardRef.current,
      },
      segment,
      t,
      frame,
      p,
      deviceFor.current,
    );
    frameLayers.update(t, p);
  }

  return {
    refs: { videoRefs, voiceRefs, imageRef, cardRef, deviceRef, deviceImageRef, musicRef, rootRef },
    frameLayers,
    time,
    playing,
    index,
    goTo,
    start,
    stop,
    isPlaying: () => playerRef.current?.playing ?? false,
  };
}
