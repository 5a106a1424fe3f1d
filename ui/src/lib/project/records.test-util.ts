// A clip as today's page saves it once its finish, render, dub and version steps have run: the
// sub-records the store's door checks, each in the shape its edits write.

export const savedRender = {
  outPath: "/p/render/clip-1/9x16.mp4",
  durationSec: 31.5,
  width: 1080,
  height: 1920,
  size: 5_000_000,
  captions: 12,
  music: null,
  check: { tone: "warn", line: "เสียงเบา", details: ["เสียงเบา"] },
};

/** A clip as today's page leaves it after the finish, render, dub and version steps. */
export const savedClip = () => ({
  id: "clip-1",
  storyOptionId: "opt-1",
  title: "คลิป",
  ratios: ["9:16"],
  scenes: [],
  finish: {
    intro: false,
    sfxSkip: ["pop:s1", "whoosh:s2"],
    cutSfx: { s2: { kind: "builtin", sound: "swoosh" } },
    transitionAt: { s2: "fade" },
    transitionAi: ["s2"],
    keywordPopup: { enabled: true, look: "big", sound: null },
    freeze: true,
  },
  sfx: [
    {
      id: "sw-1",
      sceneId: "s1",
      anchor: { type: "offset", sec: 1.2 },
      ref: { kind: "builtin", sound: "pop" },
      volume: 60,
    },
  ],
  music: { mode: "track", trackId: "t1", ai: { mood: "สดใส", reason: "จังหวะเร็ว" } },
  voiceFx: [
    { id: "fx-1", sceneId: "s1", effect: "echo", span: { source: "f1", start: 1, end: 2 } },
  ],
  freezes: [
    { id: "fz-1", sceneId: "s1", offsetSec: 0.5, durationSec: 1, arrow: { x: 0.4, y: 0.6 } },
  ],
  cards: [{ id: "card-1", sceneId: "s1", offsetSec: 0, spec: { kind: "list", items: ["ก"] } }],
  broll: [{ id: "b1", sceneId: "s1", keyword: "ทะเล", asset: { kind: "stock", path: "/b.mp4" } }],
  color: { brightness: 10, contrast: 0, saturation: 0, temperature: 0, sharpness: 0, grain: true },
  export: { resolution: 2160, fps: "source" },
  tightness: {
    level: 3,
    tweaks: { silenceSec: 0.4, fillers: "clear" },
    manual: [{ sourceId: "f1", firstWord: 2, lastWord: 4, text: "เอ่อ", by: "filler" }],
    trim: { targetSec: 30, dropped: [{ phraseId: "ph-3" }], at: 1 },
  },
  topUp: { note: "เน้นมือ", coldOpen: false, ratios: ["1:1", "9:16"], lengthSec: "auto" },
  renders: { "9:16": savedRender },
  renderVersion: 2,
  versions: [
    {
      n: 1,
      keptAt: 1_700_000_000_000,
      renders: { "9:16": { ...savedRender, outPath: "/p/render/clip-1/v1/9x16.mp4" } },
      changedAfter: ["เปลี่ยนเพลง"],
      settings: { title: "คลิป", music: { mode: "none" }, finish: { sfxOff: true } },
    },
  ],
  dubs: [{ lang: "en", captions: "dub", track: { path: "/d.wav" }, renders: {} }],
});
