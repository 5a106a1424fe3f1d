// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  findRetakes,
  giveUpEnding,
  giveUpLeadWords,
  isSameLine,
  normalizeTake,
  takeStumbles,
  textLength,
  trimGiveUpLead,
} from "./index";
import { phrase, spoken } from "./fixtures.test-util";

const LINE = "ผมชอบกินข้าวผัดกะเพราที่สุดเลย";

describe("take comparison", () => {
  it("normalises away fillers, parentheses, blanks and punctuation", () => {
    expect(normalizeTake("เอ่อ ผมชอบ (laughs) AI, มากๆ!")).toBe("ผมชอบaiมากๆ");
  });

  it.each([
    ["a false start shares the beginning", "ผมชอบกินข้าว", "ผมชอบกินข้าวผัดกะเพราที่สุดเลย", true],
    ["far shorter without a shared start", "ข้าวผัดกะเพรา", "วันนี้ผมจะสอนทำข้าวผัดกะเพราที่บ้าน", false],
    ["reworded take", "วันนี้ผมจะสอนทำข้าวผัดกะเพรา", "วันนี้จะสอนทำข้าวผัดกะเพรากันครับ", true],
    ["different lines", "วันนี้อากาศดีมากเลยครับ", "พรุ่งนี้ผมจะไปเชียงใหม่", false],
  ])("%s", (_n, a, b, same) => expect(isSameLine(a, b)).toBe(same));
});

describe("findRetakes", () => {
  it("keeps the second of two takes when the first ends with ช่างมัน", () => {
    expect(textLength(LINE)).toBeGreaterThanOrEqual(20);
    const phrases = [phrase("v1#1", 0, 2, "ผมชอบกินข้าวผัดกะเพรา ช่างมัน"), phrase("v1#2", 3, 6, LINE)];
    const { groups, notes } = findRetakes(phrases);
    expect(groups).toHaveLength(1);
    expect(groups[0]).toMatchObject({ keepId: "v1#2", dropIds: ["v1#1"], reason: "พูดซ้ำ 1 รอบ" });
    expect(groups[0]!.takes[0]).toMatchObject({ complete: false, stumbles: ["ทิ้งท้ายว่าช่างมัน"] });
    expect(notes["v1#2"]).toBe(
      "take 2/2 of a repeated line (v1#1, v1#2) · CLEAN TAKE (complete, fluent) — use this take for the line",
    );
    expect(notes["v1#1"]).toBe(
      "take 1/2 of a repeated line (v1#1, v1#2) · false start / incomplete · stumbled: ทิ้งท้ายว่าช่างมัน · do NOT use — use v1#2",
    );
  });

  it("marks the kept take CLEAN TAKE even when every take stumbled", () => {
    const stumbled = "ผมชอบกินข้าวผัด ไม่ใช่ๆ กะเพราที่สุดเลย";
    const { groups, notes } = findRetakes([
      phrase("v1#1", 0, 2, stumbled),
      phrase("v1#2", 3, 5, stumbled),
    ]);
    expect(groups[0]!.takes[1]!.stumbles).toEqual(["แก้คำพูดไม่ใช่ๆ"]);
    expect(notes["v1#2"]).toBe(
      "take 2/2 of a repeated line (v1#1, v1#2) · CLEAN TAKE (complete, fluent) — use this take for the line",
    );
    // A take that opens with the words the previous one ended on gets a word of warning.
    const overlap = findRetakes([
      phrase("v1#1", 0, 2, "ผมชอบกินข้าวผัดกะเพรา"),
      phrase("v1#2", 3, 5, "ข้าวผัดกะเพราผมชอบกินที่สุดเลย"),
    ]);
    expect(overlap.notes["v1#2"]).toContain(
      "CLEAN TAKE (complete, fluent) — use this take for the line · its first words repeat the end of the previous take (v1#1)",
    );
  });

  it("prefers fewer fillers, and the later take on ties", () => {
    const tie = findRetakes([phrase("v1#1", 0, 2, LINE), phrase("v1#2", 3, 5, LINE)]);
    expect(tie.groups[0]!.keepId).toBe("v1#2");
    const fillers = findRetakes([
      phrase("v1#1", 0, 2, LINE),
      phrase("v1#2", 3, 5, `เอ่อ ${LINE} อืม`),
    ]);
    expect(fillers.groups[0]!.keepId).toBe("v1#1");
    expect(fillers.notes["v1#2"]).toContain("· 2 filler(s) · do NOT use — use v1#1");
  });

  it("groups transitively within a source and leaves markers and short phrases out", () => {
    const phrases = [
      phrase("v1#1", 0, 1.5, "ผมชอบกินข้าวผัด"),
      phrase("v1#2", 2, 2.8, "เอาใหม่นะครับ"),
      phrase("v1#3", 3, 4, "โอเค"),
      phrase("v1#4", 4.5, 7, LINE),
      phrase("v1#5", 8, 11, "ผมชอบกินข้าวผัดกะเพราที่สุดเลยครับ"),
      phrase("v2#1", 0, 3, LINE),
    ];
    const { groups, notes } = findRetakes(phrases);
    expect(groups.map((g) => [g.phraseIds, g.keepId, g.reason])).toEqual([
      [["v1#1", "v1#4", "v1#5"], "v1#5", "พูดซ้ำ 2 รอบ"],
    ]);
    expect(notes["v1#2"]).toContain('"let me redo that" marker');
    expect(notes["v1#3"]).toContain("fragment of an abandoned take");
    expect(notes["v2#1"]).toBeUndefined();
  });

  it("notes a phrase that the speaker starts again in the next one", () => {
    const phrases = [
      phrase("v1#1", 0, 2, "วันนี้เราจะมาพูดเรื่องอื่นกันก่อนดีกว่า"),
      phrase("v1#2", 3, 9, "วันนี้เราจะมาพูดเรื่องภาษีเงินได้ ที่ทุกคนต้องยื่นทุกปี และวิธีลดหย่อนภาษีแบบง่ายๆ"),
    ];
    const { notes } = findRetakes(phrases);
    expect(notes["v1#1"]).toBe(
      "abandoned — the speaker starts this again in v1#2; prefer that one",
    );
    // Only the same opening words count, not a shared "วันนี้เราจะมา".
    const other = findRetakes([phrase("v1#1", 0, 2, "วันนี้เราจะมาคุยกันเรื่องอาหารเช้า"), phrases[1]!]);
    expect(other.notes["v1#1"]).toBeUndefined();
  });
});

describe("stumbles and give-ups", () => {
  it("labels redo markers, give-up endings, self-corrections and doubled stretches", () => {
    expect(takeStumbles("ขอเริ่มใหม่ ผมชอบ")).toEqual(["พูดว่าขอเริ่มใหม่"]);
    expect(takeStumbles("ผมชอบกิน ไม่ใช่ ๆ ผมชอบดื่ม")).toEqual(["แก้คำพูดไม่ใช่ๆ"]);
    expect(takeStumbles("ผมชอบผมชอบกินข้าว")).toEqual(["พูดซ้ำผมชอบ"]);
    // "วันนี้" is three letters as a reader counts them, under the five a stumble needs.
    expect(takeStumbles("วันนี้วันนี้เรามาคุยกัน")).toEqual([]);
    expect(giveUpEnding("ก็ประมาณนี้แหละ ช่างเถอะครับ")).toBe("ช่างเถอะ");
    expect(giveUpEnding(LINE)).toBeNull();
  });

  it("trims a leading give-up expression when more words follow", () => {
    expect(trimGiveUpLead("ไม่ใช่ ผมหมายถึงว่าเราต้องทำ")).toBe("ผมหมายถึงว่าเราต้องทำ");
    expect(trimGiveUpLead("ไม่ใช่")).toBe("ไม่ใช่");
    const words = spoken(["ช่าง", "มัน", "ผม", "ชอบ"]);
    expect(giveUpLeadWords(words, 0, 3)).toBe(2);
    expect(giveUpLeadWords(words, 2, 3)).toBe(2);
  });
});
