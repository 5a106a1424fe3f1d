import { afterEach, describe, expect, it, vi } from "vitest";
import { pageError } from "../../bridge/errors";
import { getVisualSource } from "../visuals/sources";
import { writePref } from "../analytics/prefs";
import { ANIMATION_AUTO_PREF, registerAnimationSource, setAnimationAuto } from "./source";

const make = vi.fn();
vi.mock("./generate", async (original) => ({
  ...(await original<typeof import("./generate")>()),
  makeAnimation: (...args: unknown[]) => make(...args),
}));

const ctx = (extra: Record<string, unknown> = {}) => ({
  projectDir: "/p",
  neededSec: 3,
  ratio: "9:16" as const,
  output: { width: 1080, height: 1920 },
  orientation: "portrait" as const,
  ai: { channel: null, project: null },
  ...extra,
});

afterEach(() => {
  localStorage.clear();
  make.mockReset();
});

describe("the automatic animation source", () => {
  it("is there only while the creator's preference is on", () => {
    registerAnimationSource();
    const source = getVisualSource("animation")!;
    expect(source).toMatchObject({ label: "แอนิเมชัน (AI)", kinds: ["video"] });
    expect(source.available?.()).toBe(false);
    setAnimationAuto(true);
    expect(source.available?.()).toBe(true);
    setAnimationAuto(false);
    expect(source.available?.()).toBe(false);
    writePref(ANIMATION_AUTO_PREF, "1");
    expect(source.available?.()).toBe(true);
    expect(localStorage.getItem("zorvik.pref.animation.auto")).toBe("1");
  });

  it("needs an AI context, a folder and a line; a machine without a browser gives no pick", async () => {
    registerAnimationSource();
    const auto = getVisualSource("animation")!.auto!;
    const scene = { id: "s1", text: "ยอดขายโต 35%" };
    expect(await auto({ ...scene, text: "  " }, ctx())).toBeUndefined();
    expect(await auto(scene, ctx({ ai: undefined }))).toBeUndefined();
    expect(await auto(scene, ctx({ projectDir: undefined }))).toBeUndefined();
    expect(make).not.toHaveBeenCalled();

    make.mockRejectedValueOnce(pageError("no_browser", "ไม่พบเบราว์เซอร์"));
    expect(await auto(scene, ctx())).toBeUndefined();
    expect(make).toHaveBeenCalledWith(
      expect.objectContaining({ line: "ยอดขายโต 35%", durationSec: 3, projectDir: "/p" }),
      { fallbackOnError: true },
    );
    make.mockRejectedValueOnce(pageError("render_failed", "พัง"));
    await expect(auto(scene, ctx())).rejects.toMatchObject({ code: "render_failed" });
  });
});
