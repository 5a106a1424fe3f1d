// The layers both preview players draw over their picture, every frame and on each position
// change while paused: the zoom of the picture, the captions (redrawn only when the cue's state
// key changes), the hook, logo and keyword pop-up images, the transition look with its snapshot
// ghost, and a freeze's still with its punch, flash and callout; and the sounds and music that
// follow the clock.
import { transitionPreview, type TransitionKind } from "../../lib/motion/transitions";
import { freezeState } from "../../lib/popups/freezes";
import { musicNeedsSeek, popupLook, soundsToStart } from "../../lib/players/rules";
import { drawVisibleMedia } from "./snapshot";

const PREVIEW_FPS = 30;

/** Starts a media element; a refused or unsupported play leaves it as it is. */
export function playQuietly(el: HTMLMediaElement): void {
  try {
    void Promise.resolve(el.play()).catch(() => undefined);
  } catch {
    // Nothing to play yet; the next frame tries again.
  }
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

export interface PlayerFreezes {
  list: readonly { id: string; at: number; duration: number; arrow?: { x: number; y: number } }[];
  punch: boolean;
  /** Freeze id → its callout image. */
  callouts?: Readonly<Record<string, string | undefined>>;
}

export interface PlayerTransitions {
  list: readonly { at: number; kind: TransitionKind }[];
  strength: "subtle" | "strong";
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

export type CaptionAt = (
  t: number,
) => { key: string; draw(canvas: HTMLCanvasElement): void } | null;
export type ZoomAt = (t: number) => { scale: number; x: number; y: number } | null;

export interface LayerInputs {
  zoomAt?: ZoomAt | undefined;
  captionAt?: CaptionAt | undefined;
  overlays?: PlayerOverlays | null | undefined;
  transitions?: PlayerTransitions | null | undefined;
  freezes?: PlayerFreezes | null | undefined;
}

/** The elements of the layers and what they remember between frames. */
export class FrameLayers {
  picture: HTMLElement | null = null;
  stage: HTMLElement | null = null;
  captions: HTMLCanvasElement | null = null;
  hook: HTMLImageElement | null = null;
  pop: HTMLImageElement | null = null;
  veil: HTMLDivElement | null = null;
  ghost: HTMLCanvasElement | null = null;
  still: HTMLCanvasElement | null = null;
  flash: HTMLDivElement | null = null;
  callout: HTMLImageElement | null = null;
  /** The start of the hook image shown, part of what the screen is told about. */
  hookStart: number | null = null;
  /** The caption state drawn now. */
  captionKey: string | null = null;
  #snapFor: number | null = null;
  #stillFor: string | null = null;

  update(t: number, given: LayerInputs): void {
    this.#zoom(t, given.zoomAt);
    this.#captions(t, given.captionAt);
    this.#overlays(t, given.overlays);
    this.#transition(t, given.transitions);
    this.#freeze(t, given.freezes);
  }

  #zoom(t: number, zoomAt: ZoomAt | undefined): void {
    const pic = this.picture;
    if (!pic) return;
    const z = zoomAt?.(t);
    pic.style.transform = z && z.scale > 1.0005 ? `scale(${z.scale})` : "";
    pic.style.transformOrigin = z && z.scale > 1.0005 ? `${z.x * 100}% ${z.y * 100}%` : "";
  }

  #captions(t: number, captionAt: CaptionAt | undefined): void {
    const canvas = this.captions;
    if (!canvas) return;
    const cap = captionAt?.(t) ?? null;
    const key = cap?.key ?? null;
    if (key === this.captionKey) return;
    this.captionKey = key;
    const ctx = canvas.getContext("2d");
    ctx?.clearRect(0, 0, canvas.width, canvas.height);
    cap?.draw(canvas);
  }

  /** The hook image over the frame while a hook item covers the time; the first pop-up shown. */
  #overlays(t: number, bundle: PlayerOverlays | null | undefined): void {
    const hook = this.hook;
    if (hook) {
      const item = bundle?.images.find(
        (image) => image.kind === "hook" && t >= image.start && t < image.start + image.duration,
      );
      this.hookStart = item ? item.start : null;
      if (item && hook.getAttribute("src") !== item.url) hook.src = item.url;
      hook.hidden = !item;
    }
    const pop = this.pop;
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
  #transition(t: number, given: PlayerTransitions | null | undefined): void {
    const { stage, veil, ghost } = this;
    if (!stage || !veil || !ghost) return;
    const frame = stage.getBoundingClientRect();
    const state = given?.list.length
      ? transitionPreview(
          given.list,
          t,
          given.strength,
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
    if (state.kind === "fade" && state.u < 0 && this.#snapFor !== at) {
      ghost.width = Math.max(2, Math.round(frame.width));
      ghost.height = Math.max(2, Math.round(frame.height));
      drawVisibleMedia(ghost, stage);
      this.#snapFor = at;
    }
    ghost.hidden = !(state.kind === "fade" && state.u >= 0 && this.#snapFor === at);
    if (!ghost.hidden) ghost.style.opacity = String(state.dissolve);
  }

  /** At a freeze's start the visible picture is drawn once into the still shown through it. */
  #freeze(t: number, given: PlayerFreezes | null | undefined): void {
    const { still, flash, callout, stage } = this;
    if (!still || !flash || !callout || !stage) return;
    const freeze = given?.list.find((f) => t >= f.at && t < f.at + f.duration);
    if (!given || !freeze) {
      this.#stillFor = null;
      still.hidden = true;
      flash.hidden = true;
      callout.hidden = true;
      return;
    }
    if (this.#stillFor !== freeze.id) {
      const box = stage.getBoundingClientRect();
      still.width = Math.max(2, Math.round(box.width));
      still.height = Math.max(2, Math.round(box.height));
      drawVisibleMedia(still, stage);
      this.#stillFor = freeze.id;
    }
    const look = freezeState(t - freeze.at, given.punch, freeze.arrow);
    still.hidden = false;
    still.style.transformOrigin = `${look.origin.x * 100}% ${look.origin.y * 100}%`;
    still.style.transform = look.scale > 1.0005 ? `scale(${look.scale})` : "";
    flash.hidden = look.flash <= 0;
    flash.style.opacity = String(look.flash);
    const image = given.callouts?.[freeze.id];
    callout.hidden = !image;
    if (image) {
      if (callout.getAttribute("src") !== image) callout.src = image;
      callout.style.opacity = String(look.callout);
    }
  }
}

/** The layer elements right over the stage (ghost, still, flash, callout, veil). */
export function StageOverlays({ layers }: { layers: FrameLayers }) {
  return (
    <>
      <canvas
        ref={(el) => void (layers.ghost = el)}
        className="scene-player__ghost"
        hidden
        data-freeze-skip
      />
      <canvas
        ref={(el) => void (layers.still = el)}
        className="scene-player__still"
        hidden
        data-freeze-skip
      />
      <div
        ref={(el) => void (layers.flash = el)}
        className="scene-player__flash"
        hidden
        data-freeze-skip
      />
      <img
        ref={(el) => void (layers.callout = el)}
        className="scene-player__callout"
        alt=""
        hidden
        data-freeze-skip
      />
      <div ref={(el) => void (layers.veil = el)} className="scene-player__veil" hidden />
    </>
  );
}

/** The top layer elements: captions, logo, pop-up and hook, handed to `layers` as they mount. */
export function TopOverlays(props: {
  layers: FrameLayers;
  overlays: PlayerOverlays | null | undefined;
  /** The output time shown (the logo's visibility follows it). */
  time: number;
}) {
  const { layers, overlays } = props;
  return (
    <>
      <canvas
        ref={(el) => void (layers.captions = el)}
        className="scene-player__captions"
        width={540}
        height={960}
      />
      {overlays && (
        <>
          {overlays.images
            .filter((image) => image.kind === "logo")
            .map((image) => (
              <img
                key={image.url}
                className="scene-player__logo"
                alt=""
                src={image.url}
                hidden={!(props.time >= image.start && props.time < image.start + image.duration)}
                style={{
                  left: `${(image.x / overlays.frame.width) * 100}%`,
                  top: `${(image.y / overlays.frame.height) * 100}%`,
                  width: `${(image.width / overlays.frame.width) * 100}%`,
                  height: `${(image.height / overlays.frame.height) * 100}%`,
                }}
              />
            ))}
          <img
            ref={(el) => void (layers.pop = el)}
            className="scene-player__overlay"
            alt=""
            hidden
          />
          <img
            ref={(el) => void (layers.hook = el)}
            className="scene-player__overlay"
            alt=""
            hidden
          />
        </>
      )}
    </>
  );
}

/**
 * The sound effects and the music of a preview, following the clock: sounds start as their time
 * passes (all of them again after a start or a jump back), the music is levelled by its ducking
 * and re-seeked only when it is paused, jumped or drifting.
 */
export class PreviewAudio {
  #prev = 0;
  #restart = true;
  #musicPrev: number | null = null;
  readonly #playing = new Map<string, HTMLAudioElement>();

  /** The next frame is a new start: sounds are chosen again and the music is re-seeked. */
  restart(): void {
    this.#restart = true;
    this.#musicPrev = null;
  }

  sounds(t: number, live: boolean, hits: readonly PlayerSound[]): void {
    if (!live) {
      this.stopSounds();
      return;
    }
    const plan = soundsToStart(hits, this.#prev, t, this.#restart);
    this.#restart = false;
    this.#prev = t;
    if (plan.stopAll) this.stopSounds();
    for (const s of plan.start) {
      const hit = hits.find((h) => h.id === s.id);
      if (!hit) continue;
      const audio = new Audio(hit.url);
      audio.volume = s.gain;
      audio.currentTime = s.offset;
      playQuietly(audio);
      this.#playing.set(s.id, audio);
      audio.onended = () => this.#playing.delete(s.id);
    }
  }

  stopSounds(): void {
    for (const a of this.#playing.values()) a.pause();
    this.#playing.clear();
  }

  music(
    t: number,
    live: boolean,
    m: PlayerMusic | null | undefined,
    el: HTMLAudioElement | null,
  ): void {
    if (!m || !el) return;
    if (!live) {
      el.pause();
      return;
    }
    el.volume = Math.min(1, Math.max(0, m.gainAt(t)));
    const song = m.songSec && m.songSec > 0 ? m.songSec : el.duration;
    const target = song > 0 && Number.isFinite(song) ? ((t % song) + song) % song : Math.max(0, t);
    const jumped = this.#musicPrev === null ? Infinity : t - this.#musicPrev;
    this.#musicPrev = t;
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
    if (el.paused) playQuietly(el);
  }
}
