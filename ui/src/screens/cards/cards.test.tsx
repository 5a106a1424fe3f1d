import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { sampleCardSpec, type CardSpec } from "../../lib/cards/cardRecord";
import { cardTheme } from "../../lib/style";
import type { Channel, Clip } from "../../lib/project/types";
import { byText, click, draw, settle } from "../../ui/testing";
import { CardEditor } from "./CardEditor";
import { fieldLabel, cardFields, parseBars, parseNumber, switchTemplate } from "./cardForm";
import { withCardSpec } from "./seam";

// jsdom draws nothing: the preview shows an empty canvas, as it does when a card cannot be laid out.
beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});
afterEach(() => {
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

describe("card form parsing", () => {
  it.each([
    ["ยอดขาย: 1,200", { label: "ยอดขาย", value: 1200 }],
    ["เวลา 10:30: -2.5", { label: "เวลา 10:30", value: -2.5 }],
    ["ต้นทุน： 40", { label: "ต้นทุน", value: 40 }],
    ["ไม่มีตัวเลข", { label: "ไม่มีตัวเลข" }],
    ["ชื่อ: ห้าสิบ", { label: "ชื่อ: ห้าสิบ" }],
  ])("bar line %s", (line, bar) => {
    expect(parseBars(`\n  ${line}  \n\n`)).toEqual([bar]);
  });

  it("takes numbers only from text that reads as one", () => {
    expect([" ", "abc", "Infinity", "12.5", "-3"].map(parseNumber)).toEqual([
      undefined,
      undefined,
      undefined,
      12.5,
      -3,
    ]);
  });

  it("labels texts and lists with their limits", () => {
    const [kicker] = cardFields("title");
    expect(fieldLabel(kicker!)).toBe("ป้ายเล็กด้านบน (≤ 24)");
    const items = cardFields("bullets")[1]!;
    expect(fieldLabel(items)).toBe("รายการ (บรรทัดละข้อ 2–5 ข้อ) · ข้อละไม่เกิน 50 ตัวอักษร");
  });

  it("switches to a title card headed by the line, keeping only the tone", () => {
    const from = { ...sampleCardSpec("stat"), tone: "dark" } as CardSpec;
    expect(switchTemplate(from, "title", "  ร้านนี้ขายดีที่สุด ")).toEqual({
      template: "title",
      title: "ร้านนี้ขายดีที่สุด",
      durationSec: 3,
      tone: "dark",
    });
    expect(switchTemplate(from, "quote", "x")).toMatchObject({ template: "quote", tone: "dark" });
  });
});

function typeArea(area: HTMLTextAreaElement | HTMLInputElement, value: string) {
  return act(async () => {
    const proto = Object.getPrototypeOf(area) as object;
    Object.getOwnPropertyDescriptor(proto, "value")?.set?.call(area, value);
    area.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const fieldOf = (root: HTMLElement, label: string) =>
  [...root.querySelectorAll("label.field")]
    .find((l) => l.querySelector("span")?.textContent?.startsWith(label))!
    .querySelector("input, textarea") as HTMLTextAreaElement;

describe("card editor", () => {
  const channel = { name: "ช่อง", style: {} } as unknown as Channel;
  const theme = cardTheme(channel.style, { channelName: "ช่อง" });
  const frame = { width: 1080, height: 1920 };

  it("passes good cards on, keeps the last good one while half filled, and resets on a template switch", async () => {
    const sent: CardSpec[] = [];
    const drawn = await draw(
      <CardEditor
        spec={sampleCardSpec("bullets")}
        onChange={(s) => sent.push(s)}
        theme={theme}
        frame={frame}
        line="บทของฉาก"
      />,
    );
    const root = drawn.container;
    const items = fieldOf(root, "รายการ");
    await typeArea(items, "หนึ่ง\n\n  สอง  \n");
    expect(sent.at(-1)).toMatchObject({ template: "bullets", items: ["หนึ่ง", "สอง"] });
    expect(items.value).toBe("หนึ่ง\n\n  สอง  \n");

    await typeArea(items, "หนึ่ง");
    expect(sent).toHaveLength(1);
    expect(root.textContent).toContain("ยังกรอกไม่ครบ ตัวอย่างแสดงแบบล่าสุดที่ใช้ได้");

    await click(byText(root, "label", "หัวเรื่อง / Hook").querySelector("input")!);
    expect(sent.at(-1)).toMatchObject({ template: "title", title: "บทของฉาก" });
    expect(root.textContent).not.toContain("ยังกรอกไม่ครบ");
    await settle();
  });

  it("turns typed bars into values and drops the fallback mark of an edited card", async () => {
    const sent: CardSpec[] = [];
    const drawn = await draw(
      <CardEditor
        spec={sampleCardSpec("bar-chart")}
        onChange={(s) => sent.push(s)}
        theme={theme}
        frame={frame}
        line=""
      />,
    );
    await typeArea(fieldOf(drawn.container, "แท่ง"), "ก: 1,000\nข: 20.5");
    const spec = sent.at(-1)!;
    expect(spec).toMatchObject({
      bars: [
        { label: "ก", value: 1000 },
        { label: "ข", value: 20.5 },
      ],
    });
    const clip = {
      cards: [{ id: "k", sceneId: "s", offsetSec: 0, spec: {}, fallback: true }],
    } as unknown as Clip;
    expect(withCardSpec(clip, "k", spec).cards).toEqual([
      { id: "k", sceneId: "s", offsetSec: 0, spec },
    ]);
  });
});

describe("the storyboard's card list", () => {
  it("opens a hand-made card in the editor and writes edits back to it", async () => {
    const { SceneCards } = await import("../board/SceneCards");
    let clip = { id: "c", ratios: ["9:16"], cards: [] } as unknown as Clip;
    const channel = { name: "ช่อง", style: {} } as unknown as Channel;
    const onClip = (change: (c: Clip) => Clip) => {
      clip = change(clip);
      void drawn.rerender(ui());
    };
    const ui = () => (
      <SceneCards
        clip={clip}
        sceneId="s1"
        line="เปิดร้าน"
        sceneSec={4}
        onClip={onClip}
        channel={channel}
        ratio="9:16"
      />
    );
    const drawn = await draw(ui());
    await click(byText(drawn.container, "button", "เพิ่มเอง"));
    for (let i = 0; i < 20 && !document.querySelector("[role=dialog]"); i++) await settle(20);
    const dialog = document.querySelector<HTMLElement>("[role=dialog]")!;
    expect(dialog.textContent).toContain("การ์ดกราฟิก");
    // Without a confirmed brand kit the banner says so and where to set one.
    expect(dialog.querySelector(".card-brand-banner")!.textContent).toBe(
      "ช่องนี้ยังไม่ได้ตั้ง Brand kit · การ์ดใช้สีแบรนด์และฟอนต์ของสไตล์ช่อง แก้ได้ที่ สไตล์ของช่อง → แบรนด์ & CI → “ใช้ CI กับช่องอีกครั้ง”",
    );
    await typeArea(fieldOf(dialog, "หัวเรื่อง"), "ร้านใหม่");
    const cards = clip.cards as { spec: CardSpec }[];
    expect(cards).toHaveLength(1);
    expect(cards[0]!.spec).toMatchObject({ template: "title", title: "ร้านใหม่" });
  });
});
