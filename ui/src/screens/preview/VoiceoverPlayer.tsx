// The whole-clip player of a voice-over clip: segments of video, pictures and cards under a
// separate voice track, played by the page's clock rather than by a media element. Video
// segments take turns on two video elements, voice lines on two audio elements; stills move with
// their motion, cards are drawn from their prepared animation, screen recordings sit in their
// device frame, and a scene without a picture shows its text on the brand colour. Captions,
// overlays, transitions, freezes, sounds and music are drawn as in the scene player.
import type { CSSProperties } from "react";
import { clock } from "../../lib/cut/replan";
import { playerFrame } from "../../lib/players/rules";
import { markerIndexAt } from "../../lib/preview/clipPreview";
import { mixColour } from "../../lib/style";
import { thBoard } from "../../i18n/thBoard";
import { thPreview } from "../../i18n/thPreview";
import { StageOverlays, TopOverlays } from "./layers";
import { SeekBar } from "./SeekBar";
import { useVoiceoverPlayback } from "./useVoiceoverPlayback";
import type { VoiceoverPlayerProps } from "./voiceoverPlayerRules";
import "./players.css";

const T = thBoard.player;
const V = thPreview.voiceover;

export function VoiceoverPlayer(props: VoiceoverPlayerProps) {
  const { montage, ratio } = props;
  const playback = useVoiceoverPlayback(props);
  const { refs, frameLayers, time, playing, index } = playback;
  const size = playerFrame(ratio, "voiceover", props.maxWidth);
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
      ref={refs.rootRef}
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
            <img
              ref={refs.imageRef}
              className="vo-player__image"
              alt=""
              hidden
              onError={(event) => {
                const image = event.currentTarget;
                image.dataset.broken = image.getAttribute("src") ?? "";
                image.hidden = true;
              }}
            />
            {refs.videoRefs.map((ref, slot) => (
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
            <canvas ref={refs.cardRef} className="vo-player__card" hidden />
            <canvas ref={refs.deviceRef} className="vo-player__device" hidden />
            <img ref={refs.deviceImageRef} className="vo-player__device" alt="" hidden />
          </div>
        </div>
        <StageOverlays layers={frameLayers} />
        <TopOverlays layers={frameLayers} overlays={props.overlays} time={time} />
        {refs.voiceRefs.map((ref, slot) => (
          <audio key={slot} ref={ref} preload="auto" data-voice={slot} />
        ))}
        {props.music && <audio ref={refs.musicRef} src={props.music.url} loop preload="auto" />}
      </div>
      <div className="scene-player__controls">
        <button
          type="button"
          className="btn btn-sm btn-primary"
          disabled={props.disabled || montage.segments.length === 0}
          onClick={() => (playing ? playback.stop() : playback.start())}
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
          onSeek={(t, how) => playback.goTo(t, how === "jump" && playback.isPlaying())}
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
