// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Sfx } from "../../bridge/commands.gen";
import {
  classifySoundName,
  createSoundLibrary,
  normalizeSoundPath,
  paceSounds,
  placementSounds,
  placementTime,
  readSoundRef,
  searchSounds,
  soundCatalogue,
  soundFileValue,
  soundKey,
  type Placement,
} from ".";

describe("sound references", () => {
  it("reads a library file of the standard pack as that pack's sound", () => {
    const ref = readSoundRef({ kind: "file", path: "/x/a.wav", libraryId: "bundled:boing-2" })!;
    expect([ref.kind, soundKey(ref), soundFileValue(ref)]).toEqual([
      "bundled",
      "bundled:boing-2",
      "bundled:boing-2",
    ]);
    const file = readSoundRef({ kind: "file", path: "C:\\s\\a.wav" })!;
    expect([soundKey(file), soundFileValue(file)]).toEqual(["file:C:\\s\\a.wav", "C:\\s\\a.wav"]);
    expect(readSoundRef({ kind: "builtin", sound: "nope" })).toBeUndefined();
    expect(normalizeSoundPath(" C:\\Sounds\\.\\A.wav")).toBe("c:/sounds/a.wav");
  });

  it.each([
    ["Thug_Life-2", { category: "funny", voice: true, explicit: false }],
    ["whoosh-fast", { category: "transition", voice: false, explicit: false }],
    ["okay3", { category: "funny", voice: true, explicit: false }],
    ["camera click", { category: "ui", voice: false, explicit: false }],
    ["rain", { category: "other", voice: false, explicit: false }],
  ])("classifies %s", (name, cls) => {
    expect(classifySoundName(name)).toEqual(cls);
  });

  it("lists local files with their folder as the first tag, once when the channel has them", () => {
    const entries = soundCatalogue(
      [{ id: "lib-1", path: "/s/dup.wav", name: "dup", source: "user" }],
      {
        bundled: [
          {
            id: "pack-1",
            path: "/app/sfx/bell.wav",
            nameTh: "ระฆัง",
            nameEn: "bell",
            category: "notify",
            license: "CC0",
            source: "Zorvik",
            durationSec: 1,
          },
        ],
        scan: [
          {
            path: "/home/u/SFX/whoosh-fast.wav",
            name: "whoosh-fast",
            folder: "/home/u/SFX",
            ext: "wav",
            video: false,
            durationSec: 0.5,
            size: 4000,
          },
          {
            path: "/s/dup.wav",
            name: "dup",
            folder: "/s",
            ext: "wav",
            video: false,
            durationSec: 1,
            size: 8000,
          },
        ],
      },
    );
    const local = entries.filter((e) => e.source === "local");
    expect(local.map((e) => [e.category, e.tags[0]])).toEqual([["transition", "SFX"]]);
    expect(entries.filter((e) => e.source === "bundled").map((e) => e.key)).toEqual([
      "bundled:pack-1",
    ]);
    expect(searchSounds(entries, { query: "BELL", category: "all" }, []).map((e) => e.key)).toEqual(
      ["builtin:ding", "bundled:pack-1"],
    );
    expect(
      searchSounds(entries, { query: "", category: "impact" }, ["builtin:riser"])[0]!.key,
    ).toBe("builtin:riser");
  });
});

describe("placements", () => {
  const plan = {
    sceneId: "s1",
    outStart: 10,
    outEnd: 14,
    ranges: [
      { source: "a", start: 5, end: 7 },
      { source: "a", start: 9, end: 11 },
    ],
  };
  const place = (
    id: string,
    anchor: Placement["anchor"],
    ref: Placement["ref"] = { kind: "builtin", sound: "ding" },
    volume = 70,
  ): Placement => ({
    id,
    sceneId: "s1",
    anchor,
    ref,
    volume,
  });

  it("lands on a word, or at the nearest kept edge when the word was cut", () => {
    expect(
      placementTime(place("a", { type: "word", source: "a", at: 9.5, text: "x" }), plan),
    ).toEqual({ t: 12.5 });
    expect(
      placementTime(place("b", { type: "word", source: "a", at: 8, text: "x" }), plan),
    ).toEqual({ t: 12, lost: true });
    expect(placementTime(place("c", { type: "offset", sec: 9 }), plan)).toEqual({ t: 13.95 });
  });

  it("groups placements per sound with halved gains for files", () => {
    const sfx = placementSounds(
      [
        place("a", { type: "start" }),
        place("b", { type: "offset", sec: 2 }, { kind: "builtin", sound: "ding" }, 40),
        place("c", { type: "start" }, { kind: "file", path: "/x.wav", durationSec: 20 }, 100),
        place("d", { type: "start" }, { kind: "builtin", sound: "boom" }, 0),
      ],
      [plan],
      30,
    );
    expect(sfx).toEqual([
      { sound: "ding", at: [10, 12], gain: 0.7, gains: [0.7, 0.4] },
      { sound: "file", file: "/x.wav", at: [10], gain: 0.5, maxSec: 8 },
    ]);
  });
});

describe("pacing", () => {
  const cut = (at: number[]): Sfx => ({ sound: "whoosh", at, gain: 0.6 });

  it("keeps one of three whooshes 0.4 s apart at low density, and a manual hit anyway", () => {
    const paced = paceSounds({
      density: "low",
      groups: [
        { kind: "cut", sfx: [cut([0, 0.4, 0.8])] },
        { kind: "manual", sfx: [{ sound: "ding", at: [0.1], gain: 1 }] },
      ],
    });
    expect(paced.sfx).toEqual([{ sound: "ding", at: [0.1], gain: 1 }]);
    expect(paced.dropped.map((d) => d.at)).toEqual([0, 0.4, 0.8]);
    const alone = paceSounds({
      density: "low",
      groups: [{ kind: "cut", sfx: [cut([0, 0.4, 0.8])] }],
    });
    expect(alone.sfx).toEqual([cut([0])]);
  });

  it("cuts an AI file sound to 1.2 s and plays it at most 0.6 over speech", () => {
    const paced = paceSounds({
      density: "full",
      speech: [{ start: 5, end: 6 }],
      groups: [
        {
          kind: "ai",
          sfx: [{ sound: "file", file: "/f.wav", at: [1, 5.5], gain: 0.9, maxSec: 2 }],
        },
      ],
    });
    expect(paced.sfx).toEqual([
      { sound: "file", file: "/f.wav", at: [1, 5.5], gain: 0.9, gains: [0.9, 0.6], maxSec: 1.2 },
    ]);
  });

  it("never lets a 10 s window hold more hits than the density allows", () => {
    const paced = paceSounds({
      density: "normal",
      groups: [{ kind: "pop", sfx: [{ sound: "pop", at: [0, 1.5, 3, 4.5, 6, 7.5], gain: 1 }] }],
    });
    expect(paced.sfx[0]!.at).toEqual([0, 1.5, 3]);
  });

  it.each([
    // manual sounds, automatic pops and cuts elsewhere, what stays of the automatic ones
    ["four manual sounds in one window", [1, 2, 3, 4], [30, 60, 90, 300], [45, 120], 6],
    ["three manual sounds", [1, 2, 3], [30, 60, 90, 300], [45, 120], 6],
    ["manual sounds filling the window of a pop", [20, 21, 22, 23], [25, 60], [45], 2],
  ])(
    "drops an automatic sound only where its own window is full: %s",
    (_, manual, pops, cuts, n) => {
      const paced = paceSounds({
        density: "normal",
        groups: [
          { kind: "cut", sfx: [cut(cuts)] },
          { kind: "manual", sfx: [{ sound: "ding", at: manual, gain: 1 }] },
          { kind: "pop", sfx: [{ sound: "pop", at: pops, gain: 1 }] },
        ],
      });
      const kept = paced.sfx.filter((s) => s.sound !== "ding").flatMap((s) => s.at);
      expect(kept).toHaveLength(n);
      expect(paced.sfx.find((s) => s.sound === "ding")!.at).toEqual(manual);
    },
  );
});

describe("sound library store", () => {
  it("loads once, rescans when folders exist, and keeps a failure's message", async () => {
    let scans = 0;
    const library = createSoundLibrary({
      isInShell: () => true,
      sfxLocalGet: async () => ({ folders: ["/s"], overrides: {}, aiVoice: false }),
      sfxBundledList: async () => {
        throw new Error("x");
      },
      sfxLocalScan: async () => (scans++, []),
      sfxLocalSet: async () => {
        throw { code: "invalid_request", message: "โฟลเดอร์มากเกินไป" };
      },
    });
    await Promise.all([library.load(), library.load()]);
    expect([library.state.loaded, library.state.bundled, scans]).toEqual([true, [], 1]);
    await library.saveSettings({ folders: [], overrides: {}, aiVoice: false });
    expect(library.state.error).toBe("โฟลเดอร์มากเกินไป");
  });
});
