// The picker's AI help through the bridge: the checked hits replace the grid with the AI's pick
// first and its verdicts on the cards, a hit the channel used before carries the reuse warning,
// a catalogue without a link is credited by name, and the plain results come back on request.
import { afterEach, describe, expect, it } from "vitest";
import type { BrollResult, SearchQuery } from "../../bridge/broll";
import { fakeModel } from "../../bridge/fakeModel.test-util";
import type { ModelRequest } from "../../bridge/llm";
import { uninstallShell } from "../../bridge/testing";
import { aiQuery, pickerAiEstimate, pickerAiTip } from "../../lib/aimedia/pickerAi";
import { byText, click, draw, settle } from "../../ui/testing";
import { BrollPicker } from "./BrollPicker";

afterEach(() => {
  uninstallShell();
  document.body.innerHTML = "";
  localStorage.clear();
});

const hit = (id: string, title: string): BrollResult => ({
  id,
  provider: "pexels",
  previewUrl: "",
  thumbUrl: "",
  width: 1080,
  height: 1920,
  durationSec: 6,
  author: `author ${id}`,
  authorUrl: "",
  license: "CC0",
  pageUrl: `https://example.org/${id}`,
  files: [],
  kind: "video",
  title,
  tags: [],
  licenseUrl: "",
  shareAlike: false,
  site: "",
});

const cardKeys = () =>
  [...document.querySelectorAll("[data-key]")].map((card) => card.getAttribute("data-key"));
const card = (key: string) => document.querySelector(`[data-key="${key}"]`)!.textContent ?? "";

describe("the picker's AI help", () => {
  it("shows the checked hits with its pick first, then the plain results again", async () => {
    const model = fakeModel([
      (request: ModelRequest) => {
        const text = request.messages.at(-1)?.content ?? "";
        if (text.includes("Items:")) return { items: [{ n: 1, entities: [], generic: ["cafe"] }] };
        // The checker finds the coffee hits on topic and the street not.
        return {
          verdicts: [...text.matchAll(/^(\d+)\. video .* title: (\S+)/gm)].map((m) => ({
            n: Number(m[1]),
            relevant: m[2] !== "street",
            score: m[2] === "street" ? 2 : m[2] === "coffee" ? 9 : 6,
            shows: m[2],
          })),
        };
      },
    ]);
    const answer = model.shell.answer;
    model.shell.answer = async (call) => {
      if (call.cmd === "broll_search") {
        const query = (call.args as { query: SearchQuery }).query;
        const results =
          query.source === "pexels" && query.kind === "video"
            ? [hit("1", "street"), hit("2", "coffee"), hit("3", "latte")]
            : [];
        return {
          provider: query.source,
          results,
          page: 1,
          perPage: query.perPage ?? 18,
          totalResults: results.length,
          hasNext: false,
          rateLimitRemaining: null,
          attribution: { text: "", url: "" },
          cached: false,
        };
      }
      if (call.cmd === "broll_ai_frames")
        return (call.args as { results: unknown[] }).results.map(() => null);
      if (call.cmd === "broll_preview") return "";
      return answer(call);
    };

    await draw(
      <BrollPicker
        projectDir="/p/one"
        initialQuery="coffee"
        usedElsewhere={new Set(["pexels-3"])}
        usedTitles={new Map([["pexels-3", "คลิปเก่า"]])}
        ai={{
          context: "",
          title: "ร้านกาแฟ",
          line: "ร้านนี้กาแฟอร่อย",
          keyword: "กาแฟ",
          query: "coffee",
        }}
        onChoose={() => undefined}
      />,
    );
    await settle(10);
    expect(cardKeys()).toEqual(["pexels-1", "pexels-2", "pexels-3"]);

    await click(byText(document.body, "button", "ให้ AI หาภาพที่ตรงเรื่อง"));
    await settle(20);
    const line = document.querySelector(".broll-picker__ai")!.textContent ?? "";
    expect(line).toContain("AI แนะนำภาพแรก · เจอจากคำค้น");
    expect(line).toContain(" · AI ดูจากชื่อ/แท็กของภาพ");
    expect(cardKeys()[0]).toBe("pexels-2");
    expect(card("pexels-2")).toContain("AI แนะนำ · ตรงเรื่อง: coffee");
    expect(card("pexels-1")).toContain("ไม่ตรง: street");
    expect(card("pexels-1")).not.toContain("AI แนะนำ · ");
    expect(card("pexels-3")).toContain('เคยใช้ใน "คลิปเก่า" แล้ว');
    expect(document.querySelector(".broll-picker__credits")!.textContent).toContain(
      "ภาพจาก Pexels",
    );

    await click(byText(document.body, "button", "ดูผลค้นหาปกติ"));
    expect(cardKeys()).toEqual(["pexels-1", "pexels-2", "pexels-3"]);
    expect(card("pexels-2")).not.toContain("ตรงเรื่อง");
  });

  it.each([
    [
      "the caller's words when nothing new is typed",
      "coffee",
      "coffee",
      "cafe interior",
      "cafe interior",
    ],
    ["the typed words when they changed", "latte art", "coffee", "cafe interior", "latte art"],
    ["the typed words when the caller has none", "coffee", "coffee", "", "coffee"],
  ])("searches %s", (_name, typed, initial, caller, expected) => {
    expect(aiQuery(typed, initial, caller)).toBe(expected);
  });

  it("prices the pictures into the cost line only for a source that sees them", () => {
    const ai = { context: "ช่องร้านกาแฟ", line: "ร้านนี้กาแฟอร่อย" };
    const models = { fast: "claude-haiku-5" };
    const seeing = pickerAiEstimate(models, "anthropic", ai)!;
    const relay = pickerAiEstimate(models, "rorov", ai)!;
    expect(pickerAiTip("anthropic")).toBe("AI ดูภาพตัวอย่างสูงสุด 8 ภาพต่อรอบ");
    expect(pickerAiTip("rorov")).toBe("AI ตรวจจากชื่อ/แท็กของภาพ (แหล่ง AI นี้ดูภาพไม่ได้)");
    expect(seeing.inputTokens - relay.inputTokens).toBe(8 * 800);
    expect(seeing.outputTokens).toBe(relay.outputTokens);
    expect(pickerAiEstimate({}, "openai", ai)).toBeNull();
  });
});
