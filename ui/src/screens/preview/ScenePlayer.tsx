// The scene player of the storyboard: one scene or the whole clip of a talking-head edit played
// from its cut ranges on two video elements, with its zoom, b-roll cut-aways, sound effects,
// music, captions, a seek bar with scene markers, and the tap that picks a zoom point. Playback
// runs on animation frames; the screen hears about it at most every 66 ms.
import type { CSSProperties } from "react";
import { clock } from "../../lib/cut/replan";
import { thBoard } from "../../i18n/thBoard";
import { pickPoint, playerFrame } from "../../lib/players/rules";
import { matteLabel } from "../../lib/players/matteQueue";
import { StageOverlays, TopOverlays } from "./layers";
import { BlurBackdrop } from "./BlurBackdrop";
import { ColorLayer } from "./ColorLayer";
import { SeekBar } from "./SeekBar";
import { aspectOf, markerAt, type ScenePlayerProps } from "./scenePlayerRules";
import { useScenePlayback } from "./useScenePlayback";
import "./players.css";

const T = thBoard.player;

export type {
  PlayerBroll,
  PlayerMarker,
  PlayerRequest,
  ScenePlayerProps,
} from "./scenePlayerRules";
export type { OverlayImage, PlayerMusic, PlayerOverlays, PlayerSound, PopupImage } from "./layers";

export function ScenePlayer(props: ScenePlayerProps) {
  const { ranges, outStart = 0, ratio, wholeClip = false } = props;
  const contained = props.framing !== undefined && props.framing !== "face";
  const playback = useScenePlayback(props, contained);
  const { refs, frameLayers, active, playing, time, duration, brollShown } = playback;
  const size = playerFrame(ratio, "scene", props.maxWidth);
  const markers = props.markers ?? [];
  const total = outStart + duration;
  const musicName = props.music?.name ?? props.musicName;
  const shown = brollShown >= 0 ? (props.broll ?? [])[brollShown] : undefined;
  const style: CSSProperties = {
    width: size.width,
    aspectRatio: size.aspect,
    borderRadius: size.radius,
  };

  return (
    <div className="scene-player" ref={refs.rootRef} data-swaps="0" data-time={outStart.toFixed(3)}>
      <div className="scene-player__frame" style={style}>
        {contained && props.poster && (
          <BlurBackdrop poster={props.poster} aspect={aspectOf(ratio)} />
        )}
        <div
          className="scene-player__stage"
          ref={(el) => {
            refs.stageRef.current = el;
            frameLayers.stage = el;
          }}
        >
          <div className="scene-player__picture" ref={(el) => void (frameLayers.picture = el)}>
            <ColorLayer
              color={props.color ?? null}
              {...(props.looks ? { looks: props.looks } : {})}
            >
              {([refs.aRef, refs.bRef] as const).map((ref, slot) => (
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
          {refs.brollRefs.map((ref, k) => (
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
          ref={refs.bubbleRef}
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
        {props.music && <audio ref={refs.musicRef} src={props.music.url} loop preload="auto" />}
        {props.pick && <PickLayer pick={props.pick} />}
      </div>
      <div className="scene-player__controls">
        <button
          type="button"
          className="btn btn-sm btn-primary"
          disabled={props.disabled || ranges.length === 0}
          onClick={() => (playing ? playback.stop() : playback.start())}
        >
          {playing ? (wholeClip ? T.stopClip : T.stopScene) : wholeClip ? T.playClip : T.playScene}
        </button>
        <SeekBar
          time={time}
          outStart={outStart}
          duration={duration}
          markers={markers}
          markerIndex={markerAt(markers, time)}
          {...(props.zoomSpans ? { zoomSpans: props.zoomSpans } : {})}
          label={props.label ?? (wholeClip ? T.playClip : T.playScene)}
          onSeek={(t, how) => playback.goTo(t, how === "jump" && playback.isPlaying())}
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

/** The tap over the picture that picks a point; Escape gives the pick up. */
function PickLayer({ pick }: { pick: NonNullable<ScenePlayerProps["pick"]> }) {
  return (
    <button
      type="button"
      className="scene-player__pick"
      aria-label={pick.label ? T.pickLabel(pick.label) : T.pickDefault}
      onClick={(event) =>
        pick.onPick(
          pickPoint(event.clientX, event.clientY, event.currentTarget.getBoundingClientRect()),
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
  );
}
