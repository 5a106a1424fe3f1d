// The page's own recorder, for web views whose MediaRecorder makes no audio file (WebKitGTK on
// an older GStreamer): the microphone's samples are taken off the audio graph on the audio thread
// and written as a 16-bit WAV when the take ends. It behaves as much like a MediaRecorder as the
// clone dialog needs, so a take goes the same way whichever recorder made it. Loaded only where
// it is needed.
import tapUrl from "./pcmTap.worklet.ts?worker&url";
import type { PageTakeRecorder } from "./takes";
import { pcm16, WAV_TYPE, wavBlob } from "./wav";

const TAP = "zorvik-pcm-tap";
/** The contexts whose audio thread has the tap already. */
const loaded = new WeakMap<BaseAudioContext, Promise<void>>();

function loadTap(context: AudioContext): Promise<void> {
  let loading = loaded.get(context);
  if (!loading) {
    loading = context.audioWorklet.addModule(tapUrl);
    loaded.set(context, loading);
    loading.catch(() => loaded.delete(context));
  }
  return loading;
}

export class WavRecorder implements PageTakeRecorder {
  state: RecordingState = "inactive";
  readonly mimeType = WAV_TYPE;
  ondataavailable: ((event: { data: Blob }) => void) | null = null;
  onstop: ((event: Event) => void) | null = null;
  readonly #context: AudioContext;
  readonly #source: AudioNode;
  readonly #tap: AudioWorkletNode;
  readonly #chunks: Uint8Array<ArrayBuffer>[] = [];
  #ending = false;

  constructor(context: AudioContext, source: AudioNode, tap: AudioWorkletNode) {
    this.#context = context;
    this.#source = source;
    this.#tap = tap;
    tap.port.onmessage = (event: MessageEvent) => {
      if (event.data instanceof Float32Array) {
        if (this.state === "recording") this.#chunks.push(pcm16(event.data));
      } else if (event.data === "ended") {
        this.#finish();
      }
    };
  }

  start(): void {
    if (this.state !== "inactive") return;
    this.state = "recording";
    this.#source.connect(this.#tap);
    // The graph runs only while something listens at its end; the tap writes silence there.
    this.#tap.connect(this.#context.destination);
    void this.#context.resume().catch(() => {});
  }

  stop(): void {
    if (this.state !== "recording" || this.#ending) return;
    this.#ending = true;
    this.#source.disconnect(this.#tap);
    if (this.#context.state === "closed") {
      this.#finish();
      return;
    }
    // The audio thread still holds the last batch: the take ends when it has sent it.
    this.#tap.port.postMessage("end");
  }

  #finish(): void {
    if (this.state === "inactive") return;
    this.state = "inactive";
    this.#tap.disconnect();
    this.#tap.port.onmessage = null;
    this.#tap.port.close();
    this.ondataavailable?.({ data: wavBlob(this.#chunks, this.#context.sampleRate) });
    this.#chunks.length = 0;
    this.onstop?.(new Event("stop"));
  }
}

/**
 * A WAV recorder of `source` (the microphone's node in `context`), mono whatever the input's
 * channels; rejects where the audio graph cannot run the tap.
 */
export async function createWavRecorder(
  context: AudioContext,
  source: AudioNode,
): Promise<WavRecorder> {
  await loadTap(context);
  const tap = new AudioWorkletNode(context, TAP, {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    outputChannelCount: [1],
    channelCount: 1,
    channelCountMode: "explicit",
    channelInterpretation: "speakers",
  });
  return new WavRecorder(context, source, tap);
}
