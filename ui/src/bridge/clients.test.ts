// The page-local mocks answer with the back end's shapes; inside the shell the same functions
// send their commands with the argument names the back end expects.
import { afterEach, describe, expect, it } from "vitest";
import { assetUrl, registerBuiltInAsset } from "./assets";
import { brollPreview, brollSearch, creditLine, type BrollResult } from "./broll";
import { filesRemoveRenders } from "./files";
import {
  mediaColorSample,
  mediaEngineInfoCached,
  mediaPreviewFrame,
  mediaRender,
  mediaVoiceFxPreview,
  type Edl,
} from "./media";
import { mediaTranscribe } from "./mediaSources";
import { secretHas, secretSet } from "./secrets";
import { FakeShell, uninstallShell } from "./testing";
import { normalizeError } from "./errors";

afterEach(() => uninstallShell());

const hit: BrollResult = {
  id: "42",
  provider: "wikimedia",
  previewUrl: "https://example.invalid/p.mp4",
  thumbUrl: "https://example.invalid/t.jpg",
  width: 1920,
  height: 1080,
  durationSec: 8,
  author: "Ann",
  authorUrl: "",
  license: "CC BY-SA 4.0",
  licenseUrl: "https://creativecommons.org/licenses/by-sa/4.0/",
  pageUrl: "https://commons.example.invalid/f/42",
  files: [],
  kind: "image",
  title: "Bangkok",
};

describe("mocks outside the shell", () => {
  it("renders an edit list to a file sized by its duration", async () => {
    const edl: Edl = {
      version: 1,
      sources: {},
      ranges: [
        { source: "a", start: 1, end: 3.5 },
        { source: "a", start: 10, end: 12 },
      ],
      output: { width: 1080, height: 1920, fps: 30 },
    };
    const result = await mediaRender("/p", edl, "/p/out.mp4", { quality: "final" }, "render-1");
    expect(result).toMatchObject({ outPath: "/p/out.mp4", duration: 4.5, size: 5_625_000 });
    expect(result).toMatchObject({ width: 1080, height: 1920, fps: 30 });
  });

  it("echoes the transcription prompt as at most 220 characters of single-spaced words", async () => {
    const prompt = "คำ   เฉพาะ\n".repeat(60);
    const transcript = await mediaTranscribe("/p", "h", "stt-1", { prompt });
    expect(transcript.prompt).toHaveLength(220);
    expect(transcript.prompt).not.toMatch(/\s\s|\n/);
    expect(transcript.words.map((word) => word.text)).toEqual(["สวัสดี", "ครับ"]);
    // Without a prompt the reply has none, as the back end leaves the key out.
    expect((await mediaTranscribe("/p", "h", "stt-2")).prompt).toBeUndefined();
  });

  it("rejects desktop-only calls with their Thai errors", async () => {
    await expect(mediaVoiceFxPreview("/a", 0, 1, "echo")).rejects.toEqual({
      code: "not_desktop",
      message: "ฟังตัวอย่างได้ในแอปบนเครื่อง",
      status: 0,
    });
  });

  it("shows the time on the preview frame", async () => {
    const url = await mediaPreviewFrame("/a.mp4", 12.34);
    expect(url.startsWith("data:image/svg+xml")).toBe(true);
    expect(decodeURIComponent(url)).toContain("12.3 s");
  });

  it("checks search input and keys like the back end", async () => {
    // The key is looked at before the words, as the back end does.
    await expect(brollSearch({ query: " " })).rejects.toMatchObject({ code: "no_key" });
    await expect(brollSearch({ query: " ", source: "openverse" })).rejects.toMatchObject({
      code: "invalid_request",
    });
    await expect(brollSearch({ query: "ทะเล", source: "pixabay" })).rejects.toMatchObject({
      code: "no_key",
      message: "ยังไม่มี key ของ Pixabay — ใส่ได้ที่ ตั้งค่า → แหล่ง AI → B-roll (ฟรี)",
    });
    await secretSet("key.pixabay", "abc");
    expect(await secretHas("key.pixabay")).toBe(true);
    expect((await brollSearch({ query: "ทะเล", source: "pixabay" })).results).toEqual([]);
    const blank = await secretSet("key.pexels", " ").catch(normalizeError);
    expect(blank).toMatchObject({ message: "ยังไม่ได้ใส่ key" });
  });

  it("leaves paths unchanged", () => {
    expect(assetUrl("/home/u/a.mp4")).toBe("/home/u/a.mp4");
  });
});

describe("clients inside the shell", () => {
  it("makes one command call for two previews of the same hit", async () => {
    const shell = new FakeShell().install();
    shell.answer = () => "/cache/t.jpg";
    const [first, second] = await Promise.all([
      brollPreview(hit, "thumb"),
      brollPreview(hit, "thumb"),
    ]);
    expect(shell.calls.filter((c) => c.cmd === "broll_preview")).toHaveLength(1);
    expect(first).toBe("asset://localhost/%2Fcache%2Ft.jpg");
    expect(second).toBe(first);
  });

  it("cancels a preview once every caller that waits for it has left, and starts no abandoned one", async () => {
    const shell = new FakeShell().install();
    const held: (() => void)[] = [];
    shell.answer = (call) =>
      call.cmd === "broll_preview"
        ? new Promise((resolve) => held.push(() => resolve("/cache/t.jpg")))
        : true;
    const leaving = Array.from({ length: 7 }, () => new AbortController());
    const all = leaving.map((c, i) =>
      brollPreview({ ...hit, id: `${i}` }, "thumb", false, c.signal),
    );
    const sharer = new AbortController();
    all.push(brollPreview({ ...hit, id: "0" }, "thumb", false, sharer.signal));
    // A caller without a signal keeps hit 1 wanted whoever else leaves.
    all.push(brollPreview({ ...hit, id: "1" }, "thumb"));
    const args = (c: { args: unknown }) => c.args as { result?: BrollResult; jobId?: string };
    const jobOf = (id: string) => shell.calls.map(args).find((a) => a.result?.id === id)?.jobId;
    const cancels = () =>
      shell.calls.filter((c) => c.cmd === "media_cancel").map((c) => args(c).jobId);

    leaving[0]!.abort();
    leaving[1]!.abort();
    expect(cancels()).toEqual([]);
    sharer.abort();
    expect(cancels()).toEqual([jobOf("0")]);
    expect(jobOf("0")).toMatch(/^brollpv-/);
    // The seventh still waits for a slot: left, it never asks the back end.
    leaving[6]!.abort();
    while (held.length > 0) {
      held.shift()!();
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    await Promise.all(all);
    expect(jobOf("6")).toBeUndefined();
    expect(cancels()).not.toContain(jobOf("1"));
  });

  it("runs at most six previews at once", async () => {
    const shell = new FakeShell().install();
    const pending: (() => void)[] = [];
    let running = 0;
    let peak = 0;
    shell.invoke = (cmd) => {
      running += 1;
      peak = Math.max(peak, running);
      return new Promise((resolve) =>
        pending.push(() => {
          running -= 1;
          resolve(`/cache/${cmd}`);
        }),
      );
    };
    const all = Promise.all(
      Array.from({ length: 9 }, (_, i) => brollPreview({ ...hit, id: `${i}` }, "thumb")),
    );
    while (pending.length > 0 || running > 0) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      pending.shift()?.();
    }
    await all;
    expect(peak).toBe(6);
  });

  it("converts local paths but keeps the built-in sample video", () => {
    new FakeShell().install();
    registerBuiltInAsset("/assets/sample-finished-abcdefgh.mp4");
    expect(assetUrl("/assets/sample-finished-abcdefgh.mp4")).toBe(
      "/assets/sample-finished-abcdefgh.mp4",
    );
    expect(assetUrl("/home/u/a b.mp4")).toBe("asset://localhost/%2Fhome%2Fu%2Fa%20b.mp4");
  });

  it("leaves the page's own files alone without registration", () => {
    new FakeShell().install();
    for (const url of [
      "/assets/sample-finished-12345678.mp4",
      "/assets/sample-poster-12345678.jpg",
      "sample-finished.mp4",
      "zorvik://localhost/assets/sample-finished-12345678.mp4",
    ]) {
      expect(assetUrl(url)).toBe(url);
    }
    expect(assetUrl("/home/u/assets/a.mp4")).toBe("asset://localhost/%2Fhome%2Fu%2Fassets%2Fa.mp4");
  });

  it("asks for the engine once and asks again after a failure", async () => {
    const shell = new FakeShell().install();
    let fail = true;
    shell.answer = () => {
      if (fail) throw { code: "internal", message: "x" };
      return {
        ffmpeg: { path: "/usr/bin/ffmpeg", source: "path" },
        ffprobe: null,
        version: null,
        hasZscale: false,
        hasLibx264: true,
        hasLibx265: false,
      };
    };
    await expect(mediaEngineInfoCached()).rejects.toMatchObject({ code: "internal" });
    fail = false;
    await mediaEngineInfoCached();
    await mediaEngineInfoCached();
    expect(shell.calls).toHaveLength(2);
  });

  it("checks the replies of commands whose back end is not built yet", async () => {
    const shell = new FakeShell().install();
    const sample = { brightness: 0.1, contrast: 1, saturation: 1.2, warmth: -0.5, frames: 1 };
    shell.answer = () => sample;
    expect(await mediaColorSample([{ path: "/a.mp4", at: 1 }])).toEqual(sample);
    shell.answer = () => ({ ...sample, warmth: "warm" });
    await expect(mediaColorSample([{ path: "/a.mp4", at: 1 }])).rejects.toMatchObject({
      code: "internal",
      detail: expect.stringMatching(/^media_color_sample: warmth: /),
    });
    shell.answer = () => null;
    await expect(mediaPreviewFrame("/a.mp4", 1)).rejects.toMatchObject({ code: "internal" });
  });

  it("skips the command for an empty list of renders", async () => {
    const shell = new FakeShell().install();
    expect(await filesRemoveRenders("/p", [])).toBe(0);
    expect(shell.calls).toHaveLength(0);
  });
});

describe("credit line", () => {
  it("names title, author, licence and site", () => {
    expect(creditLine(hit)).toBe(
      'Photo "Bangkok" by Ann, CC BY-SA 4.0 (https://creativecommons.org/licenses/by-sa/4.0/), via Wikimedia Commons: https://commons.example.invalid/f/42',
    );
    expect(creditLine({ ...hit, provider: "pexels", kind: "video", site: "" })).toBe(
      "Video by Ann on Pexels: https://commons.example.invalid/f/42",
    );
  });
});
