// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  coverHookStyle,
  coverStyleChecker,
  coverTitleChecker,
  coverTitleMessage,
  randomOtherPreset,
} from "./ai";

describe("cover headline options", () => {
  const request = {
    title: "ทีมใช้ AI",
    style: "auto" as const,
    sections: [
      { kind: "hook", text: "ทีมใช้ AI แต่ไม่คิดต่อ" },
      { kind: "point", text: "ให้ทีมเขียนคำถามเองก่อนถาม AI" },
    ],
  };

  it("keeps the valid option of three, naming the problems of the others", () => {
    const checker = coverTitleChecker(request);
    const reply = {
      options: [
        { type: "question", line1: "ทีมใช้ AI", line2: "ทำยังไงดี?", accent: ["ทำยังไงดี"] },
        { type: "bold", line1: "ทีมที่ใช้ AI ทุกวันแต่ไม่เคยคิดต่อเลย", line2: "x" },
        { type: "bold", line1: "AI ดี", line2: "ก ข ค ง จ ฉ ช" },
      ],
    };
    const parsed = checker.parse(reply);
    expect(parsed).toEqual({
      ok: true,
      value: [
        {
          line1: "ทีมใช้ AI",
          line2: "ทำยังไงดี?",
          accent: ["ทำยังไงดี"],
          type: "question",
        },
      ],
    });
    const none = checker.parse({ options: reply.options.slice(1) });
    expect(none.ok).toBe(false);
    expect(!none.ok && none.errors).toEqual([
      expect.stringMatching(/^\$\.options\[0\]\.line1: at most 22 visible characters \(got \d+\)$/),
      "$.options[0]: at most 8 words in total (got 13)",
      "$.options[1]: at most 8 words in total (got 9)",
    ]);
    // Thai written without blanks is counted by its words, not by its blanks.
    const thai = checker.parse({
      options: [{ type: "bold", line1: "ทำไมทีมที่ใช้ทุกวัน", line2: "แต่ไม่เคยคิดต่อเลย" }],
    });
    expect(!thai.ok && thai.errors).toEqual(["$.options[0]: at most 8 words in total (got 12)"]);
  });

  it("holds options to the style asked, drops repeats and refuses empty or unlisted accents", () => {
    const checker = coverTitleChecker({ ...request, style: "question" });
    const parsed = checker.parse({
      options: [
        { type: "bold", line1: "ทำไมทีม", line2: "ไม่คิดต่อ?" },
        { type: "bold", line1: "ทำไมทีม", line2: "ไม่คิดต่อ?" },
        { line1: "ทีม AI", line2: "ไม่ถาม", accent: ["ไม่มี"] },
      ],
    });
    expect(parsed.ok && parsed.value).toEqual([
      { line1: "ทำไมทีม", line2: "ไม่คิดต่อ?", accent: [], type: "question" },
    ]);
    expect(checker.parse({ options: [] })).toEqual({
      ok: false,
      errors: ["$.options: expected 3 items"],
    });
  });

  it("asks for one style or three different ones and lists what the clip says", () => {
    const auto = coverTitleMessage({ ...request, lengthSec: 41.6, hook: "ทีมใช้ AI" });
    expect(auto).toContain("Clip length: 42 s");
    expect(auto).toContain("Styles: 3 DIFFERENT styles — the ones that fit this clip best.");
    expect(auto).toContain("1. [hook] ทีมใช้ AI แต่ไม่คิดต่อ");
    expect(auto).not.toMatch(/\n\n\n/);
    const one = coverTitleMessage({ title: "t", style: "number", opening: "สามข้อ" });
    expect(one).toContain('Styles: all 3 in the "number" style.');
    expect(one).toContain("Opening narration: สามข้อ");
  });

  it("takes the style asked, else the project's, else the channel's", () => {
    expect(coverHookStyle(undefined, "number", "story")).toBe("number");
    expect(coverHookStyle("nonsense", undefined, "story")).toBe("story");
    expect(coverHookStyle(undefined, undefined, undefined)).toBe("auto");
  });
});

describe("cover style pick", () => {
  it("needs a known template and accents from the title", () => {
    const checker = coverStyleChecker("3 วิธีใช้ AI");
    expect(checker.parse({ preset: "bignum", accent: ["3 วิธี"], why: "มีตัวเลข" })).toEqual({
      ok: true,
      value: { preset: "bignum", accent: ["3 วิธี"], why: "มีตัวเลข" },
    });
    const unknown = checker.parse({ preset: "fancy" });
    expect(!unknown.ok && unknown.errors[0]).toMatch(/^\$\.preset: one of talk, interview, /);
    expect(checker.parse({ preset: "vs", accent: ["อื่น"] }).ok).toBe(false);
  });

  it("draws another template, from the filtered ones when any pass", () => {
    expect(randomOtherPreset("talk", () => 0)).toBe("interview");
    expect(
      randomOtherPreset(
        "news",
        () => 0.99,
        (k) => k === "news" || k === "shock",
      ),
    ).toBe("shock");
    expect(
      randomOtherPreset(
        "talk",
        () => 0,
        () => false,
      ),
    ).toBe("interview");
  });
});
