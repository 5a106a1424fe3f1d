// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  applyTexts,
  editableTexts,
  extractSet,
  extractTweaks,
  normalizeConcepts,
  conceptLine,
  normalizeTweaks,
  SET_PARSE_ERROR,
  withSet,
  withTweaks,
} from "./blocks";
import {
  channelMascots,
  characterUse,
  continueSet,
  defaultSet,
  DEFAULT_KIT_CAST,
  normalizeSet,
  resolveCast,
} from "./cast";
import { screenRect } from "./characters";
import { animationCacheKey, assetTable, buildDocument } from "./document";
import { loadAnimationAssets } from "./assets";
import { animationScore, neighbourConcepts, pickAnimationScenes } from "./scenes";
import { resolveSavedStyles, styleFromFile, styleToFile } from "./styles";
import { clampAnimationSec, resolveAnimationTheme, safeZones, themePreset } from "./theme";
import { motionLead, MOTION_VOCABULARY } from "./prompt";

describe("the set block", () => {
  it("keeps eight members, the first of a repeated id, and cleans every field", () => {
    const cast = Array.from({ length: 9 }, (_, i) => ({ id: `m${i}`, who: "kit" }));
    cast.splice(1, 0, { id: "m0", who: "mascot" });
    const set = normalizeSet({ scene: "desk", cast });
    expect(set.scene).toBe("desk");
    expect(set.cast.map((m) => m.id)).toEqual(["m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7"]);
    expect(set.cast[0]!.who).toBe("kit");

    const [odd] = normalizeSet({
      scene: "moon",
      cast: [
        {
          id: "Bad Id!",
          who: "alien",
          look: -13.6,
          role: '<b>"Lead"</b> & co',
          x: 500,
          y: -4,
          h: 1,
          pose: "dance",
          seated: true,
        },
      ],
    }).cast;
    expect(odd).toEqual({
      id: "badid",
      who: "kit",
      look: 0,
      role: "bLead/b",
      x: 110,
      y: 0,
      h: 4,
      pose: "sit",
      seated: true,
    });
    expect(
      normalizeSet({ cast: [{ look: 99, who: "mascot", mascot: "Nong Kon" }] }).cast[0],
    ).toMatchObject({
      id: "c1",
      look: 3,
      mascot: "nongkon",
      x: 50,
      y: 80,
      h: 28,
      pose: "stand",
    });
  });

  it("reads and writes the block, refusing JSON that does not parse", () => {
    const set = normalizeSet({ scene: "meeting-room", cast: [{ id: "pm", role: "PM<" }] });
    const written = withSet("<div>x</div>", set);
    expect(written.startsWith('<script type="application/json" data-zv-set>')).toBe(true);
    expect(extractSet(written)).toEqual({ value: set, source: "<div>x</div>" });
    expect(withSet("<div>x</div>", { scene: "none", cast: [] })).toBe("<div>x</div>");
    const broken = extractSet('<script type="application/json" data-zv-set>{oops</script><p>a</p>');
    expect(broken.error).toBe(SET_PARSE_ERROR);
    expect(broken.source).toBe("<p>a</p>");
    // A "<" inside the JSON can never close the script element.
    expect(
      withSet("", { scene: "none", cast: [{ ...set.cast[0]!, role: "</script>" }] }),
    ).not.toMatch(/<\/script>.*<\/script>/s);
  });

  it("continues the previous set with the new scene's poses only", () => {
    const previous = defaultSet(DEFAULT_KIT_CAST, { width: 1080, height: 1920 });
    const next = normalizeSet({
      scene: "desk",
      cast: [{ id: "pm", pose: "wave", x: 10 }, { id: "zz" }],
    });
    const continued = continueSet(previous, next);
    expect(continued.scene).toBe("meeting-room");
    expect(continued.cast.map((m) => m.id)).toEqual(["pm", "ba", "sa", "dev", "qa"]);
    expect(continued.cast[0]).toMatchObject({ pose: "wave", x: 85, flip: true });
  });

  it("places the meeting-room team for wide and tall frames", () => {
    const wide = defaultSet(DEFAULT_KIT_CAST, { width: 1920, height: 1080 });
    expect(wide.cast[0]).toMatchObject({ x: 84, y: 86, h: 62, pose: "point", flip: true });
    expect(wide.cast.slice(1).map((m) => [m.x, m.y, m.h, m.seated])).toEqual([
      [16, 82, 34, true],
      [32, 82, 34, true],
      [48, 82, 34, true],
      [64, 82, 34, true],
    ]);
    expect(screenRect("meeting-room", { width: 1920, height: 1080 })).toEqual({
      x: 17,
      y: 14,
      w: 52,
      h: 44,
    });
    expect(screenRect("desk", { width: 1080, height: 1920 })).toEqual({
      x: 25,
      y: 51,
      w: 50,
      h: 13,
    });
  });
});

describe("the channel cast", () => {
  it("keeps mascots with pictures, adds unused brand-kit mascots, and picks the kinds in use", () => {
    const style = {
      animationCast: {
        mascots: [
          {
            id: "m1",
            name: "น้องก้อน",
            poses: { normal: { path: "/k/a.png" }, dance: { path: "/x" } },
          },
          { id: "m1", poses: { wave: { src: "data:image/png;base64,AA==" } } },
          { id: "empty", name: "ไม่มีรูป", poses: {} },
        ],
        mascot: { path: "/k/old.png" },
      },
      brandKit: {
        assets: [
          { id: "asset-0001-abcdefgh", name: "มาสคอตแบรนด์", kind: "mascot", path: "/k/kit.png" },
          { id: "logo", name: "โลโก้", kind: "logo", path: "/k/logo.png" },
        ],
      },
    };
    const cast = resolveCast(style);
    expect(cast.mascots.map((m) => [m.id, Object.keys(m.poses)])).toEqual([
      ["m1", ["normal"]],
      ["m1-2", ["wave"]],
      ["mascot", ["normal"]],
    ]);
    expect(cast.kit).toEqual(DEFAULT_KIT_CAST);
    const mascots = channelMascots(cast, style.brandKit);
    expect(mascots.map((m) => m.id)).toEqual(["m1", "m1-2", "mascot", "kit-abcdefgh"]);
    expect(characterUse(cast, mascots)).toEqual(["mascot"]);
    expect(characterUse(resolveCast({}), [])).toEqual(["kit", "creator"]);
    expect(resolveCast({ animationCast: { use: ["kit", "bogus", "mascot"] } }).use).toEqual([
      "mascot",
      "kit",
    ]);
  });

  it("loads the creator's cut-out and the mascots' pictures within the budget, usual poses first", async () => {
    const big = (c: string) => `data:image/png;base64,${c.repeat(1_500_000)}`;
    const files: Record<string, string> = {
      "/cut.png": "data:image/png;base64,CUT",
      "/a-normal.png": big("A"),
      "/b-normal.png": big("B"),
      "/a-wave.png": big("C"),
    };
    const assets = await loadAnimationAssets(
      {
        animationCast: {
          creator: { path: "/photo.jpg", cutoutPath: "/cut.png" },
          mascots: [
            {
              id: "a",
              poses: { wave: { path: "/a-wave.png" }, normal: { path: "/a-normal.png" } },
            },
            { id: "b", poses: { normal: { path: "/b-normal.png" } } },
          ],
        },
      },
      {
        read: async (path) => files[path] ?? Promise.reject(new Error("gone")),
        shrink: async (url) => url,
      },
    );
    expect(assets.creatorCutout).toBe(true);
    expect(Object.keys(assets.map).sort()).toEqual([
      "creator",
      "mascot:a:normal",
      "mascot:b:normal",
    ]);
    expect(assetTable(assets).alias).toEqual({
      "mascot:a": "mascot:a:normal",
      "mascot:b": "mascot:b:normal",
      mascot: "mascot:a:normal",
    });
  });
});

describe("tweaks and concepts", () => {
  it("keeps valid colours in upper case and a speed other than 1, clamped", () => {
    expect(
      normalizeTweaks({
        colors: { accent: "#ff00aa", bg: "red", fg: "#12345", extra: "#000000" },
        speed: 3.333,
      }),
    ).toEqual({ colors: { accent: "#FF00AA" }, speed: 2 });
    expect(normalizeTweaks({ speed: 0.5049 })).toEqual({ speed: 0.5 });
    expect(normalizeTweaks({ speed: 1, colors: {} })).toEqual({});
    expect(normalizeTweaks({ speed: Number.NaN })).toEqual({});
    expect(withTweaks("<p>x</p>", { speed: 1 })).toBe("<p>x</p>");
    const written = withTweaks("<p>x</p>", { colors: { highlight: "#abcdef" }, speed: 1.5 });
    expect(extractTweaks(written)).toEqual({
      value: { colors: { highlight: "#ABCDEF" }, speed: 1.5 },
      source: "<p>x</p>",
    });
  });

  it("keeps three concepts with a title or metaphor and a pick in range", () => {
    const sheet = normalizeConcepts({
      concepts: [
        { title: "", metaphor: "" },
        { title: "  ตัวเลข\n วิ่ง ", layout: "กลางจอ", motion: "นับขึ้น" },
        { metaphor: "บันได" },
        { title: "c" },
        { title: "d" },
      ],
      pick: 7,
    });
    expect(sheet.concepts.map((c) => c.title)).toEqual(["ตัวเลข วิ่ง", "", "c"]);
    expect(sheet.pick).toBe(0);
    expect(conceptLine(sheet)).toBe("ตัวเลข วิ่ง — กลางจอ · นับขึ้น");
    expect(normalizeConcepts({ concepts: [{ title: "a" }, { title: "b" }], pick: 2 }).pick).toBe(1);
  });

  it("finds plain-text editable slots and replaces them escaped and cut", () => {
    const source =
      '<h1 data-zv-edit="title">ราคา &amp; โปร</h1><p data-zv-edit="title">again</p>' +
      '<p data-zv-edit="rich">a <b>b</b></p><span class="x" data-zv-edit=\'note\'>n</span><i data-zv-edit="bad key">z</i>';
    expect(editableTexts(source)).toEqual([
      { key: "title", text: "ราคา & โปร" },
      { key: "note", text: "n" },
    ]);
    const applied = applyTexts(source, { title: "<ใหม่>", note: "ก".repeat(250) });
    expect(applied).toContain('<h1 data-zv-edit="title">&lt;ใหม่&gt;</h1>');
    expect(editableTexts(applied).find((t) => t.key === "note")!.text).toHaveLength(200);
    expect(applied).toContain('<p data-zv-edit="rich">a <b>b</b></p>');
  });
});

describe("theme, frame and key", () => {
  it("resolves an unknown preset to the classic one with every field filled", () => {
    expect(resolveAnimationTheme({ preset: "neon" })).toEqual({
      preset: "classic",
      tone: "dark",
      background: "gradient",
      card: "rounded",
      caption: "none",
      scene: "none",
      accents: [],
      header: { enabled: false, series: "", pill: "", progress: true },
      characters: false,
    });
    const room = resolveAnimationTheme({
      preset: "meeting-room",
      accents: ["#abcdef", "bad", "#ABCDEF"],
    });
    expect(room).toMatchObject({ scene: "meeting-room", accents: ["#ABCDEF"], characters: true });
    expect(room.header).toEqual({
      enabled: true,
      series: "TECH WORK 101",
      pill: "EP 1",
      progress: true,
    });
    expect(themePreset("dark-diagram").header.pill).toBe("DAY 1");
  });

  it("reserves 10 % and 20 % of a 16:9 frame, 12 % and 26 % of a tall one", () => {
    expect(safeZones({ width: 1920, height: 1080 })).toEqual({ top: 108, bottom: 216, x: 115 });
    expect(safeZones({ width: 1080, height: 1920 })).toEqual({ top: 230, bottom: 499, x: 65 });
  });

  it("keeps an animation between 1.5 and 20 seconds", () => {
    expect([0.5, 30, Number.NaN, 3.456].map(clampAnimationSec)).toEqual([1.5, 20, 4, 3.46]);
  });

  it("keys a render by the document and by its frame, length and rate", () => {
    const frame = { width: 1080, height: 1920 };
    const key = animationCacheKey("<p>a</p>", frame, 4, 30);
    expect(key).toMatch(/^[0-9a-f]{20}$/);
    expect(animationCacheKey("<p>a</p>", frame, 4.0004, 30)).toBe(key);
    expect(animationCacheKey("<p>a</p>", frame, 4.001, 30)).not.toBe(key);
    expect(animationCacheKey("<p>b</p>", frame, 4, 30).slice(14)).toBe(key.slice(14));
  });

  it("builds a self-contained document: policy, runtime, set layers and the fragment in order", () => {
    const palette = {
      bg: "#111111",
      bg2: "#222222",
      fg: "#FFFFFF",
      muted: "#AAAAAA",
      accent: "#FF0000",
      onAccent: "#FFFFFF",
      highlight: "#FFFF00",
      surface: "#333333",
      track: "#444444",
    };
    const doc = buildDocument({
      source: "<div id='mine'></div>",
      frame: { width: 1080, height: 1920 },
      durationSec: 4,
      look: { palette, headWeight: 700, bodyWeight: 400, faces: [] },
      tweaks: { colors: { accent: "#00FF00" }, speed: 2 },
      set: normalizeSet({ scene: "none", cast: [{ id: "pm" }] }),
    });
    const at = (s: string) => doc.indexOf(s);
    expect(doc.startsWith("<!doctype html>")).toBe(true);
    expect(at("Content-Security-Policy")).toBeLessThan(at("window.__ZORVIK_CFG"));
    expect(at("window.__ZORVIK_CFG")).toBeLessThan(at("W.__zorvik ="));
    expect(at('<div id="zv-set-front"><div class="zv-member')).toBeLessThan(at("<div id='mine'>"));
    expect(doc).toContain("--accent:#00FF00");
    expect(doc).toContain('"speed":2');
    expect(doc).toMatch(/#zv-set-front\{position:absolute;inset:0;z-index:6;\}/);
    expect(doc).not.toMatch(/https?:\/\/(?!www\.w3\.org)|file:|<link|@import/i);
  });
});

describe("choosing scenes", () => {
  it("scores numbers, steps, comparisons, trends and years", () => {
    expect(animationScore("ยอดขายเพิ่มขึ้น 30% ในปี 2567")).toBe(2 + 2 + 1 + 1);
    expect(animationScore("ขั้นตอนแรก เทียบกับของเดิม")).toBe(4);
    expect(animationScore("สวัสดีครับ")).toBe(0);
  });

  it("keeps the best scenes scoring at least 2, in scene order", () => {
    const scenes = ["สวัสดี", "ราคา 100 บาท", "ขั้นตอนที่ 1 เทียบ 2 แบบ", "โตขึ้น", "ลด 50%"].map(
      (text) => ({ text }),
    );
    expect(pickAnimationScenes(scenes, 2).map((s) => s.text)).toEqual([
      "ขั้นตอนที่ 1 เทียบ 2 แบบ",
      "ลด 50%",
    ]);
  });

  it("collects nearby concepts, the scene before first at each distance", () => {
    const anim = (concept: string) => ({ visual: { source: "animation", data: { concept } } });
    const scenes = [
      anim("a"),
      {},
      anim("c"),
      {},
      anim("e"),
      { visual: { source: "stock" } },
      anim("g"),
    ];
    expect(neighbourConcepts(scenes, 3, 3)).toEqual([
      { label: "ฉาก 3", concept: "c" },
      { label: "ฉาก 5", concept: "e" },
      { label: "ฉาก 1", concept: "a" },
    ]);
  });

  it("spreads the suggested moves across the vocabulary", () => {
    expect(motionLead(0)).toEqual([
      MOTION_VOCABULARY[0],
      MOTION_VOCABULARY[7],
      MOTION_VOCABULARY[14],
    ]);
    expect(motionLead(-1)).toEqual(motionLead(21));
    expect(motionLead(23)).toEqual(motionLead(1));
  });
});

describe("saved styles", () => {
  const good = "<div>x</div><script>ZV.timeline(function(t){})</script>";

  it("round-trips a style file and refuses other files and unsafe pages", () => {
    const style = { id: "st-1", name: "การ์ดฟ้า", source: good, createdAt: 5 };
    const text = styleToFile(style);
    expect(JSON.parse(text)).toMatchObject({ kind: "zorvik-animation-style", version: 1 });
    expect(styleFromFile(text, "st-2", 9)).toEqual({ ...style, id: "st-2", createdAt: 9 });
    expect(() => styleFromFile("{", "x", 0)).toThrow("ไฟล์นี้ไม่ใช่ไฟล์สไตล์แอนิเมชันของ Zorvik");
    expect(() => styleFromFile('{"kind":"other","source":"x"}', "x", 0)).toThrow("ไม่ใช่ไฟล์สไตล์");
    expect(() =>
      styleFromFile(
        JSON.stringify({ kind: "zorvik-animation-style", source: good + "<iframe>" }),
        "x",
        0,
      ),
    ).toThrow("สไตล์นี้มีโค้ดที่ไม่ปลอดภัย ใช้ไม่ได้ (tag <iframe> is not allowed)");
  });

  it("keeps twelve checked entries of the channel's list", () => {
    const list = [
      { id: 1, source: good },
      { id: "bad", source: "<iframe></iframe>" },
      ...Array.from({ length: 14 }, (_, i) => ({ id: `s${i}`, source: good, name: "" })),
    ];
    const styles = resolveSavedStyles(list);
    expect(styles).toHaveLength(12);
    expect(styles[0]).toMatchObject({ id: "s0", name: "สไตล์ของช่อง" });
  });
});
