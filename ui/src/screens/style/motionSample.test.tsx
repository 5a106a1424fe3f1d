// The caption motion sample stands still on its late frame when the creator prefers reduced
// motion: a word-by-word reveal then shows the words spoken by 2.3 s and hides the rest.
import { afterEach, describe, expect, it, vi } from "vitest";
import { draw, type Drawn } from "../../ui/testing";
import { MotionSample } from "./MotionSample";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  vi.unstubAllGlobals();
});

describe("motion sample", () => {
  it("with reduced motion a reveal shows only the words spoken by the still frame", async () => {
    vi.stubGlobal("matchMedia", (q: string) => ({ matches: q.includes("reduce") }));
    const words = ["หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด"];
    drawn = await draw(
      <MotionSample words={words} motion="reveal" karaoke={false} accent="#f00" highlight="#ff0" />,
    );
    const hidden = [...drawn.container.querySelectorAll<HTMLElement>("[data-word]")].map(
      (w) => w.style.visibility === "hidden",
    );
    expect(hidden).toEqual([false, false, false, false, false, false, true, true]);
  });
});
