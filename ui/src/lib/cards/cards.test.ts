import { afterEach, describe, expect, it } from "vitest";
import { installInternals } from "../../bridge/internals";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import { defaultStyle } from "../project/defaults";
import { cardPalette, cardTheme } from "../style";
import { textLength } from "../thai";
import {
  checkCardSpec,
  encodeCard,
  estimateMeasure,
  fallbackCardSpec,
  fitText,
  frameSignature,
  layoutCard,
  normalizeCardSpec,
  placeCards,
  sampleCardSpec,
  CARD_TEMPLATES,
  type CardSpec,
  type CardTransport,
  type LayoutTheme,
} from ".";
import type { AnyCanvas } from "../captions";

const THEME = cardTheme(defaultStyle(), { channelName: "ช่องทดสอบ" });
const layoutTheme = (spec: CardSpec): LayoutTheme => ({
  heading: THEME.heading,
  body: THEME.body,
  palette: cardPalette(THEME, spec.tone),
  channelName: THEME.channelName,
  hasLogo: false,
});
const PORTRAIT = { width: 1080, height: 1920 };

describe("card descriptions", () => {
  it.each([
    [
      {
        template: "bar-chart",
        title: "t",
        bars: [
          { label: "a", value: 0 },
          { label: "b", value: 0 },
        ],
      },
      ["$.bars: at least one value must be > 0"],
    ],
    [{ template: "title" }, ["$.title: missing"]],
    [{ template: "title", title: "   " }, ["$.title: expected a non-empty string"]],
    [
      { template: "title", title: "x".repeat(61) },
      ["$.title: at most 60 characters (got 61) — shorten it"],
    ],
    [
      { template: "stat", value: "9", label: "x", decimals: 1.5 },
      ["$.value: expected number", "$.decimals: expected an integer"],
    ],
    [{ template: "bullets", items: ["a"] }, ["$.items: expected 2–5 items (got 1)"]],
    [
      { template: "compare", left: "x", right: { title: "r", points: [] } },
      ["$.left: expected object { title, points }", "$.right.points: expected 1–3 items (got 0)"],
    ],
    [
      { template: "bar-chart", title: "t", bars: [{ label: "a", value: 1 }, 3], highlight: 1 },
      ["$.bars[1]: expected object { label, value }"],
    ],
    [
      {
        template: "bar-chart",
        title: "t",
        bars: [
          { label: "a", value: 1 },
          { label: "b", value: 2 },
        ],
        highlight: 2,
      },
      ["$.highlight: must be a bar index (0–1)"],
    ],
    [
      { template: "cta", headline: "h", action: "a", showLogo: "yes" },
      ["$.showLogo: expected boolean"],
    ],
    [
      { template: "video" },
      [
        "$.template: expected one of title, stat, bullets, quote, compare, steps, bar-chart, cta, lower-third",
      ],
    ],
    [[], ["$: expected object"]],
  ])("refuses %j", (value, errors) => {
    expect(checkCardSpec(value)).toEqual({ ok: false, errors });
  });

  it("cleans blanks, fills defaults and refuses a template that is not allowed", () => {
    expect(checkCardSpec({ template: "title", title: "  สวัสดี \t ครับ " })).toEqual({
      ok: true,
      spec: { template: "title", title: "สวัสดี ครับ", durationSec: 3, tone: "auto" },
    });
    expect(checkCardSpec({ template: "stat", value: 5, label: "x" }, "$", ["title"])).toEqual({
      ok: false,
      errors: ["$.template: must be one of title"],
    });
  });

  it("counts visible characters: marks above and below letters are free", () => {
    const title = "ที่นี่".repeat(12); // 36 code points, 24 visible
    expect(checkCardSpec({ template: "lower-third", name: title }).ok).toBe(true);
  });

  it("cuts a 70-character Thai fallback title to at most 59 and an ellipsis", () => {
    const line = "ก".repeat(70);
    const spec = fallbackCardSpec(line, 20);
    expect(spec).toMatchObject({ template: "title", durationSec: 15 });
    const title = (spec as { title: string }).title;
    expect(title.endsWith("…")).toBe(true);
    expect(textLength(title.slice(0, -1))).toBeLessThanOrEqual(59);
    expect(fallbackCardSpec("เ".repeat(3) + "ก".repeat(70), 3).template).toBe("title");
  });

  it("repairs a stored spec and drops one that cannot be repaired", () => {
    const fixed = normalizeCardSpec({
      template: "bar-chart",
      title: "t",
      durationSec: 40,
      bars: [{ label: "a", value: 5 }, { label: "", value: 2 }, { label: "c", value: -3 }, "x"],
      highlight: 5,
    });
    expect(fixed).toEqual({
      template: "bar-chart",
      title: "t",
      durationSec: 15,
      tone: "auto",
      bars: [
        { label: "a", value: 5 },
        { label: "c", value: 0 },
      ],
    });
    expect(normalizeCardSpec({ template: "title" })).toBeUndefined();
  });

  it("every template's sample passes its own check", () => {
    for (const template of CARD_TEMPLATES)
      expect(checkCardSpec(sampleCardSpec(template)).ok).toBe(true);
  });

  it("places cards in their scenes, cut at the scene end, overlays after full cards", () => {
    const spec = (template: "title" | "lower-third", durationSec: number) =>
      ({ ...sampleCardSpec(template), durationSec }) as CardSpec;
    const timed = placeCards(
      [
        { id: "a", sceneId: "s1", offsetSec: 1, spec: spec("lower-third", 4) },
        { id: "b", sceneId: "s1", offsetSec: 1, spec: spec("title", 4) },
        { id: "c", sceneId: "s2", offsetSec: 2.9, spec: spec("title", 3) },
        { id: "d", sceneId: "gone", offsetSec: 0, spec: spec("title", 3) },
      ],
      [
        { sceneId: "s1", start: 0, end: 3 },
        { sceneId: "s2", start: 3, end: 6.05 },
      ],
      6.05,
    );
    expect(timed.map((t) => [t.card.id, t.start, t.duration])).toEqual([
      ["b", 1, 2],
      ["a", 1, 2],
    ]);
  });
});

describe("card layout", () => {
  it("lays a long title out at a smaller scale, and gives up to the forced layout", () => {
    const short = layoutCard(
      sampleCardSpec("title"),
      layoutTheme(sampleCardSpec("title")),
      PORTRAIT,
      estimateMeasure,
    );
    expect([short.scale, short.forced]).toEqual([1, false]);
    const long: CardSpec = {
      template: "title",
      title: "ก".repeat(60),
      subtitle: "ข".repeat(80),
      kicker: "ค".repeat(24),
      durationSec: 3,
      tone: "auto",
    };
    const smaller = layoutCard(long, layoutTheme(long), PORTRAIT, estimateMeasure);
    expect(smaller.scale).toBeLessThan(1);
    const tiny = layoutCard(long, layoutTheme(long), { width: 200, height: 120 }, estimateMeasure);
    expect(tiny.forced).toBe(true);
  });

  it("a lower third taller than 40 % of the area falls back to the plain text", () => {
    const spec: CardSpec = {
      template: "lower-third",
      name: "ชื่อ",
      role: "ตำแหน่งยาว ".repeat(4),
      durationSec: 4,
      tone: "auto",
    };
    const plain = layoutCard(
      spec,
      layoutTheme(spec),
      { width: 1920, height: 120 },
      estimateMeasure,
    );
    expect([plain.forced, plain.transparent, plain.elements.length]).toEqual([true, true, 1]);
  });

  it("fits text at the largest size, breaking at blanks first", () => {
    const fitted = fitText(
      "หนึ่ง สอง สาม สี่",
      { maxPx: 100, minPx: 40, maxLines: 2, width: 300, fontAt: (p) => `400 ${p}px x` },
      estimateMeasure,
    );
    expect(fitted.forced).toBe(false);
    expect(fitted.lines.length).toBeLessThanOrEqual(2);
    for (const line of fitted.lines)
      expect(estimateMeasure(line, `400 ${fitted.px}px x`)).toBeLessThanOrEqual(300);
  });

  it("signs frames: the still tail after the animations repeats one signature", () => {
    const spec = sampleCardSpec("title");
    const scene = layoutCard(spec, layoutTheme(spec), PORTRAIT, estimateMeasure);
    expect(frameSignature(scene, 0.1)).not.toBe(frameSignature(scene, 0.2));
    expect(frameSignature(scene, 2.5)).toBe(frameSignature(scene, 2.9));
  });
});

function fakeCanvas(): AnyCanvas {
  const data = new Uint8ClampedArray(1080 * 1920 * 4);
  let font = "400 16px x";
  const ctx = new Proxy(
    {},
    {
      get(_target, key) {
        if (key === "measureText")
          return (text: string) => ({ width: estimateMeasure(text, font) });
        if (key === "getImageData") return () => ({ data });
        if (key === "createLinearGradient" || key === "createRadialGradient")
          return () => ({ addColorStop() {} });
        if (key === "getTransform") return () => ({ a: 1 });
        if (key === "font") return font;
        return () => undefined;
      },
      set(_target, key, value) {
        if (key === "font") font = value as string;
        return true;
      },
    },
  );
  return { width: 1080, height: 1920, getContext: () => ctx } as unknown as AnyCanvas;
}

class RecordingTransport implements CardTransport {
  calls: string[] = [];
  cached = false;
  async begin() {
    this.calls.push("begin");
    return this.cached
      ? { session: null, path: "/p/cards/x.mp4", cached: true }
      : { session: "s1", path: "", cached: false };
  }
  async push(_s: string, frames: Uint8Array) {
    this.calls.push(`push ${frames.length / (1080 * 1920 * 4)}`);
  }
  async repeat(_s: string, n: number) {
    this.calls.push(`repeat ${n}`);
  }
  async finish() {
    this.calls.push("finish");
    return "/p/cards/x.mp4";
  }
  async cancel() {
    this.calls.push("cancel");
  }
}

// Drawing and streaming 90 frames in software takes seconds on a busy machine.
describe("card encoding", { timeout: 60_000 }, () => {
  const spec = { ...sampleCardSpec("title"), durationSec: 3 } as CardSpec;

  it("sends 90 frames in pushes of at most 4 and the still tail as one repeat", async () => {
    const transport = new RecordingTransport();
    const result = await encodeCard({
      spec,
      theme: THEME,
      frame: PORTRAIT,
      projectDir: "/p",
      transport,
      canvas: fakeCanvas(),
    });
    expect(result).toMatchObject({
      frames: 90,
      path: "/p/cards/x.mp4",
      cached: false,
      alpha: false,
    });
    expect(result.relPath).toMatch(/^cards\/title-[0-9a-f]{14}\.mp4$/);
    const pushed = transport.calls
      .filter((c) => c.startsWith("push"))
      .map((c) => Number(c.split(" ")[1]));
    const repeated = transport.calls
      .filter((c) => c.startsWith("repeat"))
      .map((c) => Number(c.split(" ")[1]));
    expect(Math.max(...pushed)).toBeLessThanOrEqual(4);
    expect(pushed.reduce((a, b) => a + b, 0) + repeated.reduce((a, b) => a + b, 0)).toBe(90);
    expect(result.drawn).toBe(pushed.reduce((a, b) => a + b, 0));
    expect(transport.calls.at(-2)).toMatch(/^repeat \d+$/);
    expect(transport.calls.at(-1)).toBe("finish");
  });

  it("reuses a cached file without drawing", async () => {
    const transport = new RecordingTransport();
    transport.cached = true;
    const result = await encodeCard({
      spec,
      theme: THEME,
      frame: PORTRAIT,
      projectDir: "/p",
      transport,
      canvas: fakeCanvas(),
    });
    expect(result).toMatchObject({ cached: true, drawn: 0, path: "/p/cards/x.mp4" });
    expect(transport.calls).toEqual(["begin"]);
  });

  it("cancelling mid-way ends the session and rejects with cancelled", async () => {
    const transport = new RecordingTransport();
    let frames = 0;
    await expect(
      encodeCard({
        spec,
        theme: THEME,
        frame: PORTRAIT,
        projectDir: "/p",
        transport,
        canvas: fakeCanvas(),
        isCancelled: () => ++frames > 20,
      }),
    ).rejects.toMatchObject({ code: "cancelled" });
    expect(transport.calls.at(-1)).toBe("cancel");
  });
});

describe("card encoding through the bridge", { timeout: 60_000 }, () => {
  afterEach(() => uninstallShell());

  it("streams a card to the encoder commands inside the app", async () => {
    const shell = new FakeShell({
      answer: (call) =>
        call.cmd === "cards_encode_begin"
          ? { session: "s9", path: "", cached: false }
          : call.cmd === "cards_encode_finish"
            ? { path: "/p/cards/t.mp4", frames: 45, size: 4096 }
            : call.cmd === "cards_encode_push"
              ? 1
              : null,
    });
    installInternals(shell);
    const spec = { ...sampleCardSpec("title"), durationSec: 1.5 } as CardSpec;
    const result = await encodeCard({
      spec,
      theme: THEME,
      frame: PORTRAIT,
      projectDir: "/p",
      canvas: fakeCanvas(),
    });
    expect(result).toMatchObject({ path: "/p/cards/t.mp4", frames: 45 });
    const begin = shell.calls[0]!;
    expect(begin.args).toMatchObject({
      projectDir: "/p",
      relPath: result.relPath,
      width: 1080,
      height: 1920,
      fps: 30,
      frames: 45,
      alpha: false,
    });
    const pushes = shell.calls.filter((c) => c.cmd === "cards_encode_push");
    expect(pushes.every((c) => c.options?.headers?.["x-card-session"] === "s9")).toBe(true);
    expect(shell.calls.at(-1)!.cmd).toBe("cards_encode_finish");
  });
});
