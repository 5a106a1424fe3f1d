// @vitest-environment node
// The page's own recorder against a stand-in audio graph, the test playing the audio thread: the
// take is every batch up to the thread's "ended", the last one included, in one WAV file.
import { afterEach, expect, it, vi } from "vitest";
import { fake } from "./captureFakes.test-util";
import { createWavRecorder } from "./wavRecorder";

afterEach(() => {
  vi.unstubAllGlobals();
});

function fakeGraph() {
  const calls: string[] = [];
  const posted: unknown[] = [];
  const taps: { options: AudioWorkletNodeOptions; port: { onmessage: unknown } }[] = [];
  let modules = 0;
  vi.stubGlobal(
    "AudioWorkletNode",
    class {
      port = {
        onmessage: null as ((event: { data: unknown }) => void) | null,
        postMessage: (data: unknown) => posted.push(data),
        close: () => calls.push("port closed"),
      };
      constructor(_context: unknown, _name: string, options: AudioWorkletNodeOptions) {
        taps.push({ options, port: this.port });
      }
      connect = (to: unknown) => calls.push(to === context.destination ? "tap→out" : "tap→?");
      disconnect = () => calls.push("tap off");
    },
  );
  const context = fake<AudioContext>({
    state: "running",
    sampleRate: 8000,
    destination: {},
    resume: async () => void calls.push("resume"),
    audioWorklet: { addModule: async () => void (modules += 1) },
  });
  const source = fake<AudioNode>({
    connect: () => calls.push("source→tap"),
    disconnect: () => calls.push("source off"),
  });
  const thread = (n: number, data: unknown) =>
    (taps[n]!.port.onmessage as (event: { data: unknown }) => void)({ data });
  return { calls, posted, taps, context, source, thread, modules: () => modules };
}

it("hands over the whole take as one mono WAV once the audio thread has sent its last batch", async () => {
  const graph = fakeGraph();
  const recorder = await createWavRecorder(graph.context, graph.source);
  expect(graph.taps[0]!.options).toMatchObject({ channelCount: 1, channelCountMode: "explicit" });
  const files: Blob[] = [];
  let stopped = 0;
  recorder.ondataavailable = (event) => files.push(event.data);
  recorder.onstop = () => (stopped += 1);

  recorder.start();
  expect(recorder.state).toBe("recording");
  graph.thread(0, Float32Array.of(0.5, -0.5));
  recorder.stop();
  // A second press while the thread finishes changes nothing.
  recorder.stop();
  expect(graph.posted).toEqual(["end"]);
  expect(files).toEqual([]);
  graph.thread(0, Float32Array.of(1));
  graph.thread(0, "ended");

  expect(graph.calls).toEqual([
    "source→tap",
    "tap→out",
    "resume",
    "source off",
    "tap off",
    "port closed",
  ]);
  expect(recorder.state).toBe("inactive");
  expect(stopped).toBe(1);
  expect(files).toHaveLength(1);
  expect(files[0]!.type).toBe("audio/wav");
  const view = new DataView(await files[0]!.arrayBuffer());
  expect(view.getUint32(24, true)).toBe(8000);
  expect(view.getUint32(40, true)).toBe(6);
  expect([0, 1, 2].map((i) => view.getInt16(44 + i * 2, true))).toEqual([16384, -16384, 32767]);

  // The thread's module is loaded once per context.
  await createWavRecorder(graph.context, graph.source);
  expect(graph.modules()).toBe(1);
});
