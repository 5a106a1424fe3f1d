// @vitest-environment node
// The takes' arithmetic: level checks on generated audio, the one-to-three-minute window, the
// recorder's type and extension, auto-stopping at exactly three minutes, and the page's own WAV
// recorder where the web view's records nothing.
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeEnv, FakeRecorder } from "./captureFakes.test-util";
import { type CaptureEnv, CloneRecorder, type PageTakeRecorder } from "./recorder";
import {
  analyseLevels,
  canGoOn,
  lengthVerdict,
  meterPercent,
  minSec,
  proposedName,
  recorderType,
  takeExtension,
  takeIssues,
} from "./takes";

const RATE = 8000;

/** Seconds of a 220 Hz tone at `amplitude`, or of silence (0). */
function tone(sec: number, amplitude: number): number[] {
  return Array.from(
    { length: Math.round(sec * RATE) },
    (_, i) => amplitude * Math.sin((2 * Math.PI * 220 * i) / RATE),
  );
}

const issuesOf = (...parts: number[][]) =>
  takeIssues(analyseLevels(Float32Array.from(parts.flat()), RATE));

describe("a take's level", () => {
  it.each([
    ["silence is only no speech", [tone(10, 0)], ["no-speech"]],
    ["a few words in a long silence count as none", [tone(0.3, 0.3), tone(10, 0)], ["no-speech"]],
    ["steady speech level has nothing wrong", [tone(6, 0.3)], []],
    ["a faint voice is quiet", [tone(6, 0.03)], ["quiet"]],
    ["a square wave at full scale clips", [tone(6, 0.3).map((v) => Math.sign(v))], ["clipping"]],
    ["a 5 s pause is a long silence", [tone(2, 0.3), tone(5, 0), tone(2, 0.3)], ["silence"]],
    ["a 3 s pause is not", [tone(2, 0.3), tone(3, 0), tone(2, 0.3)], []],
  ])("%s", (_name, parts, issues) => {
    expect(issuesOf(...parts)).toEqual(issues);
  });

  it("measures the take", () => {
    const levels = analyseLevels(Float32Array.from([...tone(1, 0.5), ...tone(1, 0)]), RATE);
    expect(levels.durationSec).toBe(2);
    expect(levels.peak).toBeCloseTo(0.5, 2);
    // A sine's RMS is its amplitude over √2: −9 dB.
    expect(levels.speechDb).toBeCloseTo(-9.03, 1);
    expect(levels.speechRatio).toBeCloseTo(0.5, 2);
    expect(levels.longestSilenceSec).toBeCloseTo(1, 2);
    expect(levels.clippedRatio).toBe(0);
  });
});

describe("the takes together", () => {
  it.each([
    [[40, 30], "ok", true],
    [[50], "short", false],
    [[59.9], "short", false],
    [[60], "ok", true],
    [[90, 90], "ok", true],
    [[120, 60.5], "long", false],
  ])("%j is %s", (takes, verdict, next) => {
    const total = takes.reduce((a, b) => a + b, 0);
    expect(lengthVerdict(total)).toBe(verdict);
    expect(canGoOn(total, false)).toBe(next);
    expect(canGoOn(total, true)).toBe(false);
  });

  it("reads times as m:ss", () => {
    expect([0, 9.9, 60, 70.4, 180].map(minSec)).toEqual(["0:00", "0:09", "1:00", "1:10", "3:00"]);
  });
});

describe("the recorder's type", () => {
  it("takes the first supported type, else the recorder's default", () => {
    expect(recorderType((t) => t === "audio/mp4" || t === "audio/webm")).toBe("audio/webm");
    expect(recorderType(() => false)).toBeUndefined();
    expect(
      recorderType(() => {
        throw new Error("broken");
      }),
    ).toBeUndefined();
  });

  it.each([
    ["audio/webm;codecs=opus", "webm"],
    ["audio/ogg; codecs=opus", "ogg"],
    ["audio/mp4", "m4a"],
    ["audio/aac", "m4a"],
    ["audio/x-m4a", "m4a"],
    ["audio/wav", "wav"],
    ["", "webm"],
    ["audio/flac", "webm"],
  ])("%s is saved as .%s", (type, ext) => {
    expect(takeExtension(type)).toBe(ext);
  });
});

it("the meter reads the bytes' peak deviation from the middle", () => {
  expect(meterPercent(new Uint8Array(1024).fill(128))).toBe(0);
  expect(meterPercent(Uint8Array.from([128, 192, 100]))).toBe(50);
  expect(meterPercent(Uint8Array.from([0, 128]))).toBe(100);
});

it("proposes the account's name, cut to 60 characters", () => {
  const of = (name: string) => `เสียงของ ${name}`;
  expect(proposedName("สมชาย", of, "เสียงของฉัน")).toBe("เสียงของ สมชาย");
  expect(proposedName("  ", of, "เสียงของฉัน")).toBe("เสียงของฉัน");
  expect([...proposedName("ก".repeat(80), of, "")].length).toBe(60);
});

// ---------------------------------------------------------------------------------------------
// Recording, with a stand-in microphone and recorder whose clock the test moves.

describe("recording takes", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("stops by itself at exactly three minutes of takes", async () => {
    vi.useFakeTimers();
    const env = fakeEnv();
    const recorder = new CloneRecorder(env);
    await recorder.open();
    env.decoded.push(170);
    recorder.start();
    recorder.stop();
    await vi.advanceTimersByTimeAsync(0);
    expect(recorder.totalSec).toBe(170);

    // The second take runs into the three minutes; the recorder ends a little late.
    env.decoded.push(10.4);
    recorder.start();
    env.clock.ms = 9_000;
    await vi.advanceTimersByTimeAsync(9_000);
    expect(recorder.getSnapshot().recording).toBe(true);
    env.clock.ms = 10_400;
    await vi.advanceTimersByTimeAsync(1_000);
    const state = recorder.getSnapshot();
    expect(state.recording).toBe(false);
    expect(state.takes.map((t) => t.sec)).toEqual([170, 10]);
    expect(recorder.totalSec).toBe(180);
    // Full: another start records nothing.
    recorder.start();
    expect(recorder.getSnapshot().recording).toBe(false);
  });

  it("an undecodable take counts the time it took, without issues", async () => {
    const env = fakeEnv();
    const recorder = new CloneRecorder(env);
    await recorder.open();
    recorder.start();
    env.clock.ms = 42_500;
    recorder.stop();
    await vi.waitFor(() => expect(recorder.getSnapshot().takes).toHaveLength(1));
    expect(recorder.getSnapshot().takes[0]).toMatchObject({
      n: 1,
      sec: 42.5,
      issues: [],
      ext: "webm",
    });
  });

  it("closing drops the running take and lets go of the microphone and the takes", async () => {
    const env = fakeEnv();
    const recorder = new CloneRecorder(env);
    await recorder.open();
    expect(recorder.getSnapshot().devices).toEqual([
      { id: "usb", label: "USB Mic" },
      { id: "built-in", label: "ไมโครโฟน 2" },
    ]);
    env.decoded.push(30);
    recorder.start();
    recorder.stop();
    await vi.waitFor(() => expect(recorder.getSnapshot().takes).toHaveLength(1));
    recorder.start();
    recorder.close();
    await Promise.resolve();
    expect(env.tracksStopped).toBe(1);
    expect(env.revoked).toEqual(["blob:take-1"]);
    expect(recorder.getSnapshot().takes).toEqual([]);
  });
});

describe("which recorder records a take", () => {
  const cannotStart = (supported: string[]) =>
    class extends FakeRecorder {
      static isTypeSupported = (type: string) => supported.includes(type);
      start() {
        throw new DOMException("The MediaRecorder is unsupported on this platform");
      }
    };
  const noTypes = class extends FakeRecorder {
    static isTypeSupported = () => false;
  };
  const recorders = (Recorder: unknown) => ({
    MediaRecorder: Recorder as CaptureEnv["MediaRecorder"],
  });

  it.each([
    ["a listed type", {}, "webm", false],
    ["no listed type: the web view's default", recorders(noTypes), "webm", false],
    ["no MediaRecorder", recorders(undefined), "wav", true],
    ["no listed type, and the default cannot start", recorders(cannotStart([])), "wav", true],
    ["a listed type that cannot start", recorders(cannotStart(["audio/webm"])), "wav", true],
  ])("%s: .%s", async (_name, overrides, ext, ownRecorder) => {
    let asked = 0;
    const env = fakeEnv(overrides);
    const own = env.wavRecorder!;
    env.wavRecorder = (context, source) => {
      asked += 1;
      return own(context, source);
    };
    env.decoded.push(12);
    const recorder = new CloneRecorder(env);
    await recorder.open();
    recorder.start();
    await vi.waitFor(() => expect(recorder.getSnapshot().recording).toBe(true));
    recorder.stop();
    await vi.waitFor(() => expect(recorder.getSnapshot().takes).toHaveLength(1));
    expect(recorder.getSnapshot().takes[0]).toMatchObject({ ext, sec: 12 });
    expect(recorder.getSnapshot().recorderError).toBeNull();
    expect(asked).toBe(ownRecorder ? 1 : 0);
  });

  it.each([
    ["no audio graph", { createAudioContext: undefined }],
    ["no recorder of the page's own", { wavRecorder: undefined }],
    ["the page's own cannot load", { wavRecorder: () => Promise.reject(new Error("no worklet")) }],
  ])("and none at all with %s: it says it cannot record", async (_name, overrides) => {
    const env = fakeEnv({ ...recorders(undefined), ...overrides });
    const recorder = new CloneRecorder(env);
    await recorder.open();
    recorder.start();
    await vi.waitFor(() =>
      expect(recorder.getSnapshot().recorderError).toBe("เครื่องนี้ยังอัดเสียงในแอปไม่ได้"),
    );
    expect(recorder.getSnapshot()).toMatchObject({ recording: false, processing: false });
  });

  it("closing while the page's own recorder loads leaves nothing recording", async () => {
    let made: PageTakeRecorder | null = null;
    let ready!: () => void;
    const env = fakeEnv({
      ...recorders(undefined),
      wavRecorder: () =>
        new Promise((resolve) => {
          ready = () => resolve((made = new FakeRecorder(null, { mimeType: "audio/wav" })));
        }),
    });
    const recorder = new CloneRecorder(env);
    await recorder.open();
    recorder.start();
    expect(recorder.getSnapshot().processing).toBe(true);
    // A second press while it loads starts no second take.
    recorder.start();
    recorder.close();
    ready();
    await vi.waitFor(() => expect(made).not.toBeNull());
    await Promise.resolve();
    expect(made!.state).toBe("inactive");
    expect(recorder.getSnapshot()).toMatchObject({ recording: false, takes: [] });
  });
});
