// The voice clone's recording: the microphone (raw, with the browser's voice processing off), the
// input list, the level meter's audio graph, and takes recorded in one-second chunks, each decoded
// and checked once it ends. Everything the page's platform gives is reached through `CaptureEnv`,
// so that the dialog can be drawn where there is no microphone at all. Where the web view's
// MediaRecorder makes no audio file, the takes are recorded as WAV off the meter's audio graph.
import { thVoice } from "../../i18n/thVoice";
import {
  analyseLevels,
  MAX_TOTAL_SEC,
  meterPercent,
  recorderType,
  takeExtension,
  takeIssues,
  type PageTakeRecorder,
  type TakeExt,
  type TakeIssue,
  type TakeRecorder,
} from "./takes";

export type { PageTakeRecorder, TakeRecorder };

const T = thVoice.clone;

export interface Take {
  /** The running number of the dialog's takes. */
  n: number;
  blob: Blob;
  /** The playback URL of the blob, revoked with the take. */
  url: string;
  ext: TakeExt;
  sec: number;
  issues: TakeIssue[];
}

export interface InputDevice {
  id: string;
  label: string;
}

export interface RecorderState {
  /** Why the microphone is not open ("no support" or "refused"), null when it is. */
  micError: string | null;
  /** The microphone is open and a take can start. */
  micOpen: boolean;
  /** Set when the last start found no recorder that works. */
  recorderError: string | null;
  devices: InputDevice[];
  /** The chosen input, "" for the system's default. */
  deviceId: string;
  takes: Take[];
  recording: boolean;
  /** A take is being set up, or a finished one decoded and checked. */
  processing: boolean;
  /** The running take's length so far. */
  elapsedSec: number;
}

/** The parts of the web platform the recording uses. */
export interface CaptureEnv {
  mediaDevices: Pick<MediaDevices, "getUserMedia" | "enumerateDevices"> | undefined;
  MediaRecorder:
    | ((new (stream: MediaStream, options?: MediaRecorderOptions) => MediaRecorder) &
        Pick<typeof MediaRecorder, "isTypeSupported">)
    | undefined;
  createAudioContext: (() => AudioContext) | undefined;
  /** The page's own WAV recorder of the microphone's node, where the audio graph can run it. */
  wavRecorder:
    ((context: AudioContext, source: AudioNode) => Promise<PageTakeRecorder>) | undefined;
  now: () => number;
  createUrl: (blob: Blob) => string;
  revokeUrl: (url: string) => void;
}

export function browserCaptureEnv(): CaptureEnv {
  // The capture classes are looked up on the global object, where a web view may lack them
  // though the DOM typings say they are always there: read as possibly missing.
  const scope: Partial<
    Pick<typeof globalThis, "navigator" | "MediaRecorder" | "AudioContext" | "AudioWorkletNode">
  > = globalThis;
  const devices = scope.navigator?.mediaDevices;
  const Context = scope.AudioContext;
  return {
    mediaDevices: typeof devices?.getUserMedia === "function" ? devices : undefined,
    MediaRecorder: scope.MediaRecorder,
    createAudioContext: Context ? () => new Context() : undefined,
    wavRecorder: scope.AudioWorkletNode
      ? (context, source) =>
          import("./wavRecorder").then((module) => module.createWavRecorder(context, source))
      : undefined,
    now: () => performance.now(),
    createUrl: (blob) => URL.createObjectURL(blob),
    revokeUrl: (url) => URL.revokeObjectURL(url),
  };
}

/** The blob's bytes as base64, without a data URL's prefix. */
export async function blobBase64(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = "";
  const step = 0x8000;
  for (let i = 0; i < bytes.length; i += step) {
    binary += String.fromCharCode(...bytes.subarray(i, i + step));
  }
  return btoa(binary);
}

const FRESH: RecorderState = {
  micError: null,
  micOpen: false,
  recorderError: null,
  devices: [],
  deviceId: "",
  takes: [],
  recording: false,
  processing: false,
  elapsedSec: 0,
};

interface Running {
  recorder: TakeRecorder;
  chunks: Blob[];
  startedAt: number;
  /** What was left of the three minutes when the take began. */
  room: number;
  discard: boolean;
  stopTimer: ReturnType<typeof setTimeout>;
  tick: ReturnType<typeof setInterval>;
}

export class CloneRecorder {
  #state: RecorderState = FRESH;
  readonly #listeners = new Set<() => void>();
  readonly #env: CaptureEnv;
  #closed = false;
  #micToken = 0;
  #stream: MediaStream | null = null;
  #context: AudioContext | null = null;
  #source: MediaStreamAudioSourceNode | null = null;
  #analyser: AnalyserNode | null = null;
  #meterBytes: Uint8Array<ArrayBuffer> = new Uint8Array(1024);
  #running: Running | null = null;
  #nextTake = 1;

  constructor(env: CaptureEnv) {
    this.#env = env;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  getSnapshot = (): RecorderState => this.#state;

  #set(change: Partial<RecorderState>): void {
    this.#state = { ...this.#state, ...change };
    for (const listener of [...this.#listeners]) listener();
  }

  /** The takes' total, with the running take. */
  get totalSec(): number {
    return this.#state.takes.reduce((sum, take) => sum + take.sec, 0) + this.#state.elapsedSec;
  }

  /** A fresh start: no takes, no errors, the microphone opened. */
  open(): Promise<void> {
    this.#closed = false;
    this.#nextTake = 1;
    this.#set({ ...FRESH });
    return this.#openMicrophone();
  }

  selectDevice(deviceId: string): Promise<void> {
    if (this.#state.recording) return Promise.resolve();
    this.#set({ deviceId });
    return this.#openMicrophone();
  }

  async #openMicrophone(): Promise<void> {
    const token = ++this.#micToken;
    this.#releaseMicrophone();
    this.#set({ micOpen: false });
    const devices = this.#env.mediaDevices;
    if (!devices) {
      this.#set({ micError: T.noMicrophone });
      return;
    }
    const { deviceId } = this.#state;
    let stream: MediaStream;
    try {
      stream = await devices.getUserMedia({
        audio: {
          ...(deviceId ? { deviceId: { exact: deviceId } } : {}),
          echoCancellation: false,
          noiseSuppression: false,
          autoGainControl: false,
        },
      });
    } catch {
      if (token === this.#micToken && !this.#closed) this.#set({ micError: T.refused });
      return;
    }
    if (token !== this.#micToken || this.#closed) {
      for (const track of stream.getTracks()) track.stop();
      return;
    }
    this.#stream = stream;
    this.#set({ micError: null, micOpen: true });
    this.#connectMeter(stream);
    try {
      const inputs = (await devices.enumerateDevices()).filter((d) => d.kind === "audioinput");
      if (token !== this.#micToken || this.#closed) return;
      this.#set({
        devices: inputs
          .filter((d) => d.deviceId !== "default" && d.deviceId !== "")
          .map((d, i) => ({ id: d.deviceId, label: d.label || T.device(i + 1) })),
      });
    } catch {
      // The list stays as it was; the default input still records.
    }
  }

  #connectMeter(stream: MediaStream): void {
    try {
      this.#context ??= this.#env.createAudioContext?.() ?? null;
      if (!this.#context) return;
      this.#source = this.#context.createMediaStreamSource(stream);
      this.#analyser = this.#context.createAnalyser();
      this.#analyser.fftSize = 1024;
      this.#meterBytes = new Uint8Array(this.#analyser.fftSize);
      this.#source.connect(this.#analyser);
      // WebKit makes a context outside a click suspended: the meter would never move.
      void this.#context.resume().catch(() => {});
    } catch {
      // Without an audio graph the meter stays still, and only the web view's recorder records.
      this.#source = null;
      this.#analyser = null;
    }
  }

  /** The meter's reading now, 0 to 100. */
  level(): number {
    if (!this.#analyser) return 0;
    this.#analyser.getByteTimeDomainData(this.#meterBytes);
    return meterPercent(this.#meterBytes);
  }

  #releaseMicrophone(): void {
    this.#source?.disconnect();
    this.#source = null;
    this.#analyser = null;
    for (const track of this.#stream?.getTracks() ?? []) track.stop();
    this.#stream = null;
  }

  start(): void {
    const state = this.#state;
    const room = MAX_TOTAL_SEC - this.totalSec;
    const stream = this.#stream;
    if (state.recording || state.processing || !stream || state.micError || room <= 0) {
      return;
    }
    const chunks: Blob[] = [];
    const recorder = this.#mediaRecorder(stream, chunks);
    if (recorder) {
      this.#begin(recorder, chunks, room);
    } else {
      void this.#startWav(room);
    }
  }

  /** The web view's own recorder, running; null where it cannot record here. */
  #mediaRecorder(stream: MediaStream, chunks: Blob[]): TakeRecorder | null {
    const Recorder = this.#env.MediaRecorder;
    if (!Recorder) return null;
    const type = recorderType((t) => Recorder.isTypeSupported(t));
    try {
      const recorder = new Recorder(stream, type ? { mimeType: type } : undefined);
      recorder.ondataavailable = (event) => {
        if (event.data.size > 0) chunks.push(event.data);
      };
      recorder.start(1000);
      return recorder;
    } catch {
      return null;
    }
  }

  /** The page's own WAV recorder on the meter's graph, once it has loaded. */
  async #startWav(room: number): Promise<void> {
    const make = this.#env.wavRecorder;
    const context = this.#context;
    const source = this.#source;
    if (!make || !context || !source) {
      this.#set({ recorderError: T.noRecorder });
      return;
    }
    const token = this.#micToken;
    // Until it runs, another start would make a second one.
    this.#set({ processing: true });
    const current = () => token === this.#micToken && !this.#closed;
    let recorder: PageTakeRecorder;
    try {
      recorder = await make(context, source);
    } catch {
      if (current()) this.#set({ processing: false, recorderError: T.noRecorder });
      return;
    }
    if (!current()) {
      // Another input was chosen meanwhile: its graph is a new one; the user starts again.
      if (!this.#closed) this.#set({ processing: false });
      return;
    }
    const chunks: Blob[] = [];
    recorder.ondataavailable = (event) => {
      if (event.data.size > 0) chunks.push(event.data);
    };
    try {
      recorder.start(1000);
    } catch {
      this.#set({ processing: false, recorderError: T.noRecorder });
      return;
    }
    this.#set({ processing: false });
    this.#begin(recorder, chunks, room);
  }

  #begin(recorder: TakeRecorder, chunks: Blob[], room: number): void {
    const startedAt = this.#env.now();
    const running: Running = {
      recorder,
      chunks,
      startedAt,
      room,
      discard: false,
      // The three minutes are full: the take ends by itself.
      stopTimer: setTimeout(() => this.stop(), room * 1000),
      tick: setInterval(() => {
        if (this.#running === running) {
          this.#set({ elapsedSec: Math.min(room, (this.#env.now() - startedAt) / 1000) });
        }
      }, 250),
    };
    recorder.onstop = () => void this.#finish(running);
    this.#running = running;
    this.#set({ recording: true, recorderError: null, elapsedSec: 0 });
  }

  stop(): void {
    const running = this.#running;
    if (!running) return;
    this.#endRunning(running);
  }

  #endRunning(running: Running): void {
    if (running.recorder.state !== "inactive") {
      running.recorder.stop();
    } else {
      void this.#finish(running);
    }
  }

  async #finish(running: Running): Promise<void> {
    if (this.#running !== running) return;
    this.#running = null;
    // Also when the recorder ended by itself (the input went away).
    clearTimeout(running.stopTimer);
    clearInterval(running.tick);
    const wallSec = (this.#env.now() - running.startedAt) / 1000;
    if (running.discard || this.#closed) {
      this.#set({ recording: false, elapsedSec: 0 });
      return;
    }
    const type = running.recorder.mimeType;
    const blob = new Blob(running.chunks, type ? { type } : undefined);
    this.#set({ recording: false, processing: true, elapsedSec: 0 });
    let sec = wallSec;
    let issues: TakeIssue[] = [];
    try {
      if (!this.#context) throw new Error("no audio graph");
      const audio = await this.#context.decodeAudioData(await blob.arrayBuffer());
      sec = audio.duration;
      issues = takeIssues(analyseLevels(audio.getChannelData(0), audio.sampleRate));
    } catch {
      // Undecodable here: its length is the time it took, and nothing is said about it.
    }
    if (this.#closed) return;
    const take: Take = {
      n: this.#nextTake++,
      blob,
      url: this.#env.createUrl(blob),
      ext: takeExtension(type),
      // The recorder stops a moment after it is told to: a take never counts past its room.
      sec: Math.min(sec, running.room),
      issues,
    };
    this.#set({ takes: [...this.#state.takes, take], processing: false });
  }

  removeTake(n: number): void {
    const take = this.#state.takes.find((t) => t.n === n);
    if (!take) return;
    this.#env.revokeUrl(take.url);
    this.#set({ takes: this.#state.takes.filter((t) => t.n !== n) });
  }

  /** Stops a running take (dropping it), releases the microphone and the takes' URLs. */
  close(): void {
    this.#closed = true;
    this.#micToken += 1;
    const running = this.#running;
    if (running) {
      running.discard = true;
      this.#running = null;
      clearTimeout(running.stopTimer);
      clearInterval(running.tick);
      if (running.recorder.state !== "inactive") running.recorder.stop();
    }
    this.#releaseMicrophone();
    void this.#context?.close().catch(() => {});
    this.#context = null;
    for (const take of this.#state.takes) this.#env.revokeUrl(take.url);
    this.#state = { ...FRESH };
  }
}
