// The whole-clip player of a voice-over clip: segments of video, pictures and cards under a
// separate voice track, played by the page's clock rather than by a media element. Video
// segments take turns on two video elements, voice lines on two audio elements; stills move with
// their motion, cards are drawn from their prepared animation, screen recordings sit in their
// device frame, and a scene without a picture shows its text on the brand colour. Captions,
// overlays, transitions, freezes, sounds and music are drawn as in the scene player.
import { type CSSProperties, useEffect, useMemo, useRef, useState } from "react";
import { drawCardFrame } from "../../lib/cards/draw";
import type { PreparedCard } from "../../lib/cards/encode";
import type { Ctx2D } from "../../lib/captions";
import { clock } from "../../lib/cut/replan";
import { deviceLayout, drawDeviceFrame, recordingScreen } from "../../lib/finish/devices";
import type { FrameChoice } from "../../lib/finish/devices";
import { MontagePlayer } from "../../lib/players/montagePlayer";
import { playerFrame, previewFrame, PublishGate } from "../../lib/players/rules";
import {
  markerIndexAt,
  stillMotion,
  type Montage,
  type MontageSegment,
} from "../../lib/preview/clipPreview";
import type { Ratio } from "../../lib/project/types";
import { mixColour } from "../../lib/style";
import { thBoard } from "../../i18n/thBoard";
import { thPreview } from "../../i18n/thPreview";
import {
  FrameLayers,
  PreviewAudio,
  StageOverlays,
  TopOverlays,
  type CaptionAt,
  type PlayerFreezes,
  type PlayerMusic,
  type PlayerOverlays,
  type PlayerSound,
  type PlayerTransitions,
} from "./layers";
import type { PlayerRequest } from "./ScenePlayer";
import { SeekBar } from "./SeekBar";
import "./players.css";

const T = thBoard.player;
const V = thPreview.voiceover;

export interface VoiceoverPlayerProps {
  montage: Montage;
  ratio: Ratio;
  maxWidth?: number;
  /** A segment's file (as the clip stores it) → the URL to load. */
  resolve(path: string): string;
  /** The scenes' texts, shown on the brand colour where a scene has no picture. */
  texts?: Readonly<Record<string, string>>;
  brandColor?: string;
  /** Card animations per scene id, prepared for `cardFrame(ratio)`. */
  cards?: Readonly<Record<string, PreparedCard | undefined>>;
  /** The device frame around screen recordings. */
  screenFrame?: FrameChoice;
  /** Some scene timings are estimates (their voice is not made yet). */
  estimated?: boolean;
  captionAt?: CaptionAt;
  overlays?: PlayerOverlays | null;
  transitions?: PlayerTransitions | null;
  freezes?: PlayerFreezes | null;
  sounds?: readonly PlayerSound[];
  music?: PlayerMusic | null;
  musicName?: string;
  seek?: PlayerRequest | null;
  playFrom?: PlayerRequest | null;
  play?: PlayerRequest | null;
  onTime?(t: number): void;
  /** The scene at the playhead, while playing or once past the start; null otherwise. */
  onScene?(sceneId: string | null): void;
  label?: string;
  disabled?: boolean;
}

/** The frame card animations are prepared for: half of the preview frame. */
export function cardFrame(ratio: string): { width: number; height: number } {
  const frame = previewFrame(ratio);
  return { width: Math.round(frame.width / 2), height: Math.round(frame.height / 2) };
}

/** Where a screen recording's video goes, in fractions of the frame, and its device layout. */
export function screenPlacement(
  segment: Extract<MontageSegment["visual"], { kind: "video" }>,
  frame: { width: number; height: number },
  choice: FrameChoice,
): {
  video: { left: number; top: number; width: number; height: number };
  device: ReturnType<typeof deviceLayout> | null;
} | null {
  const src = segment.screen?.src;
  if (!src) return null;
  const rect = recordingScreen({ sceneId: "", file: "", width: src.w, height: src.h }) ?? {
    x: 0,
    y: 0,
    w: src.w,
    h: src.h,
  };
  const kind =
    choice === "phone" || choice === "browser"
      ? choice
      : choice === "auto"
        ? rect.h > rect.w
          ? "phone"
          : "browser"
        : null;
  const { width: W, height: H } = frame;
  let box = { x: 0, y: 0, w: W, h: H };
  let device: ReturnType<typeof deviceLayout> | null = null;
  if (kind) {
    device = deviceLayout(frame, kind, rect.w / rect.h, undefined);
    box = device.screen;
  }
  // The recorded page covers the box, kept at its focus.
  const s = Math.max(box.w / rect.w, box.h / rect.h);
  const fx = segment.focus?.x ?? 0.5;
  const fy = segment.focus?.y ?? 0.5;
  const clampTo = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
  const left = clampTo(
    box.x + box.w / 2 - (rect.x + fx * rect.w) * s,
    box.x + box.w - (rect.x + rect.w) * s,
    box.x - rect.x * s,
  );
  const top = clampTo(
    box.y + box.h / 2 - (rect.y + fy * rect.h) * s,
    box.y + box.h - (rect.y + rect.h) * s,
    box.y - rect.y * s,
  );
  return {
    video: { left: left / W, top: top / H, width: (src.w * s) / W, height: (src.h * s) / H },
    device,
  };
}

function motionStyle(
  segment: MontageSegment,
  t: number,
): { transform: string; transformOrigin: string } {
  const v = segment.visual;
  if (v.kind !== "image" && v.kind !== "video") return { transform: "", transformOrigin: "" };
  const length = segment.end - segment.start;
  const p = length > 0 ? (t - segment.start) / length : 0;
  const look = stillMotion(v.motion, p, v.zoom, v.focus);
  if (!look) return { transform: "", transformOrigin: "" };
  return {
    transform: `translate(${look.x}%, ${look.y}%) scale(${look.scale})`,
    transformOrigin: look.origin,
  };
}

export function VoiceoverPlayer(props: VoiceoverPlayerProps) {
  const { montage, ratio } = props;
  const videoRefs = [useRef<HTMLVideoElement>(null), useRef<HTMLVideoElement>(null)];
  const voiceRefs = [useRef<HTMLAudioElement>(null), useRef<HTMLAudioElement>(null)];
  const imageRef = useRef<HTMLImageElement>(null);
  const cardRef = useRef<HTMLCanvasElement>(null);
  const deviceRef = useRef<HTMLCanvasElement>(null);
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
  const size = playerFrame(ratio, "voiceover", props.maxWidth);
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
  }, [props.overlays, props.cards, index, active]);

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
    const i = markerIndexAt(montage.segments, t);
    const segment = montage.segments[i];
    const visual = segment?.visual;
    const player = playerRef.current;
    const motion = segment ? motionStyle(segment, t) : { transform: "", transformOrigin: "" };
    const placement =
      visual?.kind === "video" && visual.screen
        ? screenPlacement(visual, frame, p.screenFrame ?? "none")
        : null;
    videoRefs.forEach((ref, slot) => {
      const el = ref.current;
      if (!el) return;
      const shown = visual?.kind === "video" && slot === (player?.active ?? 0);
      el.hidden = !shown;
      if (!shown) return;
      if (placement) {
        const v = placement.video;
        el.style.left = `${v.left * 100}%`;
        el.style.top = `${v.top * 100}%`;
        el.style.width = `${v.width * 100}%`;
        el.style.height = `${v.height * 100}%`;
        el.style.objectFit = "fill";
        el.style.transform = "";
      } else {
        el.style.left = el.style.top = "";
        el.style.width = el.style.height = "";
        el.style.objectFit = "cover";
        el.style.transform = motion.transform;
        el.style.transformOrigin = motion.transformOrigin;
      }
    });
    const device = deviceRef.current;
    if (device) {
      const layout = placement?.device ?? null;
      device.hidden = !layout;
      const key = layout ? JSON.stringify([layout, p.brandColor]) : null;
      if (layout && key !== deviceFor.current) {
        device.width = Math.max(2, Math.round(frame.width / 2));
        device.height = Math.max(2, Math.round(frame.height / 2));
        const ctx = device.getContext("2d");
        if (ctx) {
          ctx.setTransform(0.5, 0, 0, 0.5, 0, 0);
          drawDeviceFrame(ctx, frame, layout, p.brandColor ?? "#2563EB", "Kanit", "");
        }
      }
      deviceFor.current = key;
    }
    const image = imageRef.current;
    if (image) {
      image.hidden = visual?.kind !== "image";
      if (visual?.kind === "image") {
        const url = p.resolve(visual.path);
        if (image.getAttribute("src") !== url) image.src = url;
        image.style.transform = motion.transform;
        image.style.transformOrigin = motion.transformOrigin;
      }
    }
    const card = cardRef.current;
    if (card) {
      const prepared = visual?.kind === "card" && segment ? p.cards?.[segment.sceneId] : undefined;
      card.hidden = !prepared;
      if (prepared && segment) {
        const { width, height } = prepared.scene.frame;
        if (card.width !== width) card.width = width;
        if (card.height !== height) card.height = height;
        const ctx = card.getContext("2d") as Ctx2D | null;
        const into = Math.min(Math.max(0, t - segment.start), segment.end - segment.start - 0.02);
        if (ctx) drawCardFrame(ctx, prepared.scene, Math.max(0, into), prepared.assets);
      }
    }
    frameLayers.update(t, p);
  }

  const markers = montage.markers;
  const markerIndex = markerIndexAt(markers, time);
  const segment = montage.segments[index];
  const plain =
    segment &&
    (segment.visual.kind === "none" ||
      (segment.visual.kind === "card" && !props.cards?.[segment.sceneId]));
  const brand = props.brandColor ?? "#2563EB";
  const style: CSSProperties = {
    width: size.width,
    aspectRatio: size.aspect,
    borderRadius: size.radius,
  };
  const musicName = props.music?.name ?? props.musicName;

  return (
    <div
      className="scene-player vo-player"
      ref={rootRef}
      data-swaps="0"
      data-time="0.000"
      data-segment={segment?.visual.kind ?? "none"}
    >
      <div className="scene-player__frame" style={style}>
        <div className="scene-player__stage" ref={(el) => void (frameLayers.stage = el)}>
          <div className="scene-player__picture" ref={(el) => void (frameLayers.picture = el)}>
            {plain && (
              <div
                className="vo-player__text"
                style={{
                  background: `linear-gradient(160deg, ${brand}, ${mixColour(brand, "#000000", 0.45)})`,
                }}
              >
                {props.texts?.[segment.sceneId] ?? ""}
              </div>
            )}
            <img ref={imageRef} className="vo-player__image" alt="" hidden />
            {videoRefs.map((ref, slot) => (
              <video
                key={slot}
                ref={ref}
                className="scene-player__video vo-player__video"
                data-slot={slot}
                playsInline
                preload="auto"
                hidden
              />
            ))}
            <canvas ref={cardRef} className="vo-player__card" hidden />
            <canvas ref={deviceRef} className="vo-player__device" hidden />
          </div>
        </div>
        <StageOverlays layers={frameLayers} />
        <TopOverlays layers={frameLayers} overlays={props.overlays} time={time} />
        {voiceRefs.map((ref, slot) => (
          <audio key={slot} ref={ref} preload="auto" data-voice={slot} />
        ))}
        {props.music && <audio ref={musicRef} src={props.music.url} loop preload="auto" />}
      </div>
      <div className="scene-player__controls">
        <button
          type="button"
          className="btn btn-sm btn-primary"
          disabled={props.disabled || montage.segments.length === 0}
          onClick={() => (playing ? stop() : start())}
        >
          {playing ? T.stopClip : T.playClip}
        </button>
        <SeekBar
          time={time}
          outStart={0}
          duration={montage.total}
          markers={markers}
          markerIndex={markerIndex}
          label={props.label ?? T.playClip}
          onSeek={(t, how) => goTo(t, how === "jump" && (playerRef.current?.playing ?? false))}
        />
        <div className="scene-player__time">
          {clock(time)} / {clock(montage.total)}
        </div>
        <div className="scene-player__music muted">
          {musicName ? (
            <span title={V.musicTip}>{V.music(musicName.replace(/\.[^.]+$/, ""))}</span>
          ) : (
            V.noMusic
          )}
          {props.estimated && <span title={V.estimatedTip}>{V.estimated}</span>}
        </div>
      </div>
    </div>
  );
}
