// Clients scripted with `FakeShell`: the raw frame pushes of card encoding, the font library, the
// sound packs, the editor exports and the reply checks of a render and its audio statistics.
import { afterEach, describe, expect, it } from "vitest";
import { cardsEncodeBegin, cardsEncodeFinish, cardsEncodePush, cardsEncodeRepeat } from "./cards";
import type { ExportTimeline } from "./commands.gen";
import { exportNle } from "./editorExport";
import { fontLibClear, fontLibIndex, fontLibInstalled } from "./fonts";
import { mediaAudioStats, mediaProbe, mediaRender } from "./media";
import { musicBeats } from "./music";
import { sfxLocalScan } from "./sounds";
import { FakeShell, uninstallShell } from "./testing";
import { installInternals } from "./internals";

afterEach(() => uninstallShell());

function shell(answer: (cmd: string, args: unknown) => unknown): FakeShell {
  const fake = new FakeShell({ answer: (call) => answer(call.cmd, call.args) });
  installInternals(fake);
  return fake;
}

describe("card encoding", () => {
  it("pushes raw frames and repeats with the session's headers", async () => {
    const fake = shell((cmd) =>
      cmd === "cards_encode_begin"
        ? { session: "s1", path: "", cached: false }
        : cmd === "cards_encode_finish"
          ? { path: "/p/cards/a.mp4", frames: 3, size: 2048 }
          : cmd === "cards_encode_push"
            ? 3
            : null,
    );
    const start = await cardsEncodeBegin({
      projectDir: "/p",
      relPath: "cards/a.mp4",
      width: 2,
      height: 1,
      fps: 30,
      frames: 3,
      alpha: false,
    });
    expect(start).toEqual({ session: "s1", path: "", cached: false });
    await cardsEncodePush("s1", new Uint8Array(8));
    await cardsEncodeRepeat("s1", 2);
    expect(await cardsEncodeFinish("s1")).toBe("/p/cards/a.mp4");
    const [, push, repeat] = fake.calls;
    expect([push!.cmd, (push!.args as Uint8Array).byteLength, push!.options]).toEqual([
      "cards_encode_push",
      8,
      { headers: { "x-card-session": "s1" } },
    ]);
    expect([(repeat!.args as Uint8Array).byteLength, repeat!.options]).toEqual([
      0,
      { headers: { "x-card-session": "s1", "x-card-repeat": "2" } },
    ]);
  });

  it("turns the encoder's plain-text refusal into an Error", async () => {
    shell(() => {
      throw " เฟรมไม่ครบ (2/3)";
    });
    await expect(cardsEncodeFinish("s1")).rejects.toThrow("เฟรมไม่ครบ (2/3)");
  });
});

const nleTimeline: ExportTimeline = {
  name: "a",
  width: 320,
  height: 180,
  fps: 30,
  sources: { s1: "/m/a.mp4" },
  video: [{ source: "s1", start: 0, end: 1 }],
};

describe("libraries and exports", () => {
  it("checks the replies it relies on", async () => {
    shell(
      (cmd) =>
        ({
          font_lib_installed: ["kanit/Kanit-Black.ttf"],
          font_lib_clear: { files: 2, bytes: 1200 },
          sfx_local_scan: {
            folders: [{ path: "/s", exists: true, count: 1, truncated: false }],
            items: [
              { path: "/s/a.wav", folder: "/s", name: "a", ext: "wav", video: false, size: 9 },
            ],
            skipped: 0,
          },
          export_nle: {
            files: ["/o/a.fcpxml"],
            fps: "30",
            dropFrame: false,
            warnings: [],
            assetsDir: null,
          },
        })[cmd],
    );
    expect(await fontLibInstalled()).toEqual(["kanit/Kanit-Black.ttf"]);
    expect(await fontLibClear()).toBe(1200);
    // A sound whose length could not be read comes without one.
    expect(await sfxLocalScan()).toEqual([
      { path: "/s/a.wav", folder: "/s", name: "a", ext: "wav", video: false, size: 9 },
    ]);
    expect((await exportNle(nleTimeline, "fcpxml", "/o/a.fcpxml")).files).toEqual(["/o/a.fcpxml"]);
  });

  it("reads the font catalogue from the text the back end kept", async () => {
    for (const [reply, read] of [
      ['{"schema":1,"families":[]}', { schema: 1, families: [] }],
      [null, undefined],
      ["{not json", undefined],
    ] as const) {
      shell(() => reply);
      expect(await fontLibIndex()).toEqual(read);
    }
    shell(() => ({ schema: 1, families: [] }));
    await expect(fontLibIndex()).rejects.toMatchObject({ code: "internal" });
  });

  it("rejects a reply of the wrong shape as internal", async () => {
    shell(() => ({ files: "nope" }));
    await expect(exportNle(nleTimeline, "fcp7", "/o/a.xml")).rejects.toMatchObject({
      code: "internal",
    });
  });
});

describe("audio statistics", () => {
  it("takes figures or nulls, and refuses anything else as internal", async () => {
    const stats = { lufs: -14.2, truePeak: -1.1, noiseFloor: null, flatFactor: 0 };
    shell(() => stats);
    expect(await mediaAudioStats("/p", "/p/render/a.mp4", 12, "score-1")).toEqual(stats);
    for (const reply of [null, { ...stats, lufs: "-14" }, { truePeak: -1 }]) {
      shell(() => reply);
      await expect(mediaAudioStats("/p", "/p/render/a.mp4", 12, "score-1")).rejects.toMatchObject({
        code: "internal",
      });
    }
  });
});

describe("render", () => {
  const edl = {} as Parameters<typeof mediaRender>[1];
  const render = () => mediaRender("/p", edl, "/p/render/a.mp4", { quality: "final" }, "render-1");

  it("hands on the figures the flows store, and refuses a reply without them as internal", async () => {
    const result = {
      outPath: "/p/render/a.mp4",
      duration: 6,
      expectedDuration: 6,
      introDuration: 0,
      width: 1080,
      height: 1920,
      size: 600_000,
      fps: 30,
      bitRate: 800_000,
      videoCodec: "h264",
    };
    shell(() => result);
    expect(await render()).toEqual(result);
    for (const reply of [
      null,
      { ...result, outPath: "" },
      { ...result, width: "1080" },
      { outPath: "/p/a.mp4" },
    ]) {
      shell(() => reply);
      await expect(render()).rejects.toMatchObject({ code: "internal" });
    }
  });
});

describe("probe and beats", () => {
  it("hands on what the flows read, and refuses a reply of another shape as internal", async () => {
    const info = {
      path: "/m/a.wav",
      duration: 2.5,
      width: 0,
      height: 0,
      codedWidth: 0,
      codedHeight: 0,
      sar: [1, 1],
      rotation: 0,
      orientation: "landscape",
      fps: 0,
      hasVideo: false,
      hasAudio: true,
      videoCodec: null,
      audioCodec: "pcm_s16le",
      pixFmt: null,
      colorTransfer: null,
      colorSpace: null,
      colorRange: null,
      hdr: false,
      audioSampleRate: 48000,
      audioChannels: 1,
      formatName: "wav",
      size: 240_000,
      bitRate: null,
    };
    shell(() => info);
    expect(await mediaProbe("/m/a.wav")).toEqual(info);
    for (const reply of [null, { ...info, duration: "2.5" }, { path: "/m/a.wav" }]) {
      shell(() => reply);
      await expect(mediaProbe("/m/a.wav")).rejects.toMatchObject({ code: "internal" });
    }

    const grid = { bpm: 120, beats: [0.5, 1], strength: [1, 0.5], durationSec: 30 };
    shell(() => grid);
    expect(await musicBeats("/m/song.mp3")).toEqual(grid);
    shell(() => ({ ...grid, bpm: 0 }));
    expect(await musicBeats("/m/song.mp3")).toBeNull();
    for (const reply of [null, { ...grid, beats: "0.5" }, { bpm: 120 }]) {
      shell(() => reply);
      await expect(musicBeats("/m/song.mp3")).rejects.toMatchObject({ code: "internal" });
    }
  });
});
