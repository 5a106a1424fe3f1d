// A stand-in microphone, recorder and audio graph for the voice clone's tests: the test moves the
// clock and says how long each take decodes to.
import { type CaptureEnv } from "./recorder";

/**
 * A browser object (stream, audio context, node, recorder class) faked with only the members the
 * code under test uses. The DOM typings ask for every member, so this is the one place a fake is
 * taken as the real type.
 */
export const fake = <T>(members: object): T => members as T;

const RATE = 8000;
const beep = Float32Array.from(
  { length: RATE },
  (_, i) => 0.3 * Math.sin((2 * Math.PI * 220 * i) / RATE),
);

export class FakeRecorder {
  static supported: string[] = ["audio/webm;codecs=opus"];
  static isTypeSupported = (type: string) => FakeRecorder.supported.includes(type);
  state: "inactive" | "recording" = "inactive";
  mimeType: string;
  ondataavailable: ((event: { data: Blob }) => void) | null = null;
  onstop: (() => void) | null = null;
  constructor(_stream: unknown, options?: { mimeType?: string }) {
    this.mimeType = options?.mimeType ?? "";
  }
  start() {
    this.state = "recording";
  }
  stop() {
    this.state = "inactive";
    this.ondataavailable?.({ data: new Blob(["take"], { type: this.mimeType }) });
    queueMicrotask(() => this.onstop?.());
  }
}

export interface FakeEnv extends CaptureEnv {
  clock: { ms: number };
  tracksStopped: number;
  revoked: string[];
  /** The decoded lengths of the next takes, in order (a missing one fails to decode). */
  decoded: number[];
}

export function fakeEnv(overrides: Partial<CaptureEnv> = {}): FakeEnv {
  const clock = { ms: 0 };
  let urls = 0;
  const env: FakeEnv = {
    clock,
    tracksStopped: 0,
    revoked: [],
    decoded: [],
    mediaDevices: {
      getUserMedia: async () =>
        fake<MediaStream>({
          getTracks: () => [{ stop: () => (env.tracksStopped += 1) }],
        }),
      enumerateDevices: async () =>
        [
          { kind: "audioinput", deviceId: "default", label: "" },
          { kind: "audioinput", deviceId: "usb", label: "USB Mic" },
          { kind: "audioinput", deviceId: "built-in", label: "" },
          { kind: "videoinput", deviceId: "cam", label: "Camera" },
        ] as MediaDeviceInfo[],
    },
    MediaRecorder: fake<CaptureEnv["MediaRecorder"]>(FakeRecorder),
    wavRecorder: async () => new FakeRecorder(null, { mimeType: "audio/wav" }),
    createAudioContext: () =>
      fake<AudioContext>({
        createMediaStreamSource: () => ({ connect: () => {}, disconnect: () => {} }),
        createAnalyser: () => ({ fftSize: 1024, getByteTimeDomainData: () => {} }),
        decodeAudioData: async () => {
          const sec = env.decoded.shift();
          if (sec === undefined) throw new Error("cannot decode");
          return { duration: sec, sampleRate: RATE, getChannelData: () => beep };
        },
        resume: async () => {},
        close: async () => {},
      }),
    now: () => clock.ms,
    createUrl: () => `blob:take-${++urls}`,
    revokeUrl: (url) => env.revoked.push(url),
    ...overrides,
  };
  return env;
}
