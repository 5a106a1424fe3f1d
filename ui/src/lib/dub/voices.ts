// The page's voice client: the cache key of a line, which provider speaks, the Gemini speaking
// style from the channel's tone, the Gemini cost hint, the error text, and the one shared
// preview player (only one audio preview owns the speaker at a time).
import { assetUrl, errorText, isInShell, voiceReadAudio } from "../../bridge";
import { BAHT_PER_USD } from "../ai/cost";
import { thDub } from "../../i18n/thDub";

export type VoiceProviderId = "elevenlabs" | "gemini";

/** Thai characters per token, the AI layer's constant for Thai text. */
const CHARS_PER_TOKEN = 1.6;

/** 32-bit FNV-1a in 8 hexadecimal digits. */
function fnv1aHex(text: string): string {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619) >>> 0;
  return h.toString(16).padStart(8, "0");
}

/** "{provider}:{voiceId}:{hash of model, style, speed and the trimmed text}". */
export function voiceCacheKey(
  provider: string,
  voiceId: string,
  line: { model?: string; style?: string; speed?: number; text: string },
): string {
  const hash = fnv1aHex(
    [line.model ?? "", line.style ?? "", (line.speed ?? 1).toFixed(2), line.text.trim()].join("|"),
  );
  return `${provider}:${voiceId}:${hash}`;
}

/** The stated provider; else ElevenLabs for a named voice, else Gemini when available. */
export function chooseVoiceProvider(input: {
  provider?: VoiceProviderId | null;
  voiceName?: string | null;
  geminiAvailable: boolean;
}): VoiceProviderId {
  if (input.provider) return input.provider;
  if (input.voiceName?.trim()) return "elevenlabs";
  return input.geminiAvailable ? "gemini" : "elevenlabs";
}

/** `slow` 0.85, `fast` 1.15, anything else 1. */
export function speedValue(word: string | null | undefined): number {
  return word === "slow" ? 0.85 : word === "fast" ? 1.15 : 1;
}

/** The Gemini style: the given text, else a Thai narrator style with the channel's tone words. */
export function geminiStyle(tones: readonly string[], style?: string | null): string {
  if (style?.trim()) return style.trim();
  return thDub.voice.thaiStyle(
    tones
      .map((t) => t.trim())
      .filter(Boolean)
      .join(" "),
  );
}

/** The cost of c characters spoken by Gemini, in baht. */
export function geminiCostBaht(chars: number): number {
  const seconds = chars / 12;
  const usd = ((chars / CHARS_PER_TOKEN) * 0.5 + seconds * 25 * 9) / 1_000_000;
  return usd * BAHT_PER_USD;
}

/** "≈ ฿x.xx ต่อเสียงพากย์ 1 นาที" for Gemini (720 characters); other providers show none. */
export function voiceCostHint(provider: string): string | null {
  if (provider !== "gemini") return null;
  return thDub.voice.costHint(geminiCostBaht(720).toFixed(2));
}

export function voiceErrorText(error: unknown): string {
  return errorText(error, thDub.voice.error);
}

// ---------------------------------------------------------------------------------------------
// The preview player

export type PreviewStatus = "idle" | "loading" | "playing";

export interface PreviewState {
  activeKey: string | null;
  status: PreviewStatus;
  error: string | null;
}

/** The part of an audio element the player uses. */
export interface PreviewAudio {
  src: string;
  play(): Promise<void>;
  pause(): void;
  /** Takes the element's `ended` event, which the player never reads. */
  onended: ((event: Event) => void) | null;
}

/** Tells the app's other players to stop; detail is the player that starts. */
export const AUDIO_PREVIEW_EVENT = "zv:audio-preview";

export interface PreviewPlayerOptions {
  createAudio?: () => PreviewAudio;
  /** The silent stand-in outside the app. */
  silent?: string;
  readAudio?: (path: string) => Promise<string>;
}

const SILENT =
  "data:audio/wav;base64,UklGRiwAAABXQVZFZm10IBAAAAABAAEAQB8AAEAfAAABAAgAZGF0YQgAAACAgICAgICAgA==";

export class PreviewPlayer {
  #state: PreviewState = { activeKey: null, status: "idle", error: null };
  readonly #listeners = new Set<() => void>();
  readonly #options: PreviewPlayerOptions;
  #audio: PreviewAudio | null = null;
  #token = 0;
  #objectUrl: string | null = null;

  constructor(options: PreviewPlayerOptions = {}) {
    this.#options = options;
    if (typeof window !== "undefined") {
      window.addEventListener(AUDIO_PREVIEW_EVENT, (event) => {
        if ((event as CustomEvent).detail !== this) this.stop();
      });
    }
  }

  get state(): PreviewState {
    return this.#state;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  getSnapshot = (): PreviewState => this.#state;

  #set(state: PreviewState): void {
    this.#state = state;
    for (const listener of [...this.#listeners]) listener();
  }

  #release(): void {
    this.#audio?.pause();
    this.#audio = null;
    if (this.#objectUrl && typeof URL !== "undefined") URL.revokeObjectURL(this.#objectUrl);
    this.#objectUrl = null;
  }

  stop(): void {
    this.#token += 1;
    this.#release();
    if (this.#state.status !== "idle" || this.#state.activeKey !== null) {
      this.#set({ activeKey: null, status: "idle", error: null });
    }
  }

  /**
   * Plays a file, or the file a preview call answers (loading until then); any other preview of
   * the app stops; a later start supersedes this one.
   */
  async play(key: string, source: string | (() => Promise<string>)): Promise<void> {
    this.#release();
    const token = ++this.#token;
    if (typeof window !== "undefined") {
      window.dispatchEvent(new CustomEvent(AUDIO_PREVIEW_EVENT, { detail: this }));
    }
    this.#set({ activeKey: key, status: "loading", error: null });
    const create = this.#options.createAudio ?? ((): PreviewAudio => new Audio());
    const start = async (src: string) => {
      const audio = create();
      audio.src = src;
      audio.onended = () => {
        if (token === this.#token) this.stop();
      };
      this.#audio = audio;
      await audio.play();
    };
    try {
      const path = typeof source === "string" ? source : await source();
      if (token !== this.#token) return;
      if (!isInShell()) {
        await start(this.#options.silent ?? (path.startsWith("data:audio/") ? path : SILENT));
      } else {
        try {
          await start(assetUrl(path));
        } catch {
          if (token !== this.#token) return;
          // The asset could not play: the file is read and played from memory.
          const base64 = await (this.#options.readAudio ?? voiceReadAudio)(path);
          if (token !== this.#token) return;
          const type = path.toLowerCase().endsWith(".wav") ? "audio/wav" : "audio/mpeg";
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          this.#objectUrl = URL.createObjectURL(new Blob([bytes], { type }));
          await start(this.#objectUrl);
        }
      }
      if (token === this.#token) this.#set({ activeKey: key, status: "playing", error: null });
    } catch (error) {
      if (token !== this.#token) return;
      this.#release();
      this.#set({ activeKey: null, status: "idle", error: voiceErrorText(error) });
    }
  }
}

let shared: PreviewPlayer | undefined;

/** The page's one preview player. */
export function previewPlayer(): PreviewPlayer {
  shared ??= new PreviewPlayer();
  return shared;
}
