// A voice-over picture's zoom: the slider sits on the ladder rung nearest the zoom and saves the
// rung it lands on, a small source warns when enlarged past its pixels, the arrow keys move the
// focus within the picture, and reset clears every zoom field.
import { afterEach, describe, expect, it } from "vitest";
import { act } from "react";
import type { PictureZoom as Zoom } from "../../lib/board/pictureZoom";
import { byText, click, draw, type Drawn, press } from "../../ui/testing";
import { PictureZoom } from "./PictureZoom";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.body.innerHTML = "";
});

const frame = { width: 1080, height: 1920 };

async function drawZoom(visual: Zoom & { clipId: string }, source = { width: 2160, height: 3840 }) {
  const changes: (Zoom & { clipId: string })[] = [];
  drawn = await draw(
    <PictureZoom visual={visual} frame={frame} source={source} onChange={(v) => changes.push(v)} />,
  );
  return { root: drawn.container, changes };
}

describe("picture zoom", () => {
  it("puts 1.6 on the 1.5 rung and one step right saves 1.75", async () => {
    const { root, changes } = await drawZoom({ clipId: "f1", zoom: 1.6 });
    const slider = root.querySelector<HTMLInputElement>('input[type="range"]')!;
    expect(slider.value).toBe("3");
    expect(root.textContent).toContain("ขนาด 1.6×");
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(slider, "4");
      slider.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(changes.at(-1)).toEqual({ clipId: "f1", zoom: 1.75 });
  });

  it.each([
    ["a moving picture without its own zoom uses 1.12", { clipId: "f1" }, "1.12×"],
    ["a still one uses 1", { clipId: "f1", still: true }, "1×"],
  ])("%s", async (_, visual, label) => {
    const { root } = await drawZoom(visual);
    expect(root.querySelector("strong")?.textContent).toBe(label);
  });

  it("warns when the zoom enlarges a small source past its own pixels", async () => {
    const small = await drawZoom({ clipId: "f1", zoom: 2 }, { width: 1280, height: 720 });
    expect(small.root.textContent).toContain("ซูมมาก ภาพจะเริ่มไม่คม (ต้นฉบับ 720p)");
    await drawn?.unmount();
    const big = await drawZoom({ clipId: "f1", zoom: 2 });
    expect(big.root.textContent).not.toContain("ภาพจะเริ่มไม่คม");
  });

  it("moves the focus by 0.05 a key within the picture, and reset clears the zoom", async () => {
    const { root, changes } = await drawZoom({
      clipId: "f1",
      zoom: 2,
      focus: { x: 0.98, y: 0.5 },
      motion: "zoom-out",
    });
    const pad = root.querySelector<HTMLElement>('[role="slider"]')!;
    await press(pad, "ArrowRight");
    await press(pad, "ArrowUp");
    expect(changes.map((c) => c.focus)).toEqual([
      { x: 1, y: 0.5 },
      { x: 0.98, y: 0.45 },
    ]);
    await click(byText(root, "button", "รีเซ็ต"));
    expect(changes.at(-1)).toEqual({ clipId: "f1" });
  });
});
