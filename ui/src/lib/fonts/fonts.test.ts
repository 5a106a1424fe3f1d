import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installInternals } from "../../bridge/internals";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import { fontStore, loadFont, onFontFailure, type FontFailure } from "./loader";

const sha = "a".repeat(64);
const index = {
  schema: 1,
  families: [
    {
      family: "Kanit",
      category: "readable",
      thai: true,
      license: { id: "OFL-1.1", file: "kanit/OFL.txt" },
      weights: [
        { weight: 900, style: "normal", file: "kanit/Kanit-Black.ttf", bytes: 100, sha256: sha },
      ],
    },
  ],
};

describe("loading faces", () => {
  const loaded: string[] = [];
  beforeEach(() => {
    fontStore.reset();
    loaded.length = 0;
    Object.defineProperty(document, "fonts", {
      configurable: true,
      value: {
        load: async (font: string) => (loaded.push(font), [{}]),
        add() {},
        check: () => true,
      },
    });
  });
  afterEach(() => uninstallShell());

  it("falls back to Kanit 800 when the library's Kanit 900 cannot be downloaded, announcing once", async () => {
    installInternals(
      new FakeShell({
        answer: (call) => {
          if (call.cmd === "font_lib_index") return JSON.stringify(index);
          if (call.cmd === "font_lib_installed") return [];
          if (call.cmd === "font_lib_download")
            throw { code: "network", message: "ดาวน์โหลดไม่สำเร็จ" };
          return null;
        },
      }),
    );
    const failures: FontFailure[] = [];
    onFontFailure((f) => failures.push(f));
    await loadFont("Kanit", 900);
    expect(failures).toEqual([{ family: "Kanit", weight: 900, message: "ดาวน์โหลดไม่สำเร็จ" }]);
    expect(loaded).toEqual(['800 32px "Kanit"']);
    expect(fontStore.state.failed.get("kanit/Kanit-Black.ttf")).toBe("ดาวน์โหลดไม่สำเร็จ");
  });

  it("takes the failure path for a family the page does not ship, and loads Prompt instead", async () => {
    const failures: FontFailure[] = [];
    onFontFailure((f) => failures.push(f));
    await loadFont("Srisakdi", 700);
    expect(failures).toEqual([
      { family: "Srisakdi", weight: 700, message: "ไม่มีฟอนต์ Srisakdi น้ำหนัก 700 ในคลัง" },
    ]);
    expect(loaded).toEqual(['700 32px "Prompt"']);
  });
});
