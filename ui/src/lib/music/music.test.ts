import { afterEach, describe, expect, it } from "vitest";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import { musicAdd, musicSearch, type MusicResult } from "../../bridge/music";
import { defaultChannel } from "../project/defaults";
import type { Clip } from "../project/types";
import {
  beatCut,
  beatsPerShot,
  musicStatus,
  onceCache,
  previewUrl,
  rankResults,
  scoreTrack,
  searchSounds,
  suggestSongs,
  trackLabel,
} from ".";

afterEach(() => uninstallShell());

/** A search result with the back end's every member. */
const musicResult = (change: Partial<MusicResult> & Pick<MusicResult, "id">): MusicResult => ({
  title: change.id,
  creator: "",
  creatorUrl: "",
  license: "cc0",
  licenseVersion: "",
  licenseLabel: "",
  licenseUrl: "",
  landingUrl: "",
  audioUrl: "",
  source: "openverse",
  sourceLabel: "Openverse",
  durationSec: null,
  fileType: "mp3",
  shareAlike: false,
  instrumental: null,
  tags: [],
  kind: "music",
  ...change,
});

const grid = (bpm: number, seconds: number) => {
  const beats: number[] = [];
  const strength: number[] = [];
  for (let i = 0; (i * 60) / bpm <= seconds; i++) {
    beats.push(Math.round(((i * 60) / bpm) * 1000) / 1000);
    strength.push(i % 4 === 0 ? 1 : 0.5);
  }
  return { bpm, beats, strength, durationSec: seconds };
};

const video = (id: string, durationSec = 20) => ({
  id,
  name: id,
  path: `/p/${id}.mp4`,
  width: 1080,
  height: 1920,
  durationSec,
});

describe("beat-cut montage", () => {
  it("cuts 2 beats a shot at 128 bpm and every beat at 60 bpm", () => {
    expect(beatsPerShot(128)).toBe(2);
    expect(beatsPerShot(60)).toBe(1);
    const cut = beatCut({
      sources: [video("a"), video("b")],
      grid: grid(128, 40),
      songSec: 40,
      targetSec: 10,
    });
    expect(cut.bpm).toBe(128);
    expect(cut.shots[0]!.sec).toBeCloseTo(0.938, 2);
    expect(cut.warnings).toEqual([]);
  });

  it("stops short of a 20 s song for a 30 s target and says so", () => {
    const cut = beatCut({
      sources: [video("a", 60), video("b", 60)],
      grid: grid(120, 20),
      songSec: 20,
      targetSec: 30,
    });
    expect(cut.totalSec).toBeLessThanOrEqual(19.7);
    expect(cut.warnings).toContain("เพลงยาว 20 วินาที คลิปจึงสั้นกว่าที่ตั้งไว้");
  });

  it("never shows the same source twice in a row when another is possible", () => {
    const cut = beatCut({
      sources: [
        video("a", 14),
        video("b", 12),
        video("c", 10),
        { ...video("pic"), path: "/p/pic.jpg" },
      ],
      grid: grid(100, 60),
      songSec: 60,
      targetSec: 20,
    });
    expect(cut.shots.length).toBeGreaterThan(8);
    for (let i = 1; i < cut.shots.length; i++) {
      expect(cut.shots[i]!.sourceId).not.toBe(cut.shots[i - 1]!.sourceId);
    }
    expect(cut.shots.filter((s) => s.sourceId === "pic")).toHaveLength(1);
    expect(cut.scenes[0]).toMatchObject({
      id: "bc1",
      beat: "HOOK",
      visualHint: "own",
      subtitles: false,
    });
    const keys = cut.shots.map((s) => s.visual.key);
    expect(new Set(keys).size).toBe(keys.length);
  });

  it("falls back to an even grid and warns without a song or sources", () => {
    const cut = beatCut({ sources: [video("a")], grid: null, songSec: null, targetSec: 8 });
    expect(cut.bpm).toBe(0);
    expect(cut.warnings).toEqual(["ยังไม่ได้เลือกเพลง ตัดภาพทุก 1 วินาทีไปก่อน เลือกเพลงแล้วกดตัดใหม่อีกครั้ง"]);
    expect(beatCut({ sources: [], grid: null, songSec: null, targetSec: 8 })).toMatchObject({
      scenes: [],
      warnings: ["ยังไม่มีคลิปภาพที่ใช้ได้ เพิ่มฟุตเทจก่อน"],
    });
    // Seven beats are not a grid.
    const short = beatCut({ sources: [video("a")], grid: grid(120, 3), songSec: 30, targetSec: 8 });
    expect(short.warnings).toEqual(["หาจังหวะในเพลงนี้ไม่เจอ ตัดภาพเป็นจังหวะเท่า ๆ กันแทน"]);
    const bad = beatCut({
      sources: [video("a")],
      grid: { bpm: 0, beats: [], strength: [], durationSec: 30 },
      songSec: 30,
      targetSec: 8,
    });
    expect(bad.warnings).toEqual(["หาจังหวะในเพลงนี้ไม่เจอ ตัดภาพเป็นจังหวะเท่า ๆ กันแทน"]);
  });
});

describe("music choice", () => {
  const track = (id: string, title: string, tags: string[], extra = {}) => ({
    id,
    path: `/m/${id}.mp3`,
    file: `${id}.mp3`,
    credit: { title, creator: "ศิลปิน" },
    tags,
    ...extra,
  });

  it("scores a mood, tempo, instrumental and length", () => {
    const happy = scoreTrack(
      { title: "Happy Morning", tags: ["happy", "speed_high", "instrumental"], durationSec: 90 },
      ["happy", "morning"],
      "fast",
      60,
    );
    expect(happy.score).toBeCloseTo(3 * 1.3 + 1 * 1.2 + 2 + 1.5 + 0.5, 5);
    expect(happy.matched).toEqual(["happy", "morning"]);
    expect(
      scoreTrack({ title: "x", tags: ["speed_low", "vocals"], durationSec: 10 }, [], "fast", 60)
        .score,
    ).toBe(-2);
  });

  it("ranks allowed search results, two per creator, share-alike lower", () => {
    const result = (
      id: string,
      creator: string,
      license: string,
      shareAlike = false,
    ): MusicResult =>
      musicResult({
        id,
        title: `calm ${id}`,
        creator,
        license,
        shareAlike,
        durationSec: 30,
        tags: ["calm"],
      });
    const ranked = rankResults(
      [
        result("1", "a", "by-sa", true),
        result("2", "a", "by"),
        result("3", "a", "cc0"),
        result("4", "b", "by-nc"),
        result("5", "c", "by"),
      ],
      {
        keywords: ["calm"],
        tempo: null,
        clipSec: 60,
        channelTracks: [track("t", "x", [], { credit: { id: "5" } })],
      },
    );
    expect(ranked.map((r) => r.result.id)).toEqual(["2", "3"]);
    expect(ranked[0]!.reason).toBe("ตรงอารมณ์: calm · ยาว 0:30 (สั้นกว่าคลิป จะวนเพลง)");
  });

  it("suggests the AI's pick first, then strong channel tracks, then search results", () => {
    const tracks = [
      track("a", "Calm", ["calm"]),
      track("b", "Soft Calm", ["calm", "instrumental"]),
    ];
    const results = [
      musicResult({ id: "r1", title: "calm r1", creator: "x", durationSec: 100, tags: ["calm"] }),
    ];
    const picks = suggestSongs({
      aiPicks: [{ trackId: "a", reason: "เข้ากับเรื่อง" }],
      channelTracks: tracks,
      results,
      keywords: ["Calm", "calm", "soft"],
      tempo: null,
      clipSec: 60,
    });
    expect(picks.map((p) => p.key)).toEqual(["ch:a", "ch:b", "ov:r1"]);
    expect(picks[0]).toMatchObject({ by: "ai", reason: "เข้ากับเรื่อง" });
  });

  it("says which song the clip gets", () => {
    const channel = defaultChannel("ch", "ช่อง", "ช", ["#000000", "#111111"]);
    channel.audio = { customTracks: [track("a", "Calm", [])] };
    const clip = {
      id: "c1",
      music: { mode: "track", trackId: "a", ai: { mood: " ผ่อนคลาย ", reason: "ช้า ๆ" } },
    } as unknown as Clip;
    expect(musicStatus(channel, clip).text).toBe(
      "คลิปนี้ใช้ “Calm — ศิลปิน” · AI เลือกตามอารมณ์ “ผ่อนคลาย”",
    );
    // A track the creator picked themselves carries no mood.
    expect(
      musicStatus(channel, { ...clip, music: { mode: "track", trackId: "a" } } as Clip).text,
    ).toBe("คลิปนี้ใช้ “Calm — ศิลปิน”");
    expect(musicStatus(channel, { ...clip, music: { mode: "track", trackId: "gone" } }).text).toBe(
      "เพลงที่เลือกไว้ไม่อยู่ในรายการของช่องแล้ว · ใช้ “Calm — ศิลปิน” ของช่องแทน",
    );
    expect(musicStatus(channel, { ...clip, music: { mode: "none" } }).text).toBe("คลิปนี้ไม่ใส่เพลง");
    expect(trackLabel({ file: "/m/my song.mp3" })).toBe("my song");
  });
});

describe("sources", () => {
  it("forgets a failed preview so that it can be tried again", async () => {
    let calls = 0;
    const cache = onceCache(async (key) => {
      calls += 1;
      if (calls === 1) throw new Error("offline");
      return `url:${key}`;
    });
    await expect(cache("r1")).rejects.toThrow("offline");
    expect(await cache("r1")).toBe("url:r1");
    expect(await cache("r1")).toBe("url:r1");
    expect(calls).toBe(2);

    const shell = new FakeShell().install();
    let previews = 0;
    shell.answer = () => {
      previews += 1;
      if (previews === 1) throw { code: "network", message: "x" };
      return "asset://preview";
    };
    const result = musicResult({ id: "r9", durationSec: 1 });
    await expect(previewUrl(result)).rejects.toMatchObject({ code: "network" });
    expect(await previewUrl(result)).toBe("asset://preview");
  });

  it("answers sample results outside the app and keeps sounds to the licences sounds allow", async () => {
    await expect(musicSearch({ query: "  " })).rejects.toMatchObject({
      code: "invalid_request",
      message: "พิมพ์คำค้นหา หรือเลือกอารมณ์เพลงก่อน",
    });
    const page = await musicSearch({ query: "สนุก", page: 3 });
    expect(page).toMatchObject({ page: 3, hasNext: false });
    expect(page.results.map((r) => r.license)).toEqual(["cc0", "by-sa", "by", "cc0"]);
    await expect(
      musicAdd({ ...page.results[0]!, license: "by-nc" }, "music-1"),
    ).rejects.toMatchObject({
      code: "license_changed",
    });

    const shell = new FakeShell().install();
    const hit = (id: string, license: string) => ({
      id,
      title: id,
      creator: "",
      creatorUrl: "",
      license,
      licenseVersion: "",
      licenseLabel: license.toUpperCase(),
      licenseUrl: "",
      landingUrl: "",
      audioUrl: `https://example.invalid/${id}.mp3`,
      source: "freesound",
      sourceLabel: "Freesound",
      durationSec: null,
      fileType: "mp3",
      shareAlike: license.includes("sa"),
      instrumental: null,
      tags: [],
      kind: "sfx",
    });
    shell.answer = () => ({
      results: [hit("1", "by-sa"), hit("2", "cc0")],
      page: 1,
      pageSize: 20,
      pageCount: 1,
      resultCount: 2,
      hasNext: false,
      blocked: 1,
      attribution: { text: "", url: "" },
      cached: false,
    });
    const sounds = await searchSounds({ query: "pop" });
    expect(sounds.results.map((r) => r.id)).toEqual(["2"]);
    expect(sounds.blocked).toBe(2);
    expect((shell.calls[0]!.args as { query: unknown }).query).toEqual({
      pageSize: 20,
      length: "any",
      page: 1,
      query: "pop",
      kind: "sfx",
    });
  });
});
