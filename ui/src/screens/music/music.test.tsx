// The clip's music choice: the no-music switch, the AI's three songs, and applying a free result
// the channel already downloaded.
import { afterEach, describe, expect, it } from "vitest";
import type { MusicResult } from "../../bridge";
import type { MusicMoodResult } from "../../lib/aimedia/music";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { toggleNoMusic, type ClipMusic } from "./choice";
import { MusicPicker } from "./MusicPicker";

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
});
