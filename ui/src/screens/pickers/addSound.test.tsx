// Adding a sound to a scene by hand: the dialog needs a sound, and words for the word mode, and
// keeps a set time inside the scene.
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { channelAudio } from "../../lib/finish";
import { byText, click, draw, type Drawn, typeInto } from "../../ui/testing";
import { AddSoundDialog, type AddedSound } from "./AddSoundDialog";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.body.innerHTML = "";
});

async function open(words: { text: string; offset: number; source: string; at: number }[]) {
  const added: AddedSound[] = [];
  drawn = await draw(
    <AddSoundDialog
      open
      onClose={() => {}}
      audio={channelAudio(undefined)}
      words={words}
      sceneLength={4}
      onAdd={(s) => added.push(s)}
      deps={{ inShell: () => true }}
    />,
  );
  const body = document.body;
  const place = () => byText(body, "button", "ใส่ในฉากนี้") as HTMLButtonElement;
  const pick = async (name: string) => {
    const row = [...body.querySelectorAll(".pk-row")].find((r) => r.textContent?.includes(name))!;
    await click(byText(row, "button", "เลือก"));
  };
  const mode = (label: string) =>
    click(
      [...body.querySelectorAll("label")]
        .find((l) => l.textContent?.trim() === label)!
        .querySelector("input")!,
    );
  return { added, body, place, pick, mode };
}

describe("add-sound dialog", () => {
  it("needs a sound, and spoken words for the word mode", async () => {
    const d = await open([]);
    expect(d.place().disabled).toBe(true);
    expect(d.body.textContent).toContain("ยังไม่ได้เลือกเสียง กด “เลือก” ที่เสียงด้านบน");
    await d.pick("ติ๊ง แจ้งเตือน (ding)");
    expect(d.body.textContent).toContain("เสียง: ติ๊ง แจ้งเตือน (ding)");
    expect(d.place().disabled).toBe(false);
    await d.mode("ที่คำพูด");
    expect(d.body.textContent).toContain("ยังไม่มีคำพูด (ต้องถอดเสียงก่อน)");
    expect(d.place().disabled).toBe(true);
  });

  it("places on a chosen word or at a set time kept inside the scene", async () => {
    const d = await open([
      { text: "สวัสดี", offset: 0.2, source: "v", at: 10.2 },
      { text: "ลดราคา", offset: 1.5, source: "v", at: 11.5 },
    ]);
    await d.pick("ป๊อป (pop)");
    await d.mode("ที่คำพูด");
    const select = d.body.querySelector<HTMLSelectElement>("select[aria-label='ที่คำพูด']")!;
    expect([...select.options].map((o) => o.textContent)).toEqual([
      "0.2 วิ · สวัสดี",
      "1.5 วิ · ลดราคา",
    ]);
    await act(async () => {
      select.value = "1";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await click(d.place());
    await d.mode("ตั้งเวลาเอง");
    await typeInto(d.body.querySelector<HTMLInputElement>("input[type=number]")!, "9");
    await click(d.place());
    expect(d.added.map((a) => [a.name, a.anchor, a.volume])).toEqual([
      ["ป๊อป (pop)", { type: "word", source: "v", at: 11.5, text: "ลดราคา" }, 70],
      ["ป๊อป (pop)", { type: "offset", sec: 3.95 }, 70],
    ]);
  });
});
