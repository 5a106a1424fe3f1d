import { describe, expect, it } from "vitest";
import type { FinishPlan } from "../../lib/finish";
import type { InlinePreview } from "../../lib/popups";
import type { Channel } from "../../lib/project/types";
import { calloutsById, popupImages, popupPaint } from "./previewOverlays";

const preview = (url: string, start: number): InlinePreview => ({
  kind: "x",
  url,
  start,
  duration: 1,
  x: 0,
  y: 0,
  width: 10,
  height: 10,
});

describe("the finish preview's pictures", () => {
  it("gives each callout to its own freeze, skipping freezes with nothing to draw", () => {
    const freeze = (id: string, extra: object) => ({
      freeze: { id, sceneId: "s1", offsetSec: 0, durationSec: 1, ...extra },
      at: 1,
      duration: 1,
    });
    const freezes = [
      freeze("f1", { text: "ห๊ะ?!" }),
      freeze("f2", {}),
      freeze("f3", { arrow: { x: 0.5, y: 0.34 } }),
    ] as FinishPlan["freezes"];
    expect(calloutsById(freezes, [preview("a", 1), preview("b", 1)])).toEqual({
      f1: "a",
      f3: "b",
    });
  });

  it("scales each pop-up around its own place, else the clip's", () => {
    const paint = popupPaint(
      { style: { subtitle: { position: "bottom" } } } as unknown as Channel,
      { hook: { accent: "#F00" } } as FinishPlan,
      "auto",
    );
    expect(paint.accent).toBe("#F00");
    const images = popupImages(
      [preview("p1", 2), preview("p2", 5)],
      [{ t: 2, place: "top" }, { t: 5 }],
      paint,
    );
    expect(images.map((i) => [i.url, i.cx, i.cy])).toEqual([
      ["p1", 0.5, 0.22],
      ["p2", 0.5, 0.4],
    ]);
  });
});
