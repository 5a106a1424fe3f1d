// The library's one sound preview. Pressing the item that plays stops it; pressing another stops
// the current one, takes the page's audio (the app's other previews stop on the same event) and
// plays it, reporting the played time over the length; the end lets the audio go.
import { useSyncExternalStore } from "react";
import { AUDIO_PREVIEW_EVENT } from "../../lib/dub/voices";

export interface LibraryAudioState {
  playingId: string | null;
  time: number;
  duration: number;
}

const IDLE: LibraryAudioState = { playingId: null, time: 0, duration: 0 };

export class LibraryAudio {
  #state: LibraryAudioState = IDLE;
  #audio: HTMLAudioElement | null = null;
  readonly #listeners = new Set<() => void>();
  readonly #create: () => HTMLAudioElement;

  constructor(create: () => HTMLAudioElement = () => new Audio()) {
    this.#create = create;
    if (typeof window !== "undefined") window.addEventListener(AUDIO_PREVIEW_EVENT, this.#other);
  }

  readonly #other = (event: Event) => {
    if ((event as CustomEvent).detail !== this) this.stop();
  };

  getSnapshot = (): LibraryAudioState => this.#state;

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  #set(state: LibraryAudioState): void {
    this.#state = state;
    for (const listener of [...this.#listeners]) listener();
  }

  stop(): void {
    const audio = this.#audio;
    this.#audio = null;
    if (audio) {
      audio.onended = audio.ontimeupdate = audio.onerror = null;
      audio.pause();
    }
    if (this.#state !== IDLE) this.#set(IDLE);
  }

  /** Plays the item from `url`, or stops it when it is the one playing. */
  toggle(id: string, url: string, knownDuration = 0): void {
    if (this.#state.playingId === id) {
      this.stop();
      return;
    }
    this.stop();
    if (typeof window !== "undefined") {
      window.dispatchEvent(new CustomEvent(AUDIO_PREVIEW_EVENT, { detail: this }));
    }
    const audio = this.#create();
    this.#audio = audio;
    const report = () => {
      if (this.#audio !== audio) return;
      const duration = Number.isFinite(audio.duration) ? audio.duration : knownDuration;
      this.#set({ playingId: id, time: audio.currentTime, duration });
    };
    audio.ontimeupdate = report;
    audio.onended = audio.onerror = () => {
      if (this.#audio === audio) this.stop();
    };
    audio.src = url;
    this.#set({ playingId: id, time: 0, duration: knownDuration });
    audio.play().catch(() => {
      if (this.#audio === audio) this.stop();
    });
  }
}

let shared: LibraryAudio | undefined;

export function libraryAudio(): LibraryAudio {
  shared ??= new LibraryAudio();
  return shared;
}

export function useLibraryAudio(): LibraryAudioState {
  const player = libraryAudio();
  return useSyncExternalStore(player.subscribe, player.getSnapshot, player.getSnapshot);
}
