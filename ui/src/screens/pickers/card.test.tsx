// The channel's music and sound card: the mood that switches music off keeps the stored mood, and
// the scene-change sound is picked from the library and set back to the default.
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { channelAudio, type ChannelAudio } from "../../lib/finish";
import { byText, click, draw, type Drawn } from "../../ui/testing";
import { ChannelMusicCard } from "./ChannelMusicCard";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.body.innerHTML = "";
});

async function card(
  start: Partial<ChannelAudio>,
  deps?: Parameters<typeof ChannelMusicCard>[0]["deps"],
  errors: string[] = [],
) {
  let audio: ChannelAudio = { ...channelAudio(undefined), ...start };
  const changes: Partial<ChannelAudio>[] = [];
  function Host() {
    const [value, setValue] = useState(audio);
    return (
      <ChannelMusicCard
        value={value}
        onChange={(change) => {
          changes.push(change);
          audio = { ...audio, ...change };
          setValue(audio);
        }}
        onError={(text) => errors.push(text)}
        deps={deps}
      />
    );
  }
  drawn = await draw(<Host />);
  return { changes, audio: () => audio };
}

describe("channel music card", () => {
  it("'ไม่ใส่' turns the music off and keeps the mood; a mood turns it back on", async () => {
    const c = await card({ musicEnabled: true, mood: "bright" });
    await click(byText(document.body, "button", "ไม่ใส่"));
    expect(c.audio()).toMatchObject({ musicEnabled: false, mood: "bright" });
    expect(byText(document.body, "button", "สดใส").getAttribute("aria-pressed")).toBe("false");
    expect(
      document.body.querySelector<HTMLInputElement>("[aria-label='ระดับเสียงเพลงตอนมีเสียงพูด']")!
        .disabled,
    ).toBe(true);
    await click(byText(document.body, "button", "จริงจัง"));
    expect(c.audio()).toMatchObject({ musicEnabled: true, mood: "serious" });
  });

  it("picks the scene-change sound from the library and goes back to the default", async () => {
    const c = await card({});
    expect(document.body.textContent).toContain("วูบ (whoosh) (ค่าเริ่มต้น)");
    await click(byText(document.body, "button", "เปลี่ยนเสียง"));
    expect(document.body.textContent).toContain("ทุกคลิปของช่อง · ตอนนี้: วูบ (whoosh)");
    const ding = [...document.body.querySelectorAll(".pk-row")].find((r) =>
      r.textContent?.includes("ติ๊ง แจ้งเตือน (ding)"),
    )!;
    await click(byText(ding as HTMLElement, "button", "เลือก"));
    expect(document.body.textContent).toContain("เสียงใหม่: ติ๊ง แจ้งเตือน (ding)");
    await click(byText(document.body, "button", "ใช้เสียงนี้"));
    expect(c.audio().cutSound).toEqual({ kind: "builtin", sound: "ding" });
    expect(document.body.textContent).not.toContain("(ค่าเริ่มต้น)");
    await click(byText(document.body, "button", "ใช้เสียงเริ่มต้น (วูบ (whoosh))"));
    expect(c.changes.at(-1)).toEqual({ cutSound: undefined, whooshFile: undefined });
  });

  it("keeps a song picked outside the app by its name, for this session only", async () => {
    const errors: string[] = [];
    const songs = [{ name: "notes.txt" }, { name: "เพลงเปิด.mp3", durationSec: 95 }];
    const c = await card(
      {},
      { inShell: () => false, pickBrowserSong: async () => songs.shift() ?? null },
      errors,
    );
    await click(byText(document.body, "button", "เพิ่มเพลงของคุณเอง"));
    expect(errors).toEqual(["รองรับเฉพาะไฟล์เสียง .mp3 .wav .m4a .aac .ogg .flac"]);
    await click(byText(document.body, "button", "เพิ่มเพลงของคุณเอง"));
    const [track] = c.audio().customTracks;
    expect(track).toMatchObject({ file: "เพลงเปิด.mp3", durationSec: 95 });
    expect(track).not.toHaveProperty("path");
    expect(document.body.textContent).toContain("1:35 · เลือกในเบราว์เซอร์ ใช้ได้เฉพาะรอบนี้");
  });
});
