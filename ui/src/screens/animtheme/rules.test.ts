// @vitest-environment node
import { describe, expect, it } from "vitest";
import { loadAnimationAssets } from "../../lib/animation/assets";
import { resolveAnimationTheme } from "../../lib/animation/theme";
import { checkAnimationSource } from "../../lib/animation/check";
import { styleFromFile, styleToFile, type SavedStyle } from "../../lib/animation/styles";
import type { ChannelStyle } from "../../lib/project/types";
import {
  addKitMember,
  addMascot,
  applyPreset,
  castView,
  changeTheme,
  editMascot,
  isKitOnly,
  nameFromFile,
  nextMascotId,
  ownPose,
  removeMascot,
  setPose,
  storedCast,
  styleFileName,
  themeAccents,
  toggleUse,
  withImported,
} from "./rules";

const SOURCE = "<div class='zv-safe'></div><style>@keyframes a{}</style>";

const kitAsset = {
  id: "asset-0001-abcdefgh",
  name: "น้องแบรนด์",
  kind: "mascot",
  path: "/k/kit.png",
};

/** What the animation toolkit reads back after the screen wrote `cast`. */
const reread = (style: Partial<ChannelStyle>, cast: ReturnType<typeof addMascot>) =>
  castView({ ...style, animationCast: JSON.parse(JSON.stringify(storedCast(cast))) });

describe("the animation theme", () => {
  it("merges a change into the normalised theme, whatever was stored", () => {
    const theme = changeTheme(
      { preset: "nope", header: { series: 5 } },
      { header: { pill: "EP 2" } },
    );
    expect(theme).toEqual({
      ...resolveAnimationTheme({}),
      header: { enabled: false, series: "", pill: "EP 2", progress: true },
    });
    expect(resolveAnimationTheme(theme)).toEqual(theme);
  });

  it("takes a preset's look, header and characters and keeps the accents and fonts", () => {
    const stored = {
      preset: "classic",
      accents: ["#112233"],
      headingFont: "Prompt",
      card: "glass",
    };
    const theme = applyPreset(stored, "meeting-room");
    expect(theme).toMatchObject({
      preset: "meeting-room",
      tone: "light",
      background: "scene",
      card: "rounded",
      scene: "meeting-room",
      header: { enabled: true, series: "TECH WORK 101", pill: "EP 1", progress: true },
      characters: true,
      accents: ["#112233"],
      headingFont: "Prompt",
    });
    expect(resolveAnimationTheme(theme)).toEqual(theme);
  });

  it("shows the accents a scene gets: the theme's own first, then the channel's, the kit's, defaults", () => {
    const style = {
      theme: "clean",
      brand: { color: "#E11D48" },
      animationTheme: { preset: "info-blue", accents: ["#123456"] },
      brandKit: { confirmedAt: 1, colors: [{ hex: "#00AA88", role: "primary" }] },
    } as unknown as ChannelStyle;
    const accents = themeAccents(style, "ช่อง");
    expect(accents).toHaveLength(4);
    expect(accents[0]).toBe("#123456");
    expect(accents.every((c) => /^#[0-9A-F]{6}$/.test(c))).toBe(true);
  });
});

describe("the characters in use", () => {
  const withMascot = castView({
    animationCast: { mascots: [{ id: "m1", name: "ก้อน", poses: { normal: { path: "/a.png" } } }] },
  });
  const plain = castView({});

  it.each([
    ["mascots and no choice: the mascot chip turns it off", withMascot, "mascot", []],
    ["mascots and no choice: adding the drawn characters", withMascot, "kit", ["mascot", "kit"]],
    ["no mascots: kit and creator, the creator off", plain, "creator", ["kit"]],
    [
      "no mascots: adding the mascot keeps the fixed order",
      plain,
      "mascot",
      ["mascot", "creator", "kit"],
    ],
    ["none empties the list", plain, "none", []],
  ] as const)("%s", (_, view, chip, expected) => {
    expect(toggleUse(view, chip)).toEqual(expected);
  });

  it("after no characters, the mascot chip gives the mascot only", () => {
    const none = { ...plain.cast, use: toggleUse(plain, "none") };
    const view = reread({}, none);
    expect(view.use).toEqual([]);
    expect(toggleUse(view, "mascot")).toEqual(["mascot"]);
  });
});

describe("mascots", () => {
  it("numbers a new mascot past the ids in use and names it after its file", () => {
    const view = castView({
      animationCast: {
        mascots: [{ id: "m2", name: "สอง", poses: { normal: { path: "/b.png" } } }],
      },
    });
    expect(nextMascotId(view)).toBe("m3");
    expect(nextMascotId(castView({}))).toBe("m1");
    const cast = addMascot(view, "/pics/น้องก้อน ท่าปกติ.final.png", { path: "/c.png", opaque: true });
    const back = reread({}, cast);
    expect(back.mascots.map((m) => [m.id, m.name])).toEqual([
      ["m2", "สอง"],
      ["m3", "น้องก้อน ท่าปกติ.final"],
    ]);
    // The mark of a picture with a background survives the store.
    expect(back.mascots[1]!.poses.normal).toEqual({ path: "/c.png", opaque: true });
    expect(nameFromFile("C:\\x\\" + "ก".repeat(40) + ".webp")).toBe("ก".repeat(30));
  });

  it("copies a brand-kit mascot into the cast on its first edit, its kit picture kept until replaced", async () => {
    const style = { brandKit: { assets: [kitAsset] } };
    const view = castView(style);
    const kitId = view.mascots[0]!.id;
    expect(isKitOnly(view, kitId)).toBe(true);

    const renamed = reread(
      style,
      editMascot(view, kitId, (m) => ({ ...m, name: "ก้อนใหม่" })),
    );
    expect(renamed.cast.mascots).toEqual([
      { id: kitId, name: "ก้อนใหม่", fromKit: kitAsset.id, poses: {} },
    ]);
    expect(renamed.mascots).toEqual([
      {
        id: kitId,
        name: "ก้อนใหม่",
        fromKit: kitAsset.id,
        poses: { normal: { path: "/k/kit.png" } },
      },
    ]);
    expect(isKitOnly(renamed, kitId)).toBe(false);
    expect(ownPose(renamed, kitId, "normal")).toBeUndefined();
    // The scene pages still get the kit's picture for the copied mascot.
    const assets = await loadAnimationAssets(
      { animationCast: storedCast(renamed.cast), brandKit: style.brandKit },
      { read: async (path) => `data:image/png;base64,${path.length}`, shrink: async (u) => u },
    );
    expect(Object.keys(assets.map)).toEqual([`mascot:${kitId}:normal`]);

    const waved = reread(style, setPose(renamed, kitId, "wave", { path: "/w.png" }));
    expect(Object.keys(waved.mascots[0]!.poses)).toEqual(["normal", "wave"]);
    // Removing the copy brings the kit's own mascot back.
    const removed = reread(style, removeMascot(waved, kitId));
    expect(removed.mascots.map((m) => [m.id, isKitOnly(removed, m.id)])).toEqual([[kitId, true]]);
  });
});

describe("drawn characters", () => {
  it("adds c<n> past the ids in use, the next look in turn and no role", () => {
    const view = castView({ animationCast: { kit: [{ id: "c2", look: 5, role: "PM" }] } });
    const cast = addKitMember(view.cast);
    expect(cast.kit.at(-1)).toEqual({ id: "c3", look: 1, role: "" });
    const nine = Array.from({ length: 9 }, (_, i) => ({ id: `x${i}`, look: 0, role: "" }));
    expect(addKitMember({ ...view.cast, kit: nine }).kit.at(-1)).toMatchObject({ look: 1 });
  });
});

describe("saved style files", () => {
  const style = (n: number): SavedStyle => ({
    id: `st-${n}`,
    name: `สไตล์ ${n}`,
    source: SOURCE,
    createdAt: n,
  });

  it("names the file after the style, each run of forbidden characters a hyphen", () => {
    expect(styleFileName("a/b:c")).toBe("a-b-c.zorvik-style.json");
    expect(styleFileName('การ์ด "ฟ้า" <*?>|\\ 2')).toBe("การ์ด -ฟ้า- - 2.zorvik-style.json");
  });

  it("puts an imported style first and drops the oldest past twelve", () => {
    expect(checkAnimationSource(SOURCE).ok).toBe(true);
    const twelve = Array.from({ length: 12 }, (_, i) => style(i + 1));
    const text = styleToFile({ ...style(99), name: "จากไฟล์" });
    const imported = styleFromFile(text, "st-new", 5);
    const list = withImported(twelve, imported);
    expect(list).toHaveLength(12);
    expect(list[0]).toMatchObject({ id: "st-new", name: "จากไฟล์" });
    expect(list.at(-1)!.id).toBe("st-11");
  });
});
