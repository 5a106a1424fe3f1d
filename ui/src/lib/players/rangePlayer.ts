// The two-element range player behind the preview's main picture: cut ranges of proxy or source
// files play back to back on one active video element while the standby element preloads the
// next range that cannot simply continue, so a jump between files or far inside one file swaps
// elements instead of stalling on a seek. The player is driven by the screen's animation frames
// (`tick`); it never touches the page itself, only the two elements it is given.

/** A range of a media file to play: seconds in that file. */
export interface PlaybackRange {
  url: string;
  start: number;
  end: number;
}

/** What the player needs of a media element (an HTMLVideoElement satisfies it). */
export interface MediaLike {
  currentTime: number;
  readonly paused: boolean;
  muted: boolean;
  src: string;
  play(): Promise<void> | void;
  pause(): void;
  load(): void;
  addEventListener(type: "loadedmetadata", listener: () => void): void;
  removeEventListener(type: "loadedmetadata", listener: () => void): void;
}

export interface RangePlayerEvents {
  /** The standby element became the visible one. */
  onSwap?(active: 0 | 1): void;
  /** The last range played to its end; playback stopped. */
  onEnd?(): void;
  /** The element refused to play (autoplay rules, a file it cannot decode). */
  onPlayRefused?(error: unknown): void;
}

/** Within this of a range's end the next range takes over. */
export const END_SLACK = 0.02;
/** A next range of the same file starting this close to the end simply continues. */
export const CONTIGUOUS_GAP = 0.06;
/** With this much of the range left, the next range is loaded into the standby element. */
export const PARK_AHEAD = 0.8;
/** With this much left, the parked standby starts rolling (muted) so that it is warm. */
export const ROLL_AHEAD = 0.25;
/** The standby is parked this far before the next range's start. */
export const PARK_LEAD = 0.2;
/** Resuming inside [start − this, end) keeps the element where it is. */
export const RESUME_SLACK = 0.05;

/** Whether range `b` can follow range `a` on the same element without a seek. */
export function contiguous(a: PlaybackRange, b: PlaybackRange): boolean {
  return a.url === b.url && Math.abs(b.start - a.end) <= CONTIGUOUS_GAP + 1e-9;
}

/** The output offset of each range: the running sum of the lengths before it, from `outStart`. */
export function rangeOffsets(ranges: readonly PlaybackRange[], outStart = 0): number[] {
  const offsets: number[] = [];
  let at = outStart;
  for (const r of ranges) {
    offsets.push(at);
    at += Math.max(0, r.end - r.start);
  }
  return offsets;
}

/**
 * The range that plays at output time `t` (ranges laid end to end from `outStart`): the first
 * whose output span holds it; past the end the last, before the start the first; −1 for none.
 */
export function rangeIndexAt(ranges: readonly PlaybackRange[], t: number, outStart = 0): number {
  if (ranges.length === 0) return -1;
  const offsets = rangeOffsets(ranges, outStart);
  for (let i = 0; i < ranges.length; i++) {
    const end = offsets[i] + ranges[i].end - ranges[i].start;
    if (offsets[i] - 0.001 <= t && t < end - 0.001) return i;
  }
  const lastEnd = offsets[ranges.length - 1] + lastLength(ranges);
  return t >= lastEnd - 0.001 ? ranges.length - 1 : 0;
}

function lastLength(ranges: readonly PlaybackRange[]): number {
  const r = ranges[ranges.length - 1];
  return r.end - r.start;
}

type Slot = 0 | 1;

export class RangePlayer {
  /** How often the standby element took over; browser tests read it. */
  swaps = 0;
  readonly #els: [MediaLike, MediaLike];
  readonly #events: RangePlayerEvents;
  #ranges: PlaybackRange[] = [];
  #offsets: number[] = [];
  #outStart = 0;
  #index = 0;
  #active: Slot = 0;
  #parked: number | null = null;
  #rolling = false;
  #playing = false;
  #muted = false;
  #reported = 0;
  // The URL each element was pointed at, and the seek waiting for its metadata.
  #urls: [string, string] = ["", ""];
  #pending: [number | null, number | null] = [null, null];
  #waiters: [(() => void) | null, (() => void) | null] = [null, null];

  constructor(a: MediaLike, b: MediaLike, events: RangePlayerEvents = {}) {
    this.#els = [a, b];
    this.#events = events;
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
  get ranges(): readonly PlaybackRange[] {
    return this.#ranges;
  }
  get duration(): number {
    const n = this.#ranges.length;
    return n ? this.#offsets[n - 1] + lastLength(this.#ranges) - this.#outStart : 0;
  }
  get outStart(): number {
    return this.#outStart;
  }
  /** The output time last reported. */
  get time(): number {
    return this.#reported;
  }

  /** The main picture's sound: the active element takes it, the standby stays muted. */
  setMuted(muted: boolean): void {
    this.#muted = muted;
    this.#els[this.#active].muted = muted;
  }

  /**
   * A new range list. While playing, the range that plays keeps playing and the new list takes
   * over from the next range; a parked standby that no longer holds the next range is dropped.
   */
  setRanges(ranges: readonly PlaybackRange[], outStart = 0): void {
    const parkedRange = this.#parked !== null ? this.#ranges[this.#parked] : undefined;
    this.#ranges = ranges.filter((r) => r.end > r.start);
    this.#offsets = rangeOffsets(this.#ranges, outStart);
    this.#outStart = outStart;
    if (this.#index >= this.#ranges.length) this.#index = Math.max(0, this.#ranges.length - 1);
    const now = this.#parked !== null ? this.#ranges[this.#parked] : undefined;
    if (
      !parkedRange ||
      !now ||
      now.url !== parkedRange.url ||
      now.start !== parkedRange.start ||
      now.end !== parkedRange.end
    ) {
      this.#unpark();
    }
  }

  /** Loads range `i` at `offset` seconds into it, and plays when asked. */
  load(i: number, offset = 0, play = false): void {
    const r = this.#ranges[i];
    if (!r) return;
    this.#unpark();
    const standby = this.#els[this.#other()];
    standby.pause();
    const el = this.#els[this.#active];
    if (!play) el.pause();
    this.#index = i;
    this.#playing = play;
    const target = Math.min(r.end, r.start + Math.max(0, offset));
    this.#reported = this.#offsets[i] + (target - r.start);
    el.muted = this.#muted;
    this.#point(this.#active, r.url, target, play);
  }

  /** Goes to output time `t` (from the plan's start), playing or not. */
  seek(t: number, play = this.#playing): void {
    const i = rangeIndexAt(this.#ranges, t, this.#outStart);
    if (i < 0) return;
    this.load(i, t - this.#offsets[i], play);
  }

  /** Plays from where the active element is, re-seeking when it has wandered off the range. */
  play(): void {
    const r = this.#ranges[this.#index];
    if (!r) return;
    const el = this.#els[this.#active];
    this.#playing = true;
    el.muted = this.#muted;
    if (this.#pending[this.#active] !== null) return; // plays once its metadata is in
    const t = el.currentTime;
    if (t < r.start - RESUME_SLACK || t >= r.end) {
      this.#point(this.#active, r.url, r.start, true);
      return;
    }
    this.#start(el);
  }

  pause(): void {
    this.#playing = false;
    this.#els[0].pause();
    this.#els[1].pause();
    this.#rolling = false;
  }

  /**
   * One animation frame of playback: moves on to the next range near the end of this one, parks
   * and warms the standby ahead of a jump, and answers the output time, which never goes back
   * while playing.
   */
  tick(): number {
    if (!this.#playing) return this.#reported;
    const r = this.#ranges[this.#index];
    if (!r) return this.#reported;
    if (this.#pending[this.#active] !== null) return this.#reported;
    const el = this.#els[this.#active];
    const t = el.currentTime;
    const nextIndex = this.#index + 1;
    const next = this.#ranges[nextIndex];
    if (t >= r.end - END_SLACK) {
      if (!next || !next.url) {
        this.#playing = false;
        el.pause();
        this.#report(this.#offsets[this.#index] + (r.end - r.start));
        this.#events.onEnd?.();
        return this.#reported;
      }
      if (contiguous(r, next)) {
        this.#index = nextIndex;
      } else if (this.#parked === nextIndex) {
        this.#swap();
      } else {
        this.#index = nextIndex;
        this.#point(this.#active, next.url, next.start, true);
        return this.#report(this.#offsets[nextIndex]);
      }
    } else if (next && next.url && !contiguous(r, next)) {
      const left = r.end - t;
      if (left <= PARK_AHEAD && this.#parked === null) this.#park(nextIndex);
      if (left <= ROLL_AHEAD && this.#parked === nextIndex && !this.#rolling) {
        const standby = this.#els[this.#other()];
        if (this.#pending[this.#other()] === null) {
          standby.muted = true;
          this.#start(standby);
          this.#rolling = true;
        }
      }
    }
    const now = this.#ranges[this.#index];
    const at = this.#els[this.#active].currentTime;
    return this.#report(
      this.#offsets[this.#index] + Math.max(0, Math.min(at, now.end) - now.start),
    );
  }

  /** Stops everything and lets go of the elements' listeners. */
  dispose(): void {
    this.pause();
    for (const slot of [0, 1] as const) this.#clearWaiter(slot);
  }

  #report(t: number): number {
    // Small overlaps between elements must not pull the clock back during playback.
    this.#reported = this.#playing ? Math.max(this.#reported, t) : t;
    return this.#reported;
  }

  #other(): Slot {
    return this.#active === 0 ? 1 : 0;
  }

  #start(el: MediaLike): void {
    let result: Promise<void> | void;
    try {
      result = el.play();
    } catch (error) {
      this.#refused(error);
      return;
    }
    if (result && typeof result.catch === "function") result.catch((e) => this.#refused(e));
  }

  #refused(error: unknown): void {
    // A play cut short by a pause or a new source is not a refusal.
    if ((error as { name?: string } | null)?.name === "AbortError") return;
    this.#playing = false;
    this.#events.onPlayRefused?.(error);
  }

  /** Points an element at a URL and time; a new URL seeks once its metadata has loaded. */
  #point(slot: Slot, url: string, time: number, play: boolean): void {
    const el = this.#els[slot];
    this.#clearWaiter(slot);
    if (this.#urls[slot] === url) {
      el.currentTime = time;
      if (play) this.#start(el);
      return;
    }
    this.#urls[slot] = url;
    this.#pending[slot] = time;
    const onMeta = () => {
      const at = this.#pending[slot];
      this.#clearWaiter(slot);
      if (at === null) return;
      el.currentTime = at;
      const wanted = slot === this.#active ? this.#playing : this.#rolling;
      if (wanted) this.#start(el);
    };
    this.#waiters[slot] = onMeta;
    el.addEventListener("loadedmetadata", onMeta);
    el.src = url;
    el.load();
    if (play && slot === this.#active) this.#playing = true;
  }

  #clearWaiter(slot: Slot): void {
    const w = this.#waiters[slot];
    if (w) this.#els[slot].removeEventListener("loadedmetadata", w);
    this.#waiters[slot] = null;
    this.#pending[slot] = null;
  }

  #park(i: number): void {
    const r = this.#ranges[i];
    const slot = this.#other();
    const standby = this.#els[slot];
    standby.pause();
    standby.muted = true;
    this.#parked = i;
    this.#rolling = false;
    this.#point(slot, r.url, Math.max(0, r.start - PARK_LEAD), false);
  }

  #unpark(): void {
    if (this.#parked === null) return;
    const slot = this.#other();
    this.#els[slot].pause();
    this.#parked = null;
    this.#rolling = false;
  }

  #swap(): void {
    const i = this.#parked as number;
    const r = this.#ranges[i];
    const old = this.#els[this.#active];
    this.#active = this.#other();
    const el = this.#els[this.#active];
    el.muted = this.#muted;
    if (!this.#rolling) {
      // Not warmed up: begin at the range itself, not in the lead-in before it.
      if (this.#pending[this.#active] !== null) this.#pending[this.#active] = r.start;
      else el.currentTime = r.start;
      this.#start(el);
    }
    old.pause();
    this.#parked = null;
    this.#rolling = false;
    this.#index = i;
    this.swaps += 1;
    this.#events.onSwap?.(this.#active);
  }
}
