// A preview's hook is drawn smaller than the render's, yet its lines break where the render's do:
// a line a hair too wide for the render's frame fits the preview's own rounded sizes, so the
// preview lays the hook out in the render's frame and draws it scaled.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderBrandOverlays } from "./overlays";
import type { HookPlan } from "./plan";

type Fill = { text: string; y: number };
const drawn = new WeakMap<HTMLCanvasElement, Fill[]>();

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (
    this: HTMLCanvasElement,
  ) {
    const fills: Fill[] = [];
    drawn.set(this, fills);
    let font = "700 10px x";
    // Every character is half its font size wide, a hair more.
    const px = () => Number(/(\d+(?:\.\d+)?)px/.exec(font)?.[1] ?? 10);
    return new Proxy(
      {},
      {
        get(_t, key) {
          if (key === "measureText")
            return (text: string) => ({ width: [...text].length * px() * 0.507 });
          if (key === "fillText")
            return (text: string, _x: number, y: number) => fills.push({ text, y });
          if (key === "clearRect") return () => (fills.length = 0);
          if (key === "font") return font;
          return () => undefined;
        },
        set(_t, key, value) {
          if (key === "font") font = value as string;
          return true;
        },
      },
    ) as never;
  });
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:image/png;base64,AA==");
});

afterEach(() => vi.restoreAllMocks());

const hook: HookPlan = {
  text: "a b c d e f g h i j k l",
  accentWord: "",
  durationSec: 2,
  effect: "zoom",
  dim: false,
  font: "Kanit",
  accent: "#FFCC00",
};

/** The hook's lines as its last frame draws them, one character at a time. */
async function hookLines(frame: { width: number; height: number }, layoutFrame?: typeof frame) {
  let canvas: HTMLCanvasElement | undefined;
  const create = document.createElement.bind(document);
  vi.spyOn(document, "createElement").mockImplementation((tag: string) => {
    const el = create(tag);
    if (tag === "canvas" && !canvas) canvas = el as HTMLCanvasElement;
    return el;
  });
  await renderBrandOverlays({
    clipId: "c1",
    frame,
    ...(layoutFrame ? { layoutFrame } : {}),
    totalSec: 10,
    hook,
    initials: "ท",
    avatarColor: ["#111111", "#222222"],
    intro: null,
    outro: null,
    brandColor: "#2563EB",
    cardFont: "Kanit",
    inline: true,
  });
  vi.mocked(document.createElement).mockRestore();
  const lines = new Map<number, string>();
  for (const f of drawn.get(canvas!)!) lines.set(f.y, (lines.get(f.y) ?? "") + f.text);
  return [...lines.values()];
}

describe("the preview's hook", () => {
  it("breaks its lines where the render's frame does, not where its own would", async () => {
    const render = await hookLines({ width: 720, height: 1280 });
    const own = await hookLines({ width: 540, height: 960 });
    const preview = await hookLines({ width: 540, height: 960 }, { width: 720, height: 1280 });
    expect(render).toEqual(["a b c d e f g h", "i j k l"]);
    expect(own).not.toEqual(render);
    expect(preview).toEqual(render);
  });
});
