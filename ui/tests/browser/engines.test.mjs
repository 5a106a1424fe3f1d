// The engines of the edit in Debian's Chromium: captions, cards and cover layers drawn on a real
// canvas with the page's own fonts, and a fixture project taken through the edit-list builder to
// the real render of `zorvik-testhost`, with real ffmpeg; the page's file helpers on a picture and
// a video that ffmpeg makes.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readFile, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { openPage } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);
const here = fileURLToPath(new URL(".", import.meta.url));

const { folder, server, browser } = await openApp("engines", {
  page: { vite: join(here, "engines", "vite.config.ts") },
  browser: "plain",
});

const open = (query = "") => openPage(browser, `${server.url}/${query}`, { ready: true });

describe("captions on a canvas", () => {
  test("a bottom caption paints only inside its band, the pop word in the accent colour", async () => {
    const { page, problems } = await open();
    const drawn = await page.evaluate(async () => {
      const { captions, style, defaults, fonts } = window.engines;
      const frame = { width: 540, height: 960 };
      const look = style.captionLook(
        defaults.defaultStyle().subtitle,
        "bold-pop",
        "#E11D48",
        frame,
      );
      await fonts.prepareFont(look.font, look.weight, [], look.sizePx);
      const cue = {
        lines: ["สวัสดีครับ", "วันนี้ลดราคา"],
        tokens: [
          { text: "สวัสดีครับ", start: 0, end: 0.5, kind: "thai" },
          { text: "วันนี้", start: 0.5, end: 0.8, kind: "thai" },
          { text: "ลดราคา", start: 0.8, end: 1.2, kind: "thai" },
        ],
        start: 0,
        end: 1.2,
      };
      const canvas = document.createElement("canvas");
      captions.drawCaption(canvas, cue, ["ลดราคา"], look, frame);
      const ctx = canvas.getContext("2d");
      const measure = (text, font) => ((ctx.font = font), ctx.measureText(text).width);
      const geometry = style.captionLayout(cue.lines, ["ลดราคา"], look, frame, 1, measure);
      const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
      let top = Infinity;
      let bottom = -1;
      let accent = 0;
      for (let y = 0; y < canvas.height; y++) {
        for (let x = 0; x < canvas.width; x++) {
          const i = (y * canvas.width + x) * 4;
          if (data[i + 3] === 0) continue;
          top = Math.min(top, y);
          bottom = Math.max(bottom, y);
          if (
            data[i] > 230 &&
            data[i + 1] > 60 &&
            data[i + 1] < 100 &&
            data[i + 2] > 90 &&
            data[i + 2] < 130
          )
            accent++;
        }
      }
      const font = document.fonts.check(`${look.weight} ${geometry.size}px "${look.font}"`, "ลด");
      return {
        top,
        bottom,
        accent,
        font,
        size: [canvas.width, canvas.height],
        band: [geometry.top, geometry.top + geometry.lineHeight * 2],
        stroke: geometry.stroke,
      };
    });
    assert.deepEqual(drawn.size, [540, 960]);
    assert.equal(drawn.font, true, "the caption's face is loaded");
    const slack = drawn.stroke + 4;
    assert.ok(
      drawn.top >= drawn.band[0] - slack,
      `painted from ${drawn.top}, band from ${drawn.band[0]}`,
    );
    assert.ok(
      drawn.bottom <= drawn.band[1] + slack,
      `painted to ${drawn.bottom}, band to ${drawn.band[1]}`,
    );
    assert.ok(drawn.bottom > drawn.top + drawn.stroke, "the caption is drawn");
    assert.ok(drawn.accent > 50, `accent pixels: ${drawn.accent}`);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("cards and cover layers on a canvas", () => {
  test("a title card's still tail shows its background and accent bar", async () => {
    const { page, problems } = await open();
    const drawn = await page.evaluate(async () => {
      const { cards, style, defaults } = window.engines;
      const theme = style.cardTheme(defaults.defaultStyle(), { channelName: "ช่อง" });
      const spec = cards.sampleCardSpec("title");
      const frame = { width: 360, height: 640 };
      const canvas = document.createElement("canvas");
      canvas.width = frame.width;
      canvas.height = frame.height;
      const ctx = canvas.getContext("2d");
      const { scene, assets } = await cards.prepareCard(spec, theme, frame, [], ctx);
      // The background gradient alone: the decoration's blobs tint the corners.
      cards.drawCardFrame(ctx, { ...scene, decor: null }, spec.durationSec - 0.05, assets);
      const corner = [...ctx.getImageData(1, 1, 1, 1).data];
      const bar = scene.elements.find((e) => e.kind === "rect" && e.anim?.kind === "grow-x");
      const mid = [
        ...ctx.getImageData(
          Math.round(bar.box.x + bar.box.w / 2),
          Math.round(bar.box.y + bar.box.h / 2),
          1,
          1,
        ).data,
      ];
      return {
        corner,
        mid,
        bg: scene.palette.bg,
        accent: scene.palette.accent,
        forced: scene.forced,
        same: cards.frameSignature(scene, 2.5) === cards.frameSignature(scene, 2.9),
      };
    });
    const hex = (rgba) =>
      `#${rgba
        .slice(0, 3)
        .map((v) => v.toString(16).padStart(2, "0"))
        .join("")}`.toUpperCase();
    const close = (a, b) =>
      a
        .slice(0, 3)
        .every((v, i) => Math.abs(v - parseInt(b.slice(1 + 2 * i, 3 + 2 * i), 16)) <= 12);
    assert.ok(close(drawn.corner, drawn.bg), `corner ${hex(drawn.corner)} ~ ${drawn.bg}`);
    assert.ok(close(drawn.mid, drawn.accent), `bar ${hex(drawn.mid)} ~ ${drawn.accent}`);
    assert.equal(drawn.forced, false);
    assert.equal(drawn.same, true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a turned shape layer is drawn where its hit test finds it", async () => {
    const { page, problems } = await open();
    const found = await page.evaluate(async () => {
      const { cover } = window.engines;
      const frame = { width: 400, height: 400 };
      const canvas = document.createElement("canvas");
      canvas.width = frame.width;
      canvas.height = frame.height;
      const ctx = canvas.getContext("2d");
      const layers = cover.readLayers([
        {
          id: "bar",
          kind: "shape",
          shape: "rect",
          fill: "#00FF00",
          place: { x: 0.5, y: 0.5, w: 0.5, h: 0.1, rot: 90 },
        },
        {
          id: "tag",
          kind: "sticker",
          shape: "tag",
          text: "ใหม่",
          bg: "#0000FF",
          place: { x: 0.2, y: 0.2, w: 0.3, h: 0.12, rot: 0 },
        },
      ]);
      const laid = cover.layoutLayers(frame, layers, {}, cover.canvasMeasure(ctx));
      cover.drawLayers(ctx, laid);
      const at = (x, y) => [...ctx.getImageData(x, y, 1, 1).data];
      return {
        vertical: at(200, 130),
        beside: at(260, 200),
        hitInside: cover.hitLayer(laid[0], 200, 105),
        hitNear: cover.hitLayer(laid[0], 200, 95),
        hitBeyond: cover.hitLayer(laid[0], 200, 93),
        hitFar: cover.hitLayer(laid[0], 260, 200),
        top: cover.layerAt(laid, 80, 80)?.layer.id,
        tagLabel: laid[1].label.text,
      };
    });
    assert.deepEqual(found.vertical, [0, 255, 0, 255], "the bar turned upright covers (200, 130)");
    assert.equal(found.beside[3], 0, "nothing beside it");
    assert.equal(found.hitInside, true);
    assert.equal(found.hitNear, true, "5 px past its end is within the designer's 6 px");
    assert.equal(found.hitBeyond, false, "7 px past it is not");
    assert.equal(found.hitFar, false);
    assert.equal(found.top, "tag");
    assert.equal(found.tagLabel, "ใหม่");
    assert.deepEqual(problems, []);
    await page.close();
  });
});

async function makeClip(path, seconds, picture = "testsrc2=size=360x640:rate=30") {
  await run("ffmpeg", [
    "-hide_banner", "-loglevel", "error", "-y",
    "-f", "lavfi", "-i", `${picture}:duration=${seconds}`,
    "-f", "lavfi", "-i", `sine=frequency=440:sample_rate=48000:duration=${seconds}`,
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path,
  ]); // prettier-ignore
}

/** Alpha values of a PNG, decoded by ffmpeg. */
async function alphaRows(path, width, height) {
  const { stdout } = await run(
    "ffmpeg",
    ["-hide_banner", "-loglevel", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
    { encoding: "buffer", maxBuffer: width * height * 4 + 1024 },
  );
  const rows = [];
  for (let y = 0; y < height; y++) {
    let painted = false;
    for (let x = 0; x < width && !painted; x++) painted = stdout[(y * width + x) * 4 + 3] > 0;
    rows.push(painted);
  }
  return rows;
}

describe("a fixture project through the edit-list builder to the render", () => {
  test("renders the list the builder makes, at its size and length, with caption images beside it", async () => {
    const video = join(folder, "talk.mp4");
    await makeClip(video, 6);
    const { page, problems } = await open("?testhost=/");
    const result = await page.evaluate(async (videoPath) => {
      const { bridge, edl, captions, style, defaults } = window.engines;
      const projectDir = await bridge.storeProjectDir("engines-e2e");
      const [imported] = await bridge.mediaImport(
        projectDir,
        [videoPath],
        bridge.newJobId("import"),
      );
      if (!imported.ok) throw new Error(JSON.stringify(imported.error));
      const plan = (sceneId, outStart, start, end, beat) => ({
        sceneId,
        beat,
        ranges: [{ source: "f1", start, end }],
        outStart,
        outEnd: outStart + end - start,
        highlights: [],
        brollSlots: [],
      });
      const plans = [plan("s1", 0, 0.5, 2, "HOOK"), plan("s2", 1.5, 3, 5, "POINT")];
      const clip = {
        id: "clip-e2e",
        storyOptionId: "s",
        title: "e2e",
        ratios: ["9:16"],
        scenes: plans.map((p) => ({
          id: p.sceneId,
          kind: p.beat,
          tone: "plain",
          start: "0:00",
          end: "0:00",
          text: "",
          status: "review",
          tags: [],
          framing: "face",
          options: { subtitles: true, broll: true, matte: false, zoom: true },
          chat: [],
        })),
        board: { scenes: [], plans, totalSec: 3.5, warnings: [] },
      };
      const footage = [
        {
          id: "f1",
          name: "talk.mp4",
          duration: "0:06",
          note: "",
          beatTag: { text: "", tone: "plain" },
          transcriptStatus: "done",
          sourceState: "ok",
          media: {
            ...imported.media.info,
            path: imported.media.path,
            hash: imported.media.hash,
            durationSec: 6,
            hasAudio: true,
          },
        },
      ];
      const project = { id: "engines-e2e", channelId: "c1", footage, clips: [clip], override: {} };
      const channel = defaults.defaultChannel("c1", "ช่อง", "ช", ["#111111", "#222222"]);
      const words = ["สวัสดี", "ครับ", "วันนี้", "มา", "ลอง", "ตัด", "คลิป", "กัน"].map((text, i) => ({
        text,
        start: 0.6 + i * 0.55,
        end: 1.05 + i * 0.55,
      }));
      const built = edl.footageCaptions(clip, channel, "9:16", {
        f1: { language: "th", duration: 6, words },
      });
      const frame = { width: 360, height: 640 };
      const look = style.captionLook(
        channel.style.subtitle,
        channel.style.theme,
        channel.style.brand.color,
        frame,
      );
      const overlays = await captions.renderCaptions({
        clipId: clip.id,
        cues: built.cues,
        frame,
        pops: built.pops.map((p) => p.text),
        look,
        projectDir,
      });
      const { edl: list } = edl.assembleFootage({
        project,
        clip,
        ratio: "9:16",
        output: { width: 360, height: 640, fps: 30 },
      });
      const outPath = `${projectDir}/render/${clip.id}/${clip.id}_9x16.mp4`;
      const rendered = await bridge.mediaRender(
        projectDir,
        list,
        outPath,
        { quality: "final" },
        bridge.newJobId("render"),
      );
      return {
        rendered,
        list,
        projectDir,
        files: overlays.map((o) => o.file),
        cues: built.cues.length,
        band: style.captionLayout(["x", "x"], [], look, frame, 1, () => 10),
      };
    }, video);
    assert.deepEqual(problems, []);
    assert.equal(
      result.list.overlays.length,
      0,
      "the list carries no captions until the render draws them",
    );
    assert.equal(result.rendered.width, 360);
    assert.equal(result.rendered.height, 640);
    assert.ok(
      Math.abs(result.rendered.duration - 3.5) < 0.1,
      `duration ${result.rendered.duration}`,
    );
    assert.equal(result.rendered.size, (await stat(result.rendered.outPath)).size);
    assert.ok(result.cues > 0 && result.files.length > 0);
    for (const file of new Set(result.files)) {
      const path = join(result.projectDir, file);
      const png = await readFile(path);
      assert.equal(png.readUInt32BE(16), 360);
      assert.equal(png.readUInt32BE(20), 640);
      const rows = await alphaRows(path, 360, 640);
      const painted = rows.flatMap((p, y) => (p ? [y] : []));
      assert.ok(painted.length > 0, `${file} has a caption`);
      // Bottom captions of a portrait frame end at 80 % of its height.
      assert.ok(
        Math.min(...painted) > 0.6 * 640 && Math.max(...painted) < 0.84 * 640,
        `${file}: rows ${Math.min(...painted)}–${Math.max(...painted)}`,
      );
    }
    await page.close();
  });
});

describe("a title card streamed to the back end's encoder", () => {
  test("a 3 s title card at 1080 × 1920 and 30 fps gives 90 frames, and a second encode is cached", async () => {
    const { page, problems } = await open("?testhost=/");
    const result = await page.evaluate(async () => {
      const { bridge, cards, style, defaults } = window.engines;
      const projectDir = await bridge.storeProjectDir("cards-e2e");
      const theme = style.cardTheme(defaults.defaultStyle(), { channelName: "ช่อง" });
      const spec = { ...cards.sampleCardSpec("title"), durationSec: 3 };
      const frame = { width: 1080, height: 1920 };
      const pushes = [];
      const repeats = [];
      const transport = {
        ...cards.backEndCardTransport,
        push: (session, frames) => {
          pushes.push(frames.byteLength / (frame.width * frame.height * 4));
          return cards.backEndCardTransport.push(session, frames);
        },
        repeat: (session, count) => {
          repeats.push(count);
          return cards.backEndCardTransport.repeat(session, count);
        },
      };
      const input = { spec, theme, frame, fps: 30, projectDir, transport };
      const first = await cards.encodeCard(input);
      const second = await cards.encodeCard(input);
      return { first, second, pushes, repeats };
    });
    assert.equal(result.first.cached, false);
    assert.equal(result.first.frames, 90);
    assert.ok(result.pushes.length > 0);
    assert.ok(Math.max(...result.pushes) <= 4, `pushes of ${result.pushes.join(", ")} frames`);
    assert.equal(
      result.pushes.reduce((a, b) => a + b, 0) + result.repeats.reduce((a, b) => a + b, 0),
      90,
    );
    const { stdout } = await run("ffprobe", [
      "-v",
      "error",
      "-count_frames",
      "-show_entries",
      "stream=nb_read_frames,width,height",
      "-of",
      "json",
      result.first.path,
    ]);
    const [stream] = JSON.parse(stdout).streams;
    assert.equal(Number(stream.nb_read_frames), 90);
    assert.equal(stream.width, 1080);
    assert.equal(stream.height, 1920);
    assert.equal(result.second.cached, true);
    assert.equal(result.second.path, result.first.path);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

// What a machine without an emoji font of its own draws for an emoji is a box or a plain outline,
// in the colour of the text around it; the page's own colour emoji draws it in its colours.
// Pixels of a picture (RGB or RGBA) by hue, in 20° steps: only those of a clear colour count (not
// the grey of a text, its white outline or its shadow).
function colourfulHues(pixels, channels) {
  const hues = new Map();
  for (let i = 0; i + channels <= pixels.length; i += channels) {
    if (channels === 4 && pixels[i + 3] < 200) continue;
    const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
    const max = Math.max(r, g, b);
    const min = Math.min(r, g, b);
    if (max < 90 || max - min < 0.5 * max) continue;
    const hue =
      max === r
        ? (60 * ((g - b) / (max - min)) + 360) % 360
        : max === g
          ? 60 * ((b - r) / (max - min)) + 120
          : 60 * ((r - g) / (max - min)) + 240;
    const bin = 20 * Math.floor(hue / 20);
    hues.set(bin, (hues.get(bin) ?? 0) + 1);
  }
  return hues;
}

/** The hues that colour at least `least` pixels, as "hue°: count". */
function clearHues(hues, least) {
  return [...hues].filter(([, count]) => count >= least).map(([hue, count]) => `${hue}°: ${count}`);
}

async function decodedPixels(input, width, height, args = []) {
  const { stdout } = await run(
    "ffmpeg",
    ["-hide_banner", "-loglevel", "error", ...args, "-i", input, "-frames:v", "1",
      "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
    { encoding: "buffer", maxBuffer: width * height * 4 + 1024 },
  ); // prettier-ignore
  return stdout;
}

// A big pop-up in grey with 🔥 before its word: the one thing of colour it holds is the emoji.
const FIRE_HIT = {
  id: "kw-s1-5",
  sceneId: "s1",
  t: 0.5,
  end: 1.9,
  text: "ลดราคา",
  word: "ลดราคา",
  look: "big",
  motion: "pop",
  emoji: "🔥",
};
const GREY_PAINT = { accent: "#9CA3AF", font: "Kanit", place: "middle", emoji: "auto" };

describe("the plain hook on a canvas", () => {
  test("draws an emoji family, a flag and a skin tone each as one character, as wide as measured", async () => {
    const { page, problems } = await open();
    const drawn = await page.evaluate(async () => {
      const { overlays, fonts } = window.engines;
      const text = "👨‍👩‍👧🇹🇭👍🏽";
      const frame = { width: 540, height: 960 };
      const font = `700 56px ${fonts.cssFamily("Kanit")}`;
      await fonts.prepareFont("Kanit", 700, [], 56);
      await document.fonts.load(font, text);
      /** The left and right edge of what is painted, or null on an empty canvas. */
      const inked = (canvas) => {
        const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
        let left = Infinity;
        let right = -1;
        for (let y = 0; y < canvas.height; y++) {
          for (let x = 0; x < canvas.width; x++) {
            if (data[(y * canvas.width + x) * 4 + 3] === 0) continue;
            left = Math.min(left, x);
            right = Math.max(right, x);
          }
        }
        return right < 0 ? null : { left, right, colourful: countColourful(data) };
      };
      const countColourful = (data) => {
        let n = 0;
        for (let i = 0; i < data.length; i += 4) {
          const [r, g, b, a] = [data[i], data[i + 1], data[i + 2], data[i + 3]];
          if (a > 200 && Math.max(r, g, b) - Math.min(r, g, b) > 60) n++;
        }
        return n;
      };
      const hook = {
        text,
        accentWord: "",
        durationSec: 3,
        effect: "type",
        dim: false,
        font: "Kanit",
        accent: "#FFE600",
      };
      const canvas = document.createElement("canvas");
      canvas.width = frame.width;
      canvas.height = frame.height;
      const all = text.length;
      overlays.drawHookFrame(canvas.getContext("2d"), frame, hook, {
        start: 0,
        end: 3,
        scale: 1,
        alpha: 1,
        visible: all,
        solid: all,
        tail: 1,
      });
      // The same line in one call, where the hook centres it.
      const whole = document.createElement("canvas");
      whole.width = frame.width;
      whole.height = frame.height;
      const ctx = whole.getContext("2d");
      ctx.font = font;
      ctx.textBaseline = "middle";
      ctx.fillStyle = "#FFFFFF";
      const width = ctx.measureText(text).width;
      ctx.fillText(text, frame.width / 2 - width / 2, 200);
      return {
        hook: inked(canvas),
        whole: inked(whole),
        width,
        pieces: overlays.hookPieces(text, true),
      };
    });
    assert.deepEqual(drawn.pieces, ["👨‍👩‍👧", "🇹🇭", "👍🏽"]);
    assert.ok(drawn.hook && drawn.whole, "both lines painted something");
    // Drawn a code point at a time, the family takes three faces' room and the flag two boxed
    // letters: the line overflows both its measure and the one-call drawing of it.
    assert.ok(
      Math.abs(drawn.hook.left - drawn.whole.left) <= 3 &&
        Math.abs(drawn.hook.right - drawn.whole.right) <= 3,
      `hook ${JSON.stringify(drawn.hook)} · one call ${JSON.stringify(drawn.whole)}`,
    );
    assert.ok(drawn.hook.right - drawn.hook.left <= drawn.width + 3);
    // In colour, from the page's own emoji face, as much of it as the one-call line shows.
    assert.ok(drawn.hook.colourful > 0.8 * drawn.whole.colourful);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("keyword pop-ups' emoji", () => {
  test("are drawn in colour with the page's own emoji face, loaded before the frame is drawn", async () => {
    // The machine itself has no emoji font: what is drawn in colour comes from the page.
    const { stdout: machineFonts } = await run("fc-list", [":", "family"]);
    assert.deepEqual(
      machineFonts.split("\n").filter((family) => /emoji/i.test(family)),
      [],
    );
    const { page, problems } = await open();
    const drawn = await page.evaluate(
      async ({ hit, paint }) => {
        const { popups, fonts } = window.engines;
        const before = document.fonts.check("64px 'ZV Emoji'", "🔥");
        const frame = { width: 540, height: 960 };
        const canvas = document.createElement("canvas");
        canvas.width = frame.width;
        canvas.height = frame.height;
        const { previews } = await popups.renderPopupFrames({
          clipId: "c1",
          frame,
          fps: 30,
          hits: [hit],
          paint,
          inline: true,
          canvas,
        });
        return {
          before,
          after: document.fonts.check("64px 'ZV Emoji'", "🔥"),
          inText: document.fonts.check(`64px ${fonts.cssFamily("Kanit")}`, "🔥"),
          previews: previews.length,
          png: canvas.toDataURL("image/png"),
        };
      },
      { hit: FIRE_HIT, paint: GREY_PAINT },
    );
    assert.equal(drawn.before, false, "the emoji face is not loaded before the drawing asks");
    assert.equal(drawn.after, true);
    assert.equal(drawn.inText, true);
    assert.equal(drawn.previews, 1);
    const png = join(folder, "fire-popup.png");
    await writeFile(png, Buffer.from(drawn.png.split(",")[1], "base64"));
    const hues = colourfulHues(await decodedPixels(png, 540, 960), 4);
    // Twemoji's fire: its red-orange outer flame and its yellow heart.
    const clear = clearHues(hues, 150);
    assert.ok(clear.length >= 2, `hues of the pop-up: ${clearHues(hues, 1).join(", ")}`);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("reach the rendered video in colour, through the edit-list builder and real ffmpeg", async () => {
    const video = join(folder, "grey.mp4");
    await makeClip(video, 4, "color=c=0x808080:size=360x640:rate=30");
    const { page, problems } = await open("?testhost=/");
    const result = await page.evaluate(
      async ({ videoPath, hit, paint }) => {
        const { bridge, edl, popups } = window.engines;
        const projectDir = await bridge.storeProjectDir("emoji-e2e");
        const [imported] = await bridge.mediaImport(
          projectDir,
          [videoPath],
          bridge.newJobId("import"),
        );
        if (!imported.ok) throw new Error(JSON.stringify(imported.error));
        const plans = [
          {
            sceneId: "s1",
            beat: "HOOK",
            ranges: [{ source: "f1", start: 0.5, end: 3.5 }],
            outStart: 0,
            outEnd: 3,
            highlights: [],
            brollSlots: [],
          },
        ];
        const clip = {
          id: "clip-emoji",
          storyOptionId: "s",
          title: "emoji",
          ratios: ["9:16"],
          scenes: [
            {
              id: "s1",
              kind: "HOOK",
              tone: "plain",
              start: "0:00",
              end: "0:00",
              text: "",
              status: "review",
              tags: [],
              framing: "face",
              options: { subtitles: false, broll: false, matte: false, zoom: false },
              chat: [],
            },
          ],
          board: { scenes: [], plans, totalSec: 3, warnings: [] },
        };
        const footage = [
          {
            id: "f1",
            name: "grey.mp4",
            duration: "0:04",
            note: "",
            beatTag: { text: "", tone: "plain" },
            transcriptStatus: "done",
            sourceState: "ok",
            media: {
              ...imported.media.info,
              path: imported.media.path,
              hash: imported.media.hash,
              durationSec: 4,
              hasAudio: true,
            },
          },
        ];
        const project = { id: "emoji-e2e", channelId: "c1", footage, clips: [clip], override: {} };
        const frame = { width: 360, height: 640 };
        const { overlays } = await popups.renderPopupFrames({
          projectDir,
          clipId: clip.id,
          frame,
          fps: 30,
          hits: [hit],
          paint,
        });
        const { edl: list } = edl.assembleFootage({
          project,
          clip,
          ratio: "9:16",
          output: { width: 360, height: 640, fps: 30 },
          branding: { overlays },
        });
        const rendered = await bridge.mediaRender(
          projectDir,
          list,
          `${projectDir}/render/${clip.id}/${clip.id}_9x16.mp4`,
          { quality: "final" },
          bridge.newJobId("render"),
        );
        return { rendered, keywords: list.overlays.filter((o) => o.kind === "keyword").length };
      },
      { videoPath: video, hit: FIRE_HIT, paint: GREY_PAINT },
    );
    assert.deepEqual(problems, []);
    assert.ok(result.keywords > 0, "the list carries the pop-up's frames");
    // A second into the clip the pop-up has popped in and holds still.
    const pixels = await decodedPixels(result.rendered.outPath, 360, 640, ["-ss", "1.3"]);
    const hues = colourfulHues(pixels, 4);
    const clear = clearHues(hues, 40);
    assert.ok(clear.length >= 2, `hues of the frame: ${clearHues(hues, 1).join(", ")}`);
    await page.close();
  });
});

describe("the page's file helpers on real media", () => {
  test("a picture becomes a 320 px PNG, a video gives its length and its poster a third in, and a broken picture says so in Thai", async () => {
    const png = join(folder, "wide.png");
    const webm = join(folder, "red-then-blue.webm");
    await run("ffmpeg", [
      ...["-hide_banner", "-loglevel", "error", "-y"],
      ...["-f", "lavfi", "-i", "color=green:s=800x400", "-frames:v", "1", png],
    ]);
    // Red for its first 0.6 s and blue after: a poster taken at a third of 1.5 s is red, one taken
    // at half of it would be blue.
    await run("ffmpeg", [
      ...["-hide_banner", "-loglevel", "error", "-y"],
      ...["-f", "lavfi", "-i", "color=red:s=320x240:r=10:d=0.6"],
      ...["-f", "lavfi", "-i", "color=blue:s=320x240:r=10:d=0.9"],
      ...["-filter_complex", "[0][1]concat=n=2:v=1:a=0", "-c:v", "libvpx", "-b:v", "200k", webm],
    ]);
    const { page, problems } = await open();
    const seen = await page.evaluate(
      async ({ png, webm }) => {
        const { style } = window.engines;
        const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const look = async (src) => {
          const image = new Image();
          image.src = src;
          await image.decode();
          const canvas = document.createElement("canvas");
          canvas.width = image.naturalWidth;
          canvas.height = image.naturalHeight;
          const context = canvas.getContext("2d");
          context.drawImage(image, 0, 0);
          const [r, g, b] = context.getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
          return { width: image.naturalWidth, height: image.naturalHeight, rgb: [r, g, b] };
        };
        const thumbnail = await style.imageThumbnail(`data:image/png;base64,${png}`);
        const file = new File([bytes(webm)], "red-then-blue.webm", { type: "video/webm" });
        const info = await style.mediaInfo(file);
        const broken = await style
          .imageThumbnail(`data:image/png;base64,${btoa("not a picture")}`)
          .then(
            () => "drawn",
            (error) => error.message,
          );
        return {
          thumbnail: { type: thumbnail.slice(0, 22), ...(await look(thumbnail)) },
          durationSec: info.durationSec,
          poster: { type: info.poster.slice(0, 23), ...(await look(info.poster)) },
          broken,
        };
      },
      {
        png: (await readFile(png)).toString("base64"),
        webm: (await readFile(webm)).toString("base64"),
      },
    );
    assert.deepEqual(
      { ...seen.thumbnail, rgb: undefined },
      { type: "data:image/png;base64,", width: 320, height: 160, rgb: undefined },
    );
    assert.ok(seen.thumbnail.rgb[1] > 100 && seen.thumbnail.rgb[0] < 50, `${seen.thumbnail.rgb}`);
    assert.ok(Math.abs(seen.durationSec - 1.5) < 0.05, `duration ${seen.durationSec}`);
    assert.equal(seen.poster.type, "data:image/jpeg;base64,");
    assert.equal(seen.poster.width, 240);
    assert.equal(seen.poster.height, 180);
    const [r, , b] = seen.poster.rgb;
    assert.ok(r > 200 && b < 60, `the poster is red, taken at 0.5 s: ${seen.poster.rgb}`);
    assert.equal(seen.broken, "เปิดรูปไม่ได้");
    assert.deepEqual(problems, []);
    await page.close();
  });
});
