// The font pop-up by keyboard: the list starts on the current font, keys move and choose, a
// brand font whose file is gone cannot be chosen, and Escape closes back to the trigger.
import { afterEach, describe, expect, it } from "vitest";
import type { FontFamily } from "../../lib/fonts";
import { click, draw, type Drawn, press } from "../../ui/testing";
import { FontPicker } from "./FontPicker";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
});

const family = (name: string, weights: number[]) =>
  ({ family: name, category: "readable", weights, thai: true, shipped: true }) as FontFamily;

describe("font picker", () => {
  it("moves with the keys, skips a missing brand font and keeps the nearest weight", async () => {
    const chosen: [string, number][] = [];
    drawn = await draw(
      <FontPicker
        label="ฟอนต์หัวข้อ"
        value="Kanit"
        weight={600}
        onChange={(font, weight) => chosen.push([font, weight])}
        brandFonts={[{ id: "brand:gone", name: "ฟอนต์หาย", file: "gone.ttf", missing: true }]}
        catalogue={[family("Kanit", [400, 600]), family("Twin", [400, 800])]}
      />,
    );
    const trigger = drawn.container.querySelector<HTMLButtonElement>(".st-font__trigger")!;
    await click(trigger);
    const pop = drawn.container.querySelector(".st-font__pop")!;
    const activeName = () => pop.querySelector("[aria-selected=true] .pk-row__title")?.textContent;
    expect(activeName()).toBe("Kanit");
    expect(pop.textContent).toContain("ไม่พบไฟล์ฟอนต์ ลองอัปโหลดใหม่");
    await press(pop, "ArrowUp");
    expect(activeName()).toBe("ฟอนต์หาย");
    await press(pop, "Enter");
    expect(chosen).toEqual([]);
    await press(pop, "ArrowDown");
    await press(pop, "ArrowDown");
    await press(pop, "ArrowDown");
    expect(activeName()).toBe("Twin");
    await press(pop, "Enter");
    expect(chosen).toEqual([["Twin", 800]]);
    expect(drawn.container.querySelector(".st-font__pop")).toBeNull();
    expect(document.activeElement).toBe(trigger);
    await click(trigger);
    await press(drawn.container.querySelector(".st-font__pop")!, "Escape");
    expect(drawn.container.querySelector(".st-font__pop")).toBeNull();
  });
});
