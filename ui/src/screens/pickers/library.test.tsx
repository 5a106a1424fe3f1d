// The sound library as the creator uses it: stars, the channel's own sounds, picking, and the
// free search that knows which results the channel already keeps.
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { MusicResult } from "../../bridge";
import { channelAudio, type ChannelAudio } from "../../lib/finish";
import type { SoundLibraryState } from "../../lib/sound";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { SoundLibrary } from "./SoundLibrary";

const emptyLibrary: SoundLibraryState = {
  settings: { folders: [], overrides: {}, aiVoice: false },
  scan: [],
  bundled: [],
  loaded: true,
  scanning: false,
  folders: [],
  skipped: 0,
  scanned: true,
};

const sound = (n: number): MusicResult =>
  ({
    id: String(n),
    title: `ding ${n}`,
    creator: "ผู้อัด",
    license: "by",
    licenseLabel: "CC BY 4.0",
    licenseUrl: "",
    landingUrl: "",
    source: "freesound",
    sourceLabel: "Freesound",
    durationSec: 1.24,
    shareAlike: false,
    kind: "sfx",
  }) as MusicResult;

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
});

function harness(
  start: Partial<ChannelAudio>,
  extra: Parameters<typeof SoundLibrary>[0]["deps"] = {},
) {
  let audio: ChannelAudio = { ...channelAudio(undefined), ...start };
  const picks: string[] = [];
  function Host() {
    const [current, setCurrent] = useState(audio);
    return (
      <SoundLibrary
        audio={current}
        library={emptyLibrary}
        onChange={(change) => {
          audio = { ...audio, ...change };
          setCurrent(audio);
        }}
        onPick={(key) => picks.push(key)}
        deps={{ inShell: () => true, ...extra }}
      />
    );
  }
  return { view: () => <Host />, picks, audio: () => audio };
}

describe("sound library", () => {
  it("stars a sound, and removing an own sound drops its star", async () => {
    const h = harness({
      sfxLibrary: [{ id: "sfxu-1", name: "เสียงของฉัน", path: "/s/mine.wav", source: "user" }],
    });
    drawn = await draw(h.view());
    await click(drawn.container.querySelector("[aria-label='ติดดาว เสียงของฉัน']")!);
    await click(drawn.container.querySelector("[aria-label='ติดดาว ป๊อป (pop)']")!);
    expect(h.audio().sfxFavorites).toEqual(["sfxu-1", "builtin:pop"]);
    await click(drawn.container.querySelector("[aria-label='ลบ เสียงของฉัน ออกจากคลัง']")!);
    expect(h.audio().sfxLibrary).toEqual([]);
    expect(h.audio().sfxFavorites).toEqual(["builtin:pop"]);
    // Only the star-filter shows the favourites' empty line.
    await click(byText(drawn.container, "button", "ใช้บ่อย"));
    expect(drawn.container.textContent).toContain("ป๊อป (pop)");
  });

  it("adds an own file only with a sound extension and picks a sound", async () => {
    const files = ["/s/clip.txt", "/s/Boom 2.wav"];
    const h = harness({}, { pickFile: async () => files.shift() ?? null });
    drawn = await draw(h.view());
    await click(byText(drawn.container, "button", "ไฟล์ของฉัน"));
    expect(drawn.container.querySelector("[role=alert]")?.textContent).toBe(
      "รองรับเฉพาะไฟล์เสียง .mp3 .wav .m4a .aac .ogg .flac",
    );
    await click(byText(drawn.container, "button", "ไฟล์ของฉัน"));
    expect(h.audio().sfxLibrary).toMatchObject([{ name: "Boom 2", path: "/s/Boom 2.wav" }]);
    expect(drawn.container.textContent).toContain('เพิ่ม "Boom 2" เข้าคลังแล้ว (ใช้เฉพาะเสียงที่คุณมีสิทธิ์ใช้)');
    const pop = [...drawn.container.querySelectorAll(".pk-row")].find((r) =>
      r.textContent?.includes("ป๊อป (pop)"),
    )!;
    await click(byText(pop, "button", "เลือก"));
    expect(h.picks).toEqual(["builtin:pop"]);
  });

  it("outside the app an own file cannot be added", async () => {
    const h = harness({}, { inShell: () => false });
    drawn = await draw(h.view());
    await click(byText(drawn.container, "button", "ไฟล์ของฉัน"));
    expect(drawn.container.textContent).toContain("เพิ่มไฟล์เสียงประกอบได้เฉพาะในแอป Zorvik");
  });

  it("the free search marks kept results and stores an added one, picking it", async () => {
    const h = harness(
      {
        sfxLibrary: [{ id: "openverse-1", name: "ding 1", path: "/s/1.mp3", source: "openverse" }],
      },
      {
        free: {
          search: async (q) =>
            ({ results: [sound(1), sound(2)], hasNext: false, query: q }) as never,
          add: async (r) =>
            ({
              path: `/s/${r.id}.mp3`,
              file: `${r.id}.mp3`,
              durationSec: 1.2,
              licenseChanged: false,
              credit: { id: r.id, title: r.title, licenseLabel: "CC BY 4.0", line: "" },
            }) as never,
        },
      },
    );
    drawn = await draw(h.view());
    await click(byText(drawn.container, "button", "หาเสียงฟรี (CC)"));
    await settle();
    expect(drawn.container.textContent).toContain("ผู้อัด · 1.2 วิ · Freesound");
    const rows = drawn.container.querySelectorAll(".pk-row");
    expect(rows[0]!.querySelector("button:disabled")?.textContent).toBe("อยู่ในคลังแล้ว");
    await click(byText(rows[1] as HTMLElement, "button", "เพิ่มเข้าคลัง"));
    await settle();
    expect(h.audio().sfxLibrary?.map((s) => (s as { id: string }).id)).toEqual([
      "openverse-1",
      "openverse-2",
    ]);
    expect(h.picks).toEqual(["openverse-2"]);
    expect(drawn.container.textContent).toContain(
      'เพิ่ม "ding 2" เข้าคลังแล้ว · เครดิตต่อท้ายข้อความโพสต์ให้',
    );
  });
});
