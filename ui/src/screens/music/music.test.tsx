// The clip's music choice: the no-music switch, the AI's three songs, and applying a free result
// the channel already downloaded.
import { afterEach, describe, expect, it } from "vitest";
import type { MusicResult } from "../../bridge/music";
import type { MusicMoodResult } from "../../lib/aimedia/music";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { toggleNoMusic, type ClipMusic } from "./choice";
import { moodCostLine, MusicPicker } from "./MusicPicker";

const clip = (music?: unknown) =>
  ({
    id: "c1",
    title: "คลิปทดสอบ",
    ratios: ["9:16"],
    scenes: [],
    ...(music ? { music } : {}),
  }) as unknown as Clip;

describe("no-music switch", () => {
  it("gives back the chosen track, and the channel's music when none was chosen", () => {
    const chosen = clip({ mode: "track", trackId: "trk-1" });
    const on = toggleNoMusic(chosen, true, undefined);
    expect(on.clip.music).toEqual({ mode: "none" });
    const off = toggleNoMusic(on.clip, false, on.remembered);
    expect(off.clip.music).toEqual({ mode: "track", trackId: "trk-1" });
    const plain = toggleNoMusic(toggleNoMusic(clip(), true, undefined).clip, false, undefined);
    expect("music" in plain.clip).toBe(false);
  });
});

const result = (id: string): MusicResult =>
  ({
    id,
    title: `calm ${id}`,
    creator: "ผู้แต่ง",
    license: "by",
    licenseLabel: "CC BY 4.0",
    licenseUrl: "",
    landingUrl: "",
    source: "jamendo",
    sourceLabel: "Jamendo",
    durationSec: 60,
    shareAlike: false,
    instrumental: true,
    tags: ["calm"],
    kind: "music",
  }) as MusicResult;

const mood = (picks: MusicMoodResult["picks"]): MusicMoodResult => ({
  mood: "สบาย ๆ",
  tempo: "slow",
  keywords: ["calm", "piano"],
  picks,
  reason: "คลิปเล่าเรื่องช้า ๆ",
  usage: {} as never,
});

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.body.innerHTML = "";
});

function channelWith(tracks: unknown[]): Channel {
  return {
    id: "ch",
    name: "ช่อง",
    style: {},
    audio: { customTracks: tracks },
  } as unknown as Channel;
}

async function openAi(
  channel: Channel,
  answer: MusicMoodResult,
  searchResults: MusicResult[],
  withMood = true,
) {
  const log = {
    searched: [] as string[],
    downloads: 0,
    music: [] as ClipMusic[],
    flashes: [] as string[],
  };
  drawn = await draw(
    <MusicPicker
      open
      onClose={() => {}}
      project={{ id: "p", brief: {} } as unknown as Project}
      channel={channel}
      clip={clip()}
      mood={withMood ? "อบอุ่นขึ้น" : undefined}
      onMusic={(m) => log.music.push(m)}
      onAudio={() => {}}
      flash={(t) => log.flashes.push(t)}
      deps={{
        moodTask: async () => answer,
        search: async (q) => {
          log.searched.push(q);
          return { results: searchResults, hasNext: false } as never;
        },
        download: async () => {
          log.downloads += 1;
          throw new Error("no");
        },
      }}
    />,
  );
  await settle();
  return log;
}

describe("music picker", () => {
  it("an AI answer with three picks searches nothing and selects the first", async () => {
    const tracks = ["a", "b", "c"].map((id) => ({ id, path: `/m/${id}.mp3`, file: `${id}.mp3` }));
    const log = await openAi(
      channelWith(tracks),
      mood(tracks.map((t) => ({ trackId: t.id, reason: `เพราะ ${t.id}` }))),
      [],
    );
    expect(log.searched).toEqual([]);
    expect(document.body.textContent).toContain("อารมณ์: สบาย ๆ · จังหวะช้า · คลิปเล่าเรื่องช้า ๆ");
    expect(document.body.textContent).toContain("เลือก: a");
    await click(byText(document.body, "button", "ใช้เพลงนี้"));
    expect(log.music).toEqual([
      { mode: "track", trackId: "a", ai: { mood: "สบาย ๆ", reason: "เพราะ a" } },
    ]);
  });

  it("a free result the channel downloaded before is used without downloading it again", async () => {
    const log = await openAi(
      channelWith([{ id: "trk-7", path: "/m/7.mp3", file: "7.mp3", credit: { id: "r7" } }]),
      mood([]),
      [result("r7")],
      false,
    );
    await click(byText(document.body, "button", "ค้นหาเพลงฟรี"));
    await settle();
    expect(log.searched).toEqual(["calm"]);
    await click(byText(document.body, "button", "เลือก (มีในช่องแล้ว)"));
    await click(byText(document.body, "button", "ใช้เพลงนี้"));
    expect(log.downloads).toBe(0);
    expect(log.music).toEqual([{ mode: "track", trackId: "trk-7" }]);
    expect(log.flashes).toEqual(['คลิปนี้ใช้เพลง "7" แล้ว']);
  });

  it("searches the keywords in turn until a search fails, and says so", async () => {
    const log = { searched: [] as string[] };
    drawn = await draw(
      <MusicPicker
        open
        onClose={() => {}}
        project={{ id: "p", brief: {} } as unknown as Project}
        channel={channelWith([{ id: "a", path: "/m/a.mp3", file: "a.mp3" }])}
        clip={clip()}
        mood="สนุกขึ้น"
        onMusic={() => {}}
        onAudio={() => {}}
        flash={() => {}}
        deps={{
          moodTask: async () => mood([{ trackId: "a", reason: "เข้ากัน" }]),
          search: async (q) => {
            log.searched.push(q);
            throw new Error("เน็ตหลุด");
          },
        }}
      />,
    );
    await settle();
    expect(log.searched).toEqual(["calm"]);
    expect(document.body.textContent).toContain("คำค้น: calm, piano · ค้นเพลงฟรีไม่สำเร็จ: เน็ตหลุด");
    expect(document.body.textContent).toContain("1. a");
  });

  it("adds the creator's own audio file as a channel track, refusing other files", async () => {
    const picks = ["/home/me/clip.mov", "/home/me/เพลงของฉัน.MP3"];
    const added: unknown[] = [];
    drawn = await draw(
      <MusicPicker
        open
        onClose={() => {}}
        project={{ id: "p", brief: {} } as unknown as Project}
        channel={channelWith([])}
        clip={clip()}
        onMusic={() => {}}
        onAudio={(change) => added.push(change)}
        flash={() => {}}
        deps={{ pickFile: async () => picks.shift() ?? null, probe: async () => 125 }}
      />,
    );
    await click(byText(document.body, "button", "ไฟล์ของฉัน"));
    await click(byText(document.body, "button", "เพิ่มไฟล์เพลงจากเครื่อง"));
    expect(document.body.textContent).toContain("รองรับเฉพาะไฟล์เสียง .mp3 .wav .m4a .aac .ogg .flac");
    expect(added).toEqual([]);
    await click(byText(document.body, "button", "เพิ่มไฟล์เพลงจากเครื่อง"));
    expect(added).toEqual([
      {
        customTracks: [
          {
            id: expect.stringMatching(/^trk/),
            file: "เพลงของฉัน.MP3",
            path: "/home/me/เพลงของฉัน.MP3",
            durationSec: 125,
          },
        ],
      },
    ]);
    expect(document.body.textContent).toContain("เลือก: เพลงของฉัน");
  });
});

describe("the AI pick's cost line", () => {
  const request = {
    context: "# Channel: ช่อง",
    title: "คลิป",
    topic: "",
    spoken: ["สวัสดีครับ"],
    beats: [],
    tracks: [],
  };
  it("prices the mood request with the fast model of the answering source", () => {
    const models = {
      active: "anthropic",
      sources: { anthropic: { fast: "claude-haiku-5-5", main: "claude-sonnet-5-5" } },
    } as never;
    expect(moodCostLine(models, request)).toMatch(
      /^ใช้โควต้าประมาณ (< ฿0\.01|฿\d+\.\d\d) \(≈ [\d,]+ โทเคน\)$/,
    );
    expect(moodCostLine({ active: "rorov", sources: {} } as never, request)).toBeNull();
  });
});
