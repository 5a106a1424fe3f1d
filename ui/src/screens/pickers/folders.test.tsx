// The sound folders of the settings: a folder listed twice is refused, a missing folder says so,
// and a sound set back to what its name suggests loses its override.
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { LocalScanReport, LocalSoundSettings } from "../../bridge/sounds";
import { createSoundLibrary } from "../../lib/sound";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { LocalSoundFolders, nextOverride } from "./LocalSoundFolders";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
});

describe("sound override", () => {
  it.each([
    [
      "a category other than the guess is kept",
      undefined,
      { category: "funny" },
      { category: "funny" },
    ],
    [
      "back to the guessed category drops the override",
      { category: "funny" },
      { category: "transition" },
      undefined,
    ],
    [
      "a voice mark the guess lacks is kept beside",
      { category: "funny" },
      { voice: true },
      { category: "funny", voice: true },
    ],
  ] as const)("%s", (_name, current, change, expected) => {
    expect(nextOverride("whoosh 01", current, change)).toEqual(expected);
  });
});

function library(report: LocalScanReport, start: LocalSoundSettings) {
  const saved: LocalSoundSettings[] = [];
  const store = createSoundLibrary({
    isInShell: () => true,
    sfxBundledList: async () => [],
    sfxLocalGet: async () => start,
    sfxLocalScan: async () => report.items,
    scanReport: async () => report,
    sfxLocalSet: async (s) => (saved.push(s), s),
  });
  return { store, saved };
}

describe("sound folders", () => {
  it("refuses a folder already listed, reports a missing one and edits a sound's category", async () => {
    const { store, saved } = library(
      {
        items: [
          {
            path: "C:\\Sfx\\whoosh 01.wav",
            name: "whoosh 01",
            folder: "C:\\Sfx",
            ext: "wav",
            video: false,
            durationSec: 1.25,
            size: 10000,
          },
        ],
        folders: [
          { path: "C:\\Sfx", exists: true, count: 1, truncated: false },
          { path: "D:\\Gone", exists: false, count: 0, truncated: false },
        ],
        skipped: 2,
      },
      { folders: ["C:\\Sfx", "D:\\Gone"], overrides: {}, aiVoice: false },
    );
    drawn = await draw(
      <LocalSoundFolders
        store={store}
        deps={{ pickFolder: async () => "c:/sfx", inShell: () => true }}
      />,
    );
    await settle();
    const text = () => drawn!.container.textContent ?? "";
    expect(text()).toContain("1 เสียง");
    expect(text()).toContain("หาโฟลเดอร์นี้ไม่เจอ (ย้าย ลบ หรือถอดไดรฟ์ออก?)");
    expect(text()).toContain("ข้าม 2 ไฟล์ที่ไม่มีเสียงหรืออ่านไม่ได้");
    await click(byText(drawn.container, "button", "เพิ่มโฟลเดอร์"));
    expect(text()).toContain("มีโฟลเดอร์นี้อยู่แล้ว");
    expect(saved).toEqual([]);

    await click(byText(drawn.container, "button", "ตรวจหมวด / ป้ายของเสียง (1)"));
    expect(text()).toContain("1.3 วิ · wav");
    const select = drawn.container.querySelector<HTMLSelectElement>("select")!;
    const choose = (value: string) =>
      act(async () => {
        select.value = value;
        select.dispatchEvent(new Event("change", { bubbles: true }));
      });
    await choose("funny");
    await settle();
    expect(saved.at(-1)!.overrides).toEqual({ "c:/sfx/whoosh 01.wav": { category: "funny" } });
    await choose("transition");
    await settle();
    expect(saved.at(-1)!.overrides).toEqual({});
  });
});
