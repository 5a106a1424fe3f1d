// The shared preview player and the paged free search, through the music search the creator uses.
import { afterEach, describe, expect, it } from "vitest";
import type { MusicResult, MusicSearchPage } from "../../bridge/music";
import { AUDIO_PREVIEW_EVENT } from "../../lib/dub/voices";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { MusicSearch } from "./MusicSearch";
import { SoundPlayer, type PlayerAudio } from "./soundPlayer";

function fakeAudio(log: string[], fail?: unknown) {
  return (): PlayerAudio => {
    const audio: PlayerAudio = {
      src: "",
      volume: 1,
      onended: null,
      play: () => {
        log.push(`play ${audio.src} @${audio.volume}`);
        return fail ? Promise.reject(fail) : Promise.resolve();
      },
      pause: () => log.push(`pause ${audio.src}`),
    };
    return audio;
  };
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe("sound player", () => {
  it("a newer play wins over one still fetching; the stale one never starts", async () => {
    const log: string[] = [];
    const player = new SoundPlayer({ createAudio: fakeAudio(log) });
    const slow = deferred<string>();
    const first = player.toggle("a", () => slow.promise);
    expect(player.getSnapshot().preparing).toBe("a");
    await player.toggle("b", async () => "b.mp3", 3);
    slow.resolve("a.mp3");
    await first;
    expect(log).toEqual(["play b.mp3 @1"]);
    expect(player.getSnapshot()).toMatchObject({ playing: "b", preparing: null });
  });

  it("tells a fetch it is no longer wanted when another starts or the player stops", async () => {
    const player = new SoundPlayer({ createAudio: fakeAudio([]) });
    const signals: AbortSignal[] = [];
    const hold = (signal: AbortSignal) => {
      signals.push(signal);
      return deferred<string>().promise;
    };
    void player.toggle("a", hold);
    void player.toggle("b", hold);
    expect(signals.map((s) => s.aborted)).toEqual([true, false]);
    player.stop();
    expect(signals[1]!.aborted).toBe(true);
    await player.toggle("c", async () => "c.mp3");
    expect(player.getSnapshot().playing).toBe("c");
  });

  it("a second press stops; another preview of the page stops this one", async () => {
    const log: string[] = [];
    const player = new SoundPlayer({ createAudio: fakeAudio(log) });
    await player.toggle("a", async () => "a.mp3", -2);
    await player.toggle("a", async () => "a.mp3");
    expect(log).toEqual(["play a.mp3 @0", "pause a.mp3"]);
    await player.toggle("a", async () => "a.mp3");
    window.dispatchEvent(new CustomEvent(AUDIO_PREVIEW_EVENT, { detail: {} }));
    expect(player.getSnapshot().playing).toBeNull();
  });

  it.each([
    ["no URL outside the app", async () => "", undefined, "ฟังตัวอย่างได้ในแอป Zorvik"],
    ["a Thai failure keeps its words", async () => "x", { message: "ไฟล์หาย" }, "ไฟล์หาย"],
    ["another failure reads the fallback", async () => "x", new Error("decode"), "เล่นเสียงนี้ไม่ได้"],
  ])("%s", async (_name, url, fail, text) => {
    const player = new SoundPlayer({ createAudio: fakeAudio([], fail) });
    await player.toggle("k", url);
    expect(player.getSnapshot().error).toEqual({ key: "k", text });
  });
});

const result = (id: string, extra: Partial<MusicResult> = {}): MusicResult => ({
  id,
  title: `song ${id}`,
  creator: "ผู้แต่ง",
  creatorUrl: "",
  license: "by",
  licenseVersion: "4.0",
  licenseLabel: "CC BY 4.0",
  licenseUrl: "https://creativecommons.org/licenses/by/4.0/",
  landingUrl: "",
  audioUrl: "",
  source: "jamendo",
  sourceLabel: "Jamendo",
  durationSec: 75,
  fileType: "mp3",
  shareAlike: false,
  instrumental: true,
  tags: [],
  kind: "music",
  ...extra,
});
const page = (results: MusicResult[], hasNext: boolean): MusicSearchPage =>
  ({ results, hasNext, page: 1, pageSize: 2, pageCount: 2, resultCount: 4, blocked: 0 }) as never;

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
});

describe("music search", () => {
  it("shows a result that page 2 repeats once, and the channel's tracks as added", async () => {
    const asked: unknown[] = [];
    const pages = [page([result("1"), result("2")], true), page([result("2"), result("3")], false)];
    drawn = await draw(
      <MusicSearch
        initialQuery="calm"
        tracks={[{ id: "trk-1", path: "/m/3.mp3", credit: { id: "3" } }]}
        deps={{
          search: async (q) => {
            asked.push(q);
            return pages[q.page - 1]!;
          },
        }}
      />,
    );
    await settle();
    expect(drawn.container.textContent).toContain("ผู้แต่ง · 1:15 · Jamendo · ไม่มีเสียงร้อง");
    await click(byText(drawn.container, "button", "ดูเพิ่ม"));
    await settle();
    const titles = [...drawn.container.querySelectorAll(".pk-row__title")].map(
      (e) => e.textContent,
    );
    expect(titles).toEqual(["song 1", "song 2", "song 3"]);
    expect(asked).toEqual([
      { query: "calm", length: "any", page: 1 },
      { query: "calm", length: "any", page: 2 },
    ]);
    const rows = drawn.container.querySelectorAll(".pk-row");
    expect(rows[2]!.querySelector("button:disabled")?.textContent).toBe("เพิ่มแล้ว");
    expect(drawn.container.textContent).not.toContain("ดูเพิ่ม");
    // The mood chip of the current query shows pressed.
    expect(byText(drawn.container, "button", "เบา ๆ").getAttribute("aria-pressed")).toBe("true");
  });

  it("an empty query asks for words; an added song reports a licence that changed", async () => {
    const added: string[] = [];
    drawn = await draw(
      <MusicSearch
        tracks={[]}
        onAdd={(a) => added.push(a.path)}
        deps={{
          search: async () => page([result("9")], false),
          add: async (r) =>
            ({
              path: `/m/${r.id}.mp3`,
              licenseChanged: true,
              credit: { licenseLabel: "CC0" },
            }) as never,
        }}
      />,
    );
    await click(byText(drawn.container, "button", "ค้นหา"));
    expect(drawn.container.querySelector("[role=alert]")?.textContent).toBe(
      "พิมพ์คำค้นหา หรือเลือกอารมณ์เพลงก่อน",
    );
    await click(byText(drawn.container, "button", "ชิล"));
    await settle();
    await click(byText(drawn.container, "button", "เพิ่มเข้าเพลงของช่อง"));
    await settle();
    expect(added).toEqual(["/m/9.mp3"]);
    expect(drawn.container.textContent).toContain(
      'เพิ่ม "song 9" แล้ว · สัญญาอนุญาตที่ต้นทางตอนนี้คือ CC0 (เครดิตใช้ตามนี้)',
    );
  });
});
