// @vitest-environment node
// The request the animation dialog's choices make: a choice that says nothing is left out, a saved
// style goes as a reference and never as a recipe, free mode without a theme drops the theme, and
// pictures go only to a source that sees them.
import { describe, expect, it } from "vitest";
import type { AnimationDialogProps } from "./animationDialogProps";
import {
  dialogRequest,
  MAX_GUIDANCE,
  styleNameOf,
  type DialogChoices,
} from "./animationDialogRules";

const scene: AnimationDialogProps = {
  open: true,
  onClose: () => undefined,
  jobKey: "c1:s2",
  label: "ฉาก 2",
  context: { channel: null, project: null },
  line: "ราคา 100 บาท",
  durationSec: 4,
  ratio: "9:16",
  projectId: "p1",
  onUse: () => undefined,
};
const none: DialogChoices = {
  guidance: "",
  pictures: [],
  canSee: true,
  free: false,
  noTheme: false,
  themeId: "",
  pattern: "",
};
const saved = [{ id: "st1", name: "มินิมอล", source: "<div></div>", createdAt: 1 }];

describe("the animation dialog's request", () => {
  it.each([
    ["nothing chosen", {}, {}],
    [
      "words trimmed and capped",
      { guidance: `  ${"ก".repeat(700)} ` },
      { guidance: "ก".repeat(MAX_GUIDANCE) },
    ],
    ["pictures for a source that sees", { pictures: ["/p/a.png"] }, { images: ["/p/a.png"] }],
    ["pictures for one that does not", { pictures: ["/p/a.png"], canSee: false }, {}],
    ["a theme", { themeId: "neon" }, { themeId: "neon" }],
    ["free with the theme", { free: true, themeId: "neon" }, { free: true, themeId: "neon" }],
    [
      "free without a theme",
      { free: true, noTheme: true, themeId: "neon" },
      { free: true, noTheme: true },
    ],
    ["a recipe", { pattern: "counter" }, { recipe: "counter" }],
    [
      "a saved style",
      { pattern: "saved:st1" },
      { styleRef: { name: "มินิมอล", source: "<div></div>" } },
    ],
  ])("%s", (_name, choices, extra) => {
    expect(dialogRequest(scene, "/p", { ...none, ...choices }, saved)).toEqual({
      context: scene.context,
      line: scene.line,
      durationSec: 4,
      ratio: "9:16",
      projectDir: "/p",
      ...extra,
    });
  });

  it("names a saved style from the typed words, else the date, at most 40 characters", () => {
    expect(styleNameOf("  สไตล์ร้าน  ", "29 ธ.ค. 2569")).toBe("สไตล์ร้าน");
    expect(styleNameOf("", "29 ธ.ค. 2569")).toContain("29 ธ.ค. 2569");
    expect(Array.from(styleNameOf("ก".repeat(50), "")).length).toBe(40);
  });
});
