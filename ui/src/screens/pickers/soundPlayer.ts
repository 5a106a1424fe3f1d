// The pickers' one audio preview. Starting a sound claims the page's audio (every other preview of
// the app stops on the same event), a second press on the sound that plays or loads stops it, and
// a newer request wins over one still fetching its URL: requests are numbered and a stale one
// never starts playback.
import { useSyncExternalStore } from "react";
import { AUDIO_PREVIEW_EVENT } from "../../lib/dub/voices";
import { PICKER_TEXTS } from "./texts";

export interface PlayerAudio {
  src: string;
  volume: number;
  play(): Promise<void>;
  pause(): void;
  /** Takes the element's event, which the player never reads. */
  onended: ((event: Event) => void) | null;
}

export interface SoundPlayerState {
  /** The key that plays. */
  playing: string | null;
  /** The key whose URL is being fetched or whose audio is loading. */
  preparing: string | null;
  /** The key the last failure belongs to, with its text. */
  error: { key: string; text: string } | null;
}

const IDLE: SoundPlayerState = { playing: null, preparing: null, error: null };

/** A failure's message when it is Thai (meant for the creator), else the fallback. */
export function playErrorText(failure: unknown, fallback: string): string {
  const message =
    typeof (failure as { message?: unknown })?.message === "string"
      ? (failure as { message: string }).message.trim()
      : "";
  return /[\u0E00-\u0E7F]/.test(message) ? message : fallback;
}

export class SoundPlayer {
  #state: SoundPlayerState = IDLE;
  #audio: PlayerAudio | null = null;
  #token = 0;
  // Aborted when the request it belongs to is stopped or overtaken, so its fetch can be dropped.
  #fetching: AbortController | null = null;
  readonly #listeners = new Set<() => void>();
  readonly #create: () => PlayerAudio;
  readonly #fallback: string;

  constructor(options: { createAudio?: () => PlayerAudio; failText?: string } = {}) {
    this.#create = options.createAudio ?? (() => new Audio());
    this.#fallback = options.failText ?? PICKER_TEXTS.player.failed;
    if (typeof window !== "undefined") window.addEventListener(AUDIO_PREVIEW_EVENT, this.#other);
  }

  // Another preview of the page started: this one gives the audio up.
  readonly #other = (event: Event) => {
    if ((event as CustomEvent).detail !== this) this.stop();
  };

  /** Listens for the page's other previews again (adding the same listener twice is a no-op). */
  listen(): void {
    if (typeof window !== "undefined") window.addEventListener(AUDIO_PREVIEW_EVENT, this.#other);
  }

  /** Stops and stops listening; for a player that lives with one screen. */
  dispose(): void {
    this.stop();
    if (typeof window !== "undefined") window.removeEventListener(AUDIO_PREVIEW_EVENT, this.#other);
  }

  getSnapshot = (): SoundPlayerState => this.#state;

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  #set(state: SoundPlayerState): void {
    this.#state = state;
    for (const listener of [...this.#listeners]) listener();
  }

  #release(): void {
    const audio = this.#audio;
    this.#audio = null;
    if (audio) {
      audio.onended = null;
      audio.pause();
    }
  }

  #abortFetch(): void {
    this.#fetching?.abort();
    this.#fetching = null;
  }

  stop(): void {
    this.#token += 1;
    this.#abortFetch();
    this.#release();
    if (this.#state !== IDLE) this.#set(IDLE);
  }

  /**
   * Plays `key` from the URL `fetchUrl` answers, at `volume` (kept within 0 to 1); pressing the
   * key that plays or prepares stops it instead. A failure shows its Thai message, else
   * `failText`. `fetchUrl`'s signal aborts when the request is stopped or a newer one starts.
   */
  async toggle(
    key: string,
    fetchUrl: (signal: AbortSignal) => Promise<string>,
    volume = 1,
    failText: string = this.#fallback,
  ): Promise<void> {
    if (this.#state.playing === key || this.#state.preparing === key) {
      this.stop();
      return;
    }
    this.#abortFetch();
    this.#release();
    const token = ++this.#token;
    const fetching = new AbortController();
    this.#fetching = fetching;
    if (typeof window !== "undefined") {
      window.dispatchEvent(new CustomEvent(AUDIO_PREVIEW_EVENT, { detail: this }));
    }
    this.#set({ playing: null, preparing: key, error: null });
    try {
      const url = await fetchUrl(fetching.signal);
      if (this.#fetching === fetching) this.#fetching = null;
      if (token !== this.#token) return;
      if (!url) {
        this.#set({ ...IDLE, error: { key, text: PICKER_TEXTS.player.appOnly } });
        return;
      }
      const audio = this.#create();
      audio.src = url;
      audio.volume = Math.min(1, Math.max(0, Number.isFinite(volume) ? volume : 1));
      audio.onended = () => {
        if (token === this.#token) this.stop();
      };
      this.#audio = audio;
      await audio.play();
      if (token !== this.#token) return;
      this.#set({ playing: key, preparing: null, error: null });
    } catch (failure) {
      if (token !== this.#token) return;
      this.#release();
      this.#set({ ...IDLE, error: { key, text: playErrorText(failure, failText) } });
    }
  }
}

let shared: SoundPlayer | undefined;

/** The pickers' shared player. */
export function soundPlayer(): SoundPlayer {
  shared ??= new SoundPlayer();
  return shared;
}

export function useSoundPlayer(player: SoundPlayer = soundPlayer()): SoundPlayerState {
  return useSyncExternalStore(player.subscribe, player.getSnapshot, player.getSnapshot);
}
