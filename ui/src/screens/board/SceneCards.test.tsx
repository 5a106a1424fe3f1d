import { afterEach, describe, expect, it } from "vitest";
import type { Clip } from "../../lib/project/types";
import { fakeModel } from "../../bridge/fakeModel.test-util";
import { uninstallShell } from "../../bridge/testing";
import { byText, click, draw, settle } from "../../ui/testing";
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

  it("has the AI design a card from the line and the scenes around it; an unusable answer gives the title card", async () => {
    const model = fakeModel([
      {
        template: "stat",
        value: 60,
        suffix: " บาท",
        label: "กาแฟเริ่มที่",
        durationSec: 3,
        tone: "auto",
      },
      "not json",
    ]);
    let clip = { id: "c", cards: [] } as unknown as Clip;
    const ai = {
      context: "# Channel: ร้านกาแฟ",
      beat: "POINT",
      before: "ร้านนี้คั่วเอง",
      after: "ลองแวะมาชิม",
      position: "middle" as const,
    };
    const drawn = await draw(
      <SceneCards
        clip={clip}
        sceneId="s2"
        line="กาแฟเริ่มที่ 60 บาท"
        sceneSec={3}
        onClip={(change) => (clip = change(clip))}
        ai={ai}
      />,
    );
    await click(byText(drawn.container, "button", "ให้ AI ออกแบบการ์ด"));
    await settle();
    expect((clip.cards as unknown[]).at(-1)).toMatchObject({
      sceneId: "s2",
      spec: { template: "stat", value: 60 },
    });
    expect((clip.cards as { fallback?: boolean }[]).at(-1)!.fallback).toBeUndefined();
    const asked = model.lastUserMessages()[0]!;
    expect(asked).toContain("Beat: POINT");
    expect(asked).toContain("Before: ร้านนี้คั่วเอง");
    expect(asked).toContain("After: ลองแวะมาชิม");

    await drawn.rerender(
      <SceneCards
        clip={clip}
        sceneId="s2"
        line="กาแฟเริ่มที่ 60 บาท"
        sceneSec={3}
        onClip={(change) => (clip = change(clip))}
        ai={ai}
      />,
    );
    await click(byText(drawn.container, "button", "ให้ AI ออกแบบการ์ด"));
    await settle();
    expect((clip.cards as unknown[]).at(-1)).toMatchObject({
      fallback: true,
      spec: { template: "title" },
    });
    expect(drawn.container.textContent).toContain(
      "AI ตอบกลับแบบใช้ไม่ได้ ใส่การ์ดหัวเรื่องจากบทให้ก่อน แก้ต่อได้เลย",
    );
    uninstallShell();
  });

  it("offers no AI design for a scene without words", async () => {
    const drawn = await draw(
      <SceneCards
        clip={{ id: "c", cards: [] } as unknown as Clip}
        sceneId="s1"
        line="  "
        sceneSec={2}
        onClip={() => {}}
        ai={{ context: "", beat: "HOOK", position: "first" }}
      />,
    );
    expect(byText(drawn.container, "button", "ให้ AI ออกแบบการ์ด").hasAttribute("disabled")).toBe(
      true,
    );
  });
});
