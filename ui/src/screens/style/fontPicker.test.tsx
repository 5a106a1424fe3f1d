// The font pop-up by keyboard: the list starts on the current font, keys move and choose, a
// brand font whose file is gone cannot be chosen, and Escape closes back to the trigger. A
// downloadable family not on the machine shows the library's picture of it.
import { afterEach, describe, expect, it, vi } from "vitest";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import type { FontFamily } from "../../lib/fonts";
import { fontStore } from "../../lib/fonts/loader";
import { fontPreview, forgetFontPreviews } from "../../lib/fonts/preview";
import { click, draw, type Drawn, press } from "../../ui/testing";
import { FontPicker } from "./FontPicker";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  uninstallShell();
  fontStore.reset();
  forgetFontPreviews();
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

describe("the library's pictures in the list", () => {
  const sha = (c: string) => c.repeat(64);
  const libraryFamily = (name: string, slug: string, preview: boolean) => ({
    family: name,
    category: "handwritten",
    thai: true,
    license: { id: "OFL-1.1", file: `${slug}/OFL.txt` },
    weights: [
      { weight: 400, file: `${slug}/${name}-Regular.ttf`, bytes: 50_000, sha256: sha("a") },
    ],
    ...(preview ? { preview: { file: `${slug}/preview.png`, bytes: 900, sha256: sha("b") } } : {}),
  });

  it("shows the picture of a family not on the machine, and the face of one that is", async () => {
    const shell = new FakeShell().install();
    shell.answer = (call) => {
      const args = call.args as { file?: string };
      switch (call.cmd) {
        case "font_lib_index":
          return JSON.stringify({
            schema: 1,
            families: [
              libraryFamily("Sarun", "sarun", true),
              libraryFamily("Kanok", "kanok", true),
              libraryFamily("Lamun", "lamun", true),
              libraryFamily("Malai", "malai", true),
              libraryFamily("Plain", "plain", false),
            ],
          });
        case "font_lib_installed":
          return ["kanok/Kanok-Regular.ttf"];
        case "font_lib_preview":
          if (args.file === "lamun/preview.png")
            return Promise.reject({ code: "network", message: "ดาวน์โหลดไม่สำเร็จ" });
          if (args.file === "malai/preview.png") return "https://example.com/malai.png";
          return `data:image/png;base64,${args.file}`;
        default:
          return null;
      }
    };
    await fontStore.load();
    drawn = await draw(
      <FontPicker label="ฟอนต์หัวข้อ" value="Kanit" weight={400} onChange={() => {}} />,
    );
    const open = async () => {
      await click(drawn!.container.querySelector<HTMLButtonElement>(".st-font__trigger")!);
      return drawn!.container.querySelector(".st-font__pop")!;
    };
    const rowOf = (pop: Element, name: string) =>
      [...pop.querySelectorAll("[role=option]")].find(
        (o) => o.querySelector(".pk-row__title")?.textContent === name,
      )!;
    let pop = await open();
    await vi.waitFor(() =>
      expect(rowOf(pop, "Sarun").querySelector("img")?.getAttribute("src")).toBe(
        "data:image/png;base64,sarun/preview.png",
      ),
    );
    // Installed: its own face. A failed picture, an address in place of the picture's data and a
    // family without one: the text sample.
    for (const name of ["Kanok", "Lamun", "Malai", "Plain"])
      expect(rowOf(pop, name).querySelector("img")).toBeNull();
    expect(rowOf(pop, "Lamun").textContent).toContain("ซับไตเติลภาษาไทย 123");

    // Opened again, the list asks for no picture twice.
    await press(pop, "Escape");
    pop = await open();
    await vi.waitFor(() => expect(rowOf(pop, "Sarun").querySelector("img")).not.toBeNull());
    expect(shell.calls.filter((c) => c.cmd === "font_lib_preview").map((c) => c.args)).toEqual([
      { file: "sarun/preview.png", sha256: sha("b"), bytes: 900 },
      { file: "lamun/preview.png", sha256: sha("b"), bytes: 900 },
      { file: "malai/preview.png", sha256: sha("b"), bytes: 900 },
    ]);
  });

  it("gives no picture in a plain browser, whose stand-in back end refuses it", async () => {
    await expect(
      fontPreview({ file: "sarun/preview.png", sha256: sha("b"), bytes: 900 }),
    ).resolves.toBeUndefined();
  });
});
