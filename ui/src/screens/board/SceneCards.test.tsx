import { afterEach, describe, expect, it } from "vitest";
import type { Clip } from "../../lib/project/types";
import { byText, click, draw } from "../../ui/testing";
import { newCardId, SceneCards } from "./SceneCards";

afterEach(() => {
  document.body.innerHTML = "";
});

describe("scene cards", () => {
  it("names its cards card-<base-36 ms>-<4 base-36>", () => {
    expect(newCardId(1_700_000_000_000, () => 0.5)).toBe(
      `card-${(1_700_000_000_000).toString(36)}-iiii`,
    );
    expect(newCardId()).toMatch(/^card-[0-9a-z]+-[0-9a-z]{4}$/);
  });

  it("lists the scene's cards, marks an unreadable one, adds a title card of the line and removes", async () => {
    let clip = {
      id: "c",
      cards: [
        {
          id: "card-1",
          sceneId: "s1",
          offsetSec: 0,
          spec: { template: "title", title: "ร้าน", durationSec: 2.5, tone: "auto" },
          fallback: true,
        },
        { id: "card-2", sceneId: "s1", offsetSec: 0, spec: { template: "nope" } },
        {
          id: "card-3",
          sceneId: "s2",
          offsetSec: 0,
          spec: { template: "title", title: "x", durationSec: 2, tone: "auto" },
        },
      ],
    } as unknown as Clip;
    const onClip = (change: (c: Clip) => Clip) => {
      clip = change(clip);
    };
    const drawn = await draw(
      <SceneCards clip={clip} sceneId="s1" line="ขายดีที่สุดในย่าน" sceneSec={4} onClip={onClip} />,
    );
    const text = drawn.container.textContent ?? "";
    expect(text).toContain("หัวเรื่อง / Hook 2.5 วิ · แบบสำรอง");
    expect(text).toContain("การ์ดเสีย");
    expect(drawn.container.querySelectorAll(".sb-slot-row")).toHaveLength(2);

    await click(byText(drawn.container, "button", "เพิ่มเอง"));
    const added = (
      clip.cards as { sceneId: string; spec: { template: string; title: string } }[]
    ).at(-1)!;
    expect(added).toMatchObject({
      sceneId: "s1",
      offsetSec: 0,
      spec: { template: "title", title: "ขายดีที่สุดในย่าน" },
    });

    await click(drawn.container.querySelectorAll(".sb-slot-row button")[1]!);
    expect((clip.cards as { id: string }[]).map((c) => c.id)).not.toContain("card-2");
    expect(clip.cards as unknown[]).toHaveLength(3);
  });
});
