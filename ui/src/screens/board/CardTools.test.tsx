// A scene's cards made from its line: by hand (a number card when the line states a number) and by
// the AI, whose unusable answer still leaves the line's title card; and each card's still picture
// at the clip's frame.
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { fakeModel } from "../../bridge/fakeModel.test-util";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import type { Channel, Clip } from "../../lib/project/types";
import { ProjectStore } from "../../store/core";
import { memoryBackend } from "../../store/backends";
import { byText, click, draw, settle } from "../../ui/testing";
import { cardSpecFromLine, CardThumb, scenePosition } from "./CardTools";
import { SceneCards } from "./SceneCards";

// The picture's renderer and the designer load on demand; loaded here, they are there at once.
beforeAll(async () => {
  await Promise.all([import("../cards/CardPreview"), import("../../lib/aimedia/cards")]);
});

afterEach(() => {
  uninstallShell();
  document.body.innerHTML = "";
});

describe("a card made from the line", () => {
  it.each([
    [
      "ยอดขายโต 35% ในปีเดียว",
      { template: "stat", value: 35, suffix: "%", label: "ยอดขายโต ในปีเดียว" },
    ],
    ["ขายได้ ๑,๒๐๐ แก้ว ต่อวัน", { template: "stat", value: 1200, suffix: "แก้ว", label: "ขายได้ ต่อวัน" }],
    ["กาแฟ 3.5 ดาว", { template: "stat", value: 3.5, decimals: 1, suffix: "ดาว", label: "กาแฟ" }],
    ["ร้านนี้อร่อยที่สุดในย่าน", { template: "title", title: "ร้านนี้อร่อยที่สุดในย่าน" }],
    ["   ", { template: "title", title: "หัวเรื่อง / Hook" }],
  ])("%s", (line, expected) => {
    expect(cardSpecFromLine(line, 3)).toMatchObject({ ...expected, durationSec: 3 });
  });

  it("places a scene first, in the middle or last", () => {
    expect([0, 1, 2].map((i) => scenePosition(i, 3))).toEqual(["first", "middle", "last"]);
  });
});

const clip = {
  id: "c1",
  title: "กาแฟ",
  ratios: ["9:16"],
  scenes: [
    { id: "s1", kind: "Hook", text: "เปิดร้านใหม่" },
    { id: "s2", kind: "เนื้อหา", text: "ลดราคาทั้งร้าน" },
    { id: "s3", kind: "ปิด", text: "มาลองกัน" },
  ],
  board: { scenes: [{ id: "s2", beat: "POINT", keepPhraseIds: [] }] },
  cards: [],
} as unknown as Clip;

async function drawCards(line: string) {
  let current = clip;
  const drawn = await draw(
    <SceneCards
      clip={current}
      sceneId="s2"
      line={line}
      sceneSec={4}
      onClip={(change) => {
        current = change(current);
      }}
    />,
  );
  return { drawn, cards: () => current.cards as { spec: { template: string }; fallback?: true }[] };
}

describe("the AI card designer", () => {
  it("asks with the scenes around the line, and an unusable answer adds the line's title card", async () => {
    const model = fakeModel(["not a card"]);
    const { cards } = await drawCards("ลดราคาทั้งร้าน");
    await click(byText(document.body, "button", "ให้ AI ออกแบบการ์ด"));
    await settle(10);
    const asked = model.lastUserMessages()[0]!;
    expect(asked).toContain("Beat: POINT");
    expect(asked).toContain("Position in clip: middle");
    expect(asked).toContain("Before: เปิดร้านใหม่");
    expect(asked).toContain("After: มาลองกัน");
    expect(cards()).toEqual([
      expect.objectContaining({
        sceneId: "s2",
        fallback: true,
        spec: expect.objectContaining({ template: "title" }),
      }),
    ]);
    expect(document.body.textContent).toContain(
      "AI ตอบกลับแบบใช้ไม่ได้ ใส่การ์ดหัวเรื่องจากบทให้ก่อน แก้ต่อได้เลย",
    );
  });

  it("shows a failed call's message and adds nothing; without a line it is not offered", async () => {
    new FakeShell({
      answer: ({ cmd }) =>
        cmd === "llm_complete" || cmd === "llm_stream"
          ? Promise.reject({ code: "no_key", message: "ยังไม่ได้ใส่ API key" })
          : cmd === "files_dev_flags"
            ? { fixtures: false, stubLlm: false }
            : null,
    }).install();
    const { cards, drawn } = await drawCards("ลดราคาทั้งร้าน");
    await click(byText(document.body, "button", "ให้ AI ออกแบบการ์ด"));
    await settle(10);
    expect(document.querySelector('[role="alert"]')?.textContent).toContain("ยังไม่ได้ใส่ API key");
    expect(cards()).toEqual([]);
    await drawn.unmount();
    await drawCards("");
    expect(byText(document.body, "button", "ให้ AI ออกแบบการ์ด")).toHaveProperty("disabled", true);
  });
});

describe("a card's still picture", () => {
  it.each([
    ["9:16", 36],
    ["16:9", 64],
  ] as const)("is %s wide as %i pixels", async (ratio, width) => {
    const store = new ProjectStore({
      inShell: false,
      storage: null,
      backend: memoryBackend(new Map()),
    });
    await store.start();
    const channel = store.state.channels[0] as Channel;
    await draw(
      <CardThumb
        spec={{ template: "title", title: "ร้าน", durationSec: 2, tone: "auto" }}
        channel={channel}
        ratio={ratio}
      />,
    );
    await settle(10);
    const canvas = document.querySelector("canvas")!;
    expect(canvas.style.width).toBe(`${width}px`);
  });
});
