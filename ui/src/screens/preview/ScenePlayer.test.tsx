// The player's picture layers in the page: the clip's colour becomes an inline filter on the
// layer around the picture, switching colour on and off never replaces the video elements the
// range player holds, and a contained picture gets its poster as a tiny blurred backdrop.
import { afterEach, describe, expect, it } from "vitest";
import { draw } from "../../ui/testing";
import { backdropSize } from "./BlurBackdrop";
import { ScenePlayer } from "./ScenePlayer";

afterEach(() => {
  document.body.innerHTML = "";
});

const ranges = [{ url: "asset://talk.mp4", start: 0, end: 4 }];

describe("the player's picture layers", () => {
  it("filters the picture by the clip's colour and keeps its video elements", async () => {
    const drawn = await draw(
      <ScenePlayer ranges={ranges} ratio="9:16" color={{ look: "vhs", vignette: true }} />,
    );
    const videos = [...document.querySelectorAll("video[data-slot]")];
    const layer = document.querySelector<HTMLElement>(".color-layer__picture")!;
    const id = document.querySelector("[data-color-layer]")!.getAttribute("data-color-layer")!;
    expect(id).toMatch(/^clipcolor-/);
    const filter = document.getElementById(id)!;
    expect(filter.getAttribute("color-interpolation-filters")).toBe("sRGB");
    expect(filter.getElementsByTagName("feFuncR")).toHaveLength(1);
    expect(document.querySelector(".color-layer__over")).not.toBeNull();

    await drawn.rerender(<ScenePlayer ranges={ranges} ratio="9:16" color={null} />);
    expect(document.getElementById(id)).toBeNull();
    expect(document.querySelector(".color-layer__over")).toBeNull();
    expect([...document.querySelectorAll("video[data-slot]")]).toEqual(videos);
    expect(videos.every((video) => layer.contains(video))).toBe(true);
  });

  it("draws the poster behind a contained picture only", async () => {
    const drawn = await draw(
      <ScenePlayer ranges={ranges} ratio="9:16" framing="blur" poster="asset://poster.jpg" />,
    );
    const canvas = document.querySelector("canvas.scene-player__backdrop")!;
    expect([canvas.getAttribute("width"), canvas.getAttribute("height")]).toEqual(["16", "28"]);
    await drawn.rerender(
      <ScenePlayer ranges={ranges} ratio="9:16" framing="face" poster="asset://poster.jpg" />,
    );
    expect(document.querySelector("canvas.scene-player__backdrop")).toBeNull();
  });

  it.each([
    [16 / 9, { width: 28, height: 16 }],
    [1, { width: 28, height: 28 }],
    [4 / 5, { width: 22, height: 28 }],
    [1 / 40, { width: 2, height: 28 }],
  ])("sizes the backdrop of aspect %d", (aspect, size) => {
    expect(backdropSize(aspect)).toEqual(size);
  });

  it("shows the hook while it lasts, the logo in its box and the pop-up on its curve", async () => {
    const overlays = {
      frame: { width: 540, height: 960 },
      images: [
        {
          kind: "hook",
          url: "data:hook",
          start: 0,
          duration: 2,
          x: 0,
          y: 0,
          width: 540,
          height: 960,
        },
        {
          kind: "logo",
          url: "data:logo",
          start: 0,
          duration: 4,
          x: 27,
          y: 48,
          width: 108,
          height: 96,
        },
      ],
      popups: [{ url: "data:pop", start: 1, duration: 1, cx: 0.5, cy: 0.25 }],
    };
    const frame = (t: number) => (
      <ScenePlayer ranges={ranges} ratio="9:16" overlays={overlays} seek={{ n: t * 10, t }} />
    );
    const drawn = await draw(frame(0.5));
    const [pop, hook] = [...document.querySelectorAll<HTMLImageElement>(".scene-player__overlay")];
    const logo = document.querySelector<HTMLImageElement>(".scene-player__logo")!;
    expect([logo.style.left, logo.style.top, logo.style.width]).toEqual(["5%", "5%", "20%"]);
    // Seeks land 0.05 s after the asked time.
    expect([hook!.hidden, hook!.getAttribute("src"), pop!.hidden]).toEqual([
      false,
      "data:hook",
      true,
    ]);

    await drawn.rerender(frame(1.05));
    expect(pop!.hidden).toBe(false);
    expect(pop!.style.transformOrigin).toBe("50% 25%");
    // 0.1 s into the pop-up: p = 0.4 on the pop-in curve.
    expect(pop!.style.transform).toBe("scale(1.037)");
    expect(pop!.style.opacity).toBe("1");

    await drawn.rerender(frame(2.5));
    expect([hook!.hidden, pop!.hidden]).toEqual([true, true]);
  });

  it("draws a transition's veil and motion only inside its window", async () => {
    const transitions = {
      list: [
        { at: 1, kind: "flash" as const },
        { at: 3, kind: "zoom" as const },
      ],
      strength: "subtle" as const,
    };
    const at = (t: number) => (
      <ScenePlayer
        ranges={ranges}
        ratio="9:16"
        transitions={transitions}
        seek={{ n: t * 100, t }}
      />
    );
    // Seeks land 0.05 s after the asked time: 0.95 is the flash's cut, its brightest moment.
    const drawn = await draw(at(0.95));
    const veil = document.querySelector<HTMLElement>(".scene-player__veil")!;
    const stage = document.querySelector<HTMLElement>(".scene-player__stage")!;
    expect(veil.hidden).toBe(false);
    expect(veil.style.opacity).toBe("0.4");
    expect(stage.style.transform).toBe("");

    await drawn.rerender(at(2));
    expect(veil.hidden).toBe(true);

    await drawn.rerender(at(2.95));
    expect(veil.hidden).toBe(true);
    expect(stage.style.transform).toContain("scale(1.3)");

    await drawn.rerender(at(3.6));
    expect(stage.style.transform).toBe("");
  });

  it("holds the picture through a freeze with its punch, flash and callout", async () => {
    const freezes = {
      list: [{ id: "f1", at: 1, duration: 1, arrow: { x: 0.3, y: 0.6 } }],
      punch: true,
      callouts: { f1: "data:callout" },
    };
    const at = (t: number) => (
      <ScenePlayer ranges={ranges} ratio="9:16" freezes={freezes} seek={{ n: t * 100, t }} />
    );
    // Seeks land 0.05 s after the asked time.
    const drawn = await draw(at(0.95));
    const still = document.querySelector<HTMLCanvasElement>(".scene-player__still")!;
    const flash = document.querySelector<HTMLElement>(".scene-player__flash")!;
    const callout = document.querySelector<HTMLImageElement>('img[src="data:callout"]')!;
    expect([still.hidden, flash.hidden, flash.style.opacity]).toEqual([false, false, "0.35"]);
    expect([callout.hidden, callout.style.opacity]).toEqual([false, "0"]);
    expect(still.style.transformOrigin).toBe("30% 60%");

    await drawn.rerender(at(1.2));
    expect(still.style.transform).toBe("scale(1.08)");
    expect([flash.hidden, callout.style.opacity]).toEqual([true, "1"]);

    await drawn.rerender(at(2.5));
    expect([still.hidden, flash.hidden, callout.hidden]).toEqual([true, true, true]);
  });

  it("shows the speaker's bubble over a bubble slot only, popping in", async () => {
    const broll = [
      {
        id: "b1",
        start: 1,
        duration: 1,
        url: "asset://cup",
        bubble: { corner: "top-right" as const, shape: "rounded" as const },
      },
      {
        id: "b2",
        start: 2.5,
        duration: 1,
        url: "asset://cup",
        matte: true,
        bubble: { corner: "top-right" as const },
      },
    ];
    const at = (t: number) => (
      <ScenePlayer ranges={ranges} ratio="9:16" broll={broll} seek={{ n: t * 100, t }} />
    );
    const drawn = await draw(at(1.05));
    const bubble = document.querySelector<HTMLCanvasElement>(".scene-player__bubble")!;
    expect(bubble.hidden).toBe(false);
    expect(bubble.style.borderRadius).toBe("30%");
    // 0.1 s in, the bubble is still overshooting on its pop-in.
    expect(Number(/scale\(([\d.]+)\)/.exec(bubble.style.transform)?.[1])).toBeCloseTo(1.068, 2);
    await drawn.rerender(at(2.6));
    expect(bubble.hidden).toBe(true);
    await drawn.rerender(at(0.2));
    expect(bubble.hidden).toBe(true);
  });

  it("ticks the bar at every scene change and lays the zoom spans under it", async () => {
    const markers = [
      { id: "s1", label: "hook", start: 0, end: 1 },
      { id: "s2", label: "point", start: 1, end: 3 },
      { id: "s3", label: "cta", start: 3, end: 4 },
    ];
    await draw(
      <ScenePlayer
        ranges={ranges}
        ratio="9:16"
        wholeClip
        markers={markers}
        zoomSpans={[{ start: 1, end: 2, label: "ซูมกระแทก 1.50×" }]}
        seek={{ n: 1, t: 1.5 }}
      />,
    );
    const ticks = [...document.querySelectorAll<HTMLElement>(".seekbar__tick")];
    expect(ticks.map((t) => t.style.left)).toEqual(["25%", "75%"]);
    const zoom = document.querySelector<HTMLElement>(".seekbar__zoom")!;
    expect([zoom.title, zoom.style.left, zoom.style.width]).toEqual([
      "ซูมกระแทก 1.50×",
      "25%",
      "25%",
    ]);
    const bar = document.querySelector<HTMLInputElement>("input.scene-player__bar")!;
    expect(bar.getAttribute("aria-valuetext")).toBe("0:01 จาก 0:04 · ฉาก point");
    expect(document.querySelector<HTMLElement>(".seekbar__fill")!.style.width).toBe("38.75%");
  });
});
