// @vitest-environment node
import { describe, expect, it } from "vitest";
import { readClipRecords } from "./readRecords";
import { savedClip as clip, savedRender as render } from "./records.test-util";
import type { JsonRecord } from "../json/record";

describe("the clip records' door", () => {
  it.each<[string, JsonRecord]>([
    ["a clip as today's page saves it", clip()],
    ["a clip without sub-records", { id: "c", title: "x", scenes: [] }],
    [
      "keys this build does not know, at every depth",
      {
        ...clip(),
        finish: { intro: true, later: { a: 1 } },
        renders: { "9:16": { ...render, fps: 30, hdr: true }, "3:4": { ...render } },
        versions: [{ n: 1 }],
      },
    ],
    [
      "renders known by their file alone, and older renders' music and captions",
      {
        id: "c",
        renders: { "9:16": { outPath: "/r.mp4", music: "/m/a.mp3", captions: true } },
        dubs: [{ lang: "en", renders: { "9:16": { outPath: "/r/en.mp4" } } }],
      },
    ],
    [
      "values the readers bound themselves (levels, kinds, ranges)",
      {
        ...clip(),
        color: { brightness: 900, look: "from-a-later-build" },
        finish: { transitions: "wild", sfxDensity: "max" },
        export: { resolution: 5000, codec: "av1" },
        tightness: { level: 9, manual: [{ sourceId: "f", firstWord: 1.5, lastWord: 2, text: "" }] },
      },
    ],
  ])("hands on %s as the very object read", (_name, input) => {
    expect(readClipRecords(input)).toBe(input);
  });

  it.each<[string, JsonRecord, JsonRecord, JsonRecord]>([
    [
      "a sub-record of the wrong kind",
      { finish: "x", music: ["track"], versions: { n: 1 } },
      {},
      { finish: "x", music: ["track"], versions: { n: 1 } },
    ],
    [
      "a wrong member, the rest of the record kept",
      { finish: { intro: true, sfxSkip: "pop:s1" }, renderVersion: "2" },
      { finish: { intro: true } },
      { "finish.sfxSkip": "pop:s1", renderVersion: "2" },
    ],
    [
      "a wrong item, the rest of the list kept",
      { finish: { sfxSkip: ["a", 3, "b", null] } },
      { finish: { sfxSkip: ["a", "b"] } },
      { "finish.sfxSkip[1]": 3, "finish.sfxSkip[3]": null },
    ],
    [
      "an entry whose id is wrong, kept whole",
      {
        freezes: [
          { id: 5, sceneId: "s1", text: "ดูตรงนี้" },
          { id: "fz-2", sceneId: "s1" },
          { sceneId: "s2" },
        ],
      },
      { freezes: [{ id: "fz-2", sceneId: "s1" }] },
      { "freezes[0]": { id: 5, sceneId: "s1", text: "ดูตรงนี้" }, "freezes[2]": { sceneId: "s2" } },
    ],
    [
      "a dub that names no language",
      { dubs: [{ lang: "en" }, { nolang: true, hookText: "Hi" }] },
      { dubs: [{ lang: "en" }] },
      { "dubs[1]": { nolang: true, hookText: "Hi" } },
    ],
    [
      "nested junk inside a render and a version",
      {
        renders: { "9:16": { ...render, check: { tone: 1 } }, "1:1": {} },
        versions: [{ n: 1, settings: { finish: { logo: "yes" } } }],
      },
      {
        renders: { "9:16": { ...render, check: undefined } },
        versions: [{ n: 1, settings: { finish: {} } }],
      },
      {
        'renders["9:16"].check': { tone: 1 },
        'renders["1:1"]': {},
        "versions[0].settings.finish.logo": "yes",
      },
    ],
  ])("sets aside %s", (_name, records, kept, aside) => {
    const input = { id: "c", title: "x", ...records };
    const read = readClipRecords(input);
    expect(JSON.parse(JSON.stringify(read))).toEqual(
      JSON.parse(JSON.stringify({ id: "c", title: "x", ...kept, setAside: aside })),
    );
    expect(input).toEqual({ id: "c", title: "x", ...records });
  });

  it("adds to what an earlier read set aside, under a place of its own", () => {
    const read = readClipRecords({ id: "c", finish: "new", setAside: { finish: "old" } });
    expect(read).toEqual({ id: "c", setAside: { finish: "old", "finish (2)": "new" } });
    const wrong = readClipRecords({ id: "c", setAside: "x", color: 3 });
    expect(wrong).toEqual({ id: "c", setAside: { setAside: "x", color: 3 } });
  });

  it("keeps a huge list of good items as read, and sets aside each of a huge list's bad ones", () => {
    const many = Array.from({ length: 20_000 }, (_, i) => `pop:s${i}`);
    const good = { id: "c", finish: { sfxSkip: many } };
    expect(readClipRecords(good)).toBe(good);
    const junk = Array.from({ length: 20_000 }, (_, i) => (i % 2 ? { id: i } : `card ${i}`));
    const read: JsonRecord = readClipRecords({ id: "c", cards: [...junk, clip().cards[0]] });
    expect(read.cards).toEqual(clip().cards);
    const aside = read.setAside as JsonRecord;
    expect(Object.keys(aside)).toHaveLength(20_000);
    expect([aside["cards[0]"], aside["cards[19999]"]]).toEqual(["card 0", { id: 19_999 }]);
  });
});
