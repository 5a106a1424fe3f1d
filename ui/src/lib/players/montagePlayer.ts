// The clock behind the voice-over clip's preview: the page's performance clock says where the
// clip is, and two video elements and two audio elements follow it. The next video segment is
// loaded muted into the standby video when a second or less of the current one is left and swaps
// in when its time comes; the next voice line waits in the other audio element the same way.
// Elements are re-seeked only when they are more than 0.25 s off while playing (0.1 s paused).
import type { MontageSegment } from "../preview/clipPreview";
import { markerIndexAt, montageTime } from "../preview/clipPreview";
import type { MediaLike } from "./rangePlayer";

export interface LevelledMedia extends MediaLike {
  volume: number;
}

export interface MontagePlayerEvents {
  /** The segment at the playhead changed (−1 for none). */
  onSegment?(index: number): void;
  /** The standby video became the visible one. */
  onSwap?(active: 0 | 1): void;
  /** The clip played to its end; playback stopped. */
  onEnd?(): void;
}

/** With this much of a segment left, the next video segment waits in the standby element. */
export const SEGMENT_PARK_AHEAD = 1;
const PLAYING_SLACK = 0.25;
const PAUSED_SLACK = 0.1;

type Slot = 0 | 1;

export class MontagePlayer {
  /** How often the standby video took over; tests read it. */
  swaps = 0;
  readonly #videos: [LevelledMedia, LevelledMedia];
  readonly #voices: [LevelledMedia, LevelledMedia];
  readonly #events: MontagePlayerEvents;
  readonly #now: () => number;
  #segments: readonly MontageSegment[] = [];
  #resolve: (path: string) => string = (path) => path;
  #total = 0;
  #time = 0;
  #origin = 0;
  #playing = false;
  #index = -1;
  #active: Slot = 0;
  #parked: number | null = null;
  #videoUrls: [string, string] = ["", ""];
  #voiceUrls: [string, string] = ["", ""];

  constructor(
    videos: [LevelledMedia, LevelledMedia],
    voices: [LevelledMedia, LevelledMedia],
    events: MontagePlayerEvents = {},
    now: () => number = () => performance.now(),
  ) {
    this.#videos = videos;
    this.#voices = voices;
    this.#events = events;
    this.#now = now;
  }

  get time(): number {
    return this.#time;
  }
  get playing(): boolean {
    return this.#playing;
  }
  get index(): number {
    return this.#index;
  }
  get active(): Slot {
    return this.#active;
  }
  get parked(): number | null {
    return this.#parked;
  }
  get total(): number {
    return this.#total;
  }

  /** A new clip (or the same one changed): the playhead stays where it is, within the clip. */
  setMontage(
    segments: readonly MontageSegment[],
    total: number,
    resolve: (path: string) => string,
  ): void {
    this.#segments = segments;
    this.#total = total;
    this.#resolve = resolve;
    this.#parked = null;
    this.#index = -1;
    this.seek(Math.min(this.#time, this.#maxSeek()));
  }

  /** Moves the playhead, within 0 and the length less 0.05 s; playing goes on. */
  seek(t: number): void {
    this.#time = Math.min(Math.max(0, t), this.#maxSeek());
    this.#origin = this.#now() - this.#time * 1000;
    this.#drive();
  }

  /** Plays from the playhead; at the end it starts again from 0. */
  play(): void {
    if (this.#segments.length === 0) return;
    if (this.#time >= this.#total - 0.05) this.#time = 0;
    this.#playing = true;
    this.#origin = this.#now() - this.#time * 1000;
    this.#drive();
  }

  pause(): void {
    this.#playing = false;
    for (const el of [...this.#videos, ...this.#voices]) el.pause();
  }

  /** One animation frame: the clock moves on and the elements follow; answers the time. */
  tick(): number {
    if (this.#playing) {
      const t = (this.#now() - this.#origin) / 1000;
      if (t >= this.#total) {
        this.#time = this.#total;
        this.pause();
        this.#drive();
        this.#events.onEnd?.();
        return this.#time;
      }
      this.#time = Math.max(this.#time, t);
    }
    this.#drive();
    return this.#time;
  }

  dispose(): void {
    this.pause();
  }

  #maxSeek(): number {
    return Math.max(0, this.#total - 0.05);
  }

  #drive(): void {
    const i = markerIndexAt(this.#segments, this.#time);
    if (i !== this.#index) this.#enter(i);
    this.#video(i);
    this.#voice(i);
  }

  #other(): Slot {
    return this.#active === 0 ? 1 : 0;
  }

  #start(el: LevelledMedia): void {
    try {
      const result = el.play();
      if (result && typeof result.catch === "function") result.catch(() => undefined);
    } catch {
      // A refused play leaves the picture where it is; the clock goes on.
    }
  }

  #pointVideo(slot: Slot, url: string, at: number): void {
    const el = this.#videos[slot];
    if (this.#videoUrls[slot] !== url) {
      this.#videoUrls[slot] = url;
      el.src = url;
      el.load();
    }
    el.currentTime = at;
  }

  #enter(i: number): void {
    this.#index = i;
    const segment = this.#segments[i];
    if (segment?.visual.kind === "video") {
      const visual = segment.visual;
      const at = montageTime(visual.ranges, this.#time - segment.start);
      if (this.#parked === i) {
        const old = this.#videos[this.#active];
        this.#active = this.#other();
        old.pause();
        this.swaps += 1;
        this.#events.onSwap?.(this.#active);
        const el = this.#videos[this.#active];
        if (Math.abs(el.currentTime - at) > PLAYING_SLACK) el.currentTime = at;
      } else {
        this.#pointVideo(this.#active, this.#resolve(visual.path), at);
      }
    }
    this.#parked = null;
    this.#events.onSegment?.(i);
  }

  #video(i: number): void {
    const segment = this.#segments[i];
    const el = this.#videos[this.#active];
    if (segment?.visual.kind !== "video") {
      el.pause();
    } else {
      const visual = segment.visual;
      const want = montageTime(visual.ranges, this.#time - segment.start);
      if (Math.abs(el.currentTime - want) > (this.#playing ? PLAYING_SLACK : PAUSED_SLACK))
        el.currentTime = want;
      el.muted = visual.sound <= 0;
      el.volume = Math.min(1, Math.max(0, visual.sound));
      if (this.#playing && el.paused) this.#start(el);
      if (!this.#playing && !el.paused) el.pause();
    }
    // The next video segment waits, muted and paused, in the standby element.
    const next = this.#segments[i + 1];
    if (
      next?.visual.kind === "video" &&
      this.#parked !== i + 1 &&
      (segment ? segment.end : 0) - this.#time <= SEGMENT_PARK_AHEAD
    ) {
      const slot = this.#other();
      const standby = this.#videos[slot];
      standby.pause();
      standby.muted = true;
      this.#pointVideo(slot, this.#resolve(next.visual.path), next.visual.ranges[0]?.start ?? 0);
      this.#parked = i + 1;
    }
  }

  /** Segment i's voice lives in the element of its parity; the next one's waits in the other. */
  #voice(i: number): void {
    for (const k of [i, i + 1]) {
      const slot = (((k % 2) + 2) % 2) as Slot;
      const el = this.#voices[slot];
      const voice = k >= 0 ? this.#segments[k]?.voice : undefined;
      if (!voice) {
        el.pause();
        continue;
      }
      const url = this.#resolve(voice.path);
      if (this.#voiceUrls[slot] !== url) {
        this.#voiceUrls[slot] = url;
        el.src = url;
        el.load();
      }
      const inside = k === i && this.#time >= voice.at && this.#time < voice.at + voice.sec;
      const want = inside ? this.#time - voice.at : 0;
      if (
        Math.abs(el.currentTime - want) > (this.#playing && inside ? PLAYING_SLACK : PAUSED_SLACK)
      )
        el.currentTime = want;
      if (inside && this.#playing) {
        el.muted = false;
        el.volume = 1;
        if (el.paused) this.#start(el);
      } else if (!el.paused) el.pause();
    }
  }
}
