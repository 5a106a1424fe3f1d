// @vitest-environment node
import { describe, expect, it } from "vitest";
import { buildQueryLadder, cleanQuery, extractEntities, foundText, planFromLine } from "./ladder";

describe("extractEntities", () => {
  it.each([
    [
      "วันนี้ผมลอง iPhone 15 Pro กับ Samsung Galaxy ที่ Central World",
      ["iPhone 15 Pro", "Samsung Galaxy", "Central World"],
    ],
    ["ใช้ AI ทำ DIY แบบ OK ใน TV", []],
    ["ปี 2024 ราคา 500 บาท", []],
    ["The Beatles และ Elon Musk, Tesla", ["Beatles", "Elon Musk", "Tesla"]],
    ["A B C D E F G", []],
    ["Apple Google Meta Amazon Netflix ทั้งห้า", ["Apple Google Meta Amazon Netflix"]],
    ["Apple, Google, Meta, Amazon, Netflix", ["Apple", "Google", "Meta", "Amazon"]],
  ])("%s", (line, expected) => {
    expect(extractEntities(line)).toEqual(expected);
  });

  it("joins the keyword's names after the line's, without repeats", () => {
    expect(extractEntities("รีวิว Starbucks สาขาใหม่", "Starbucks Reserve")).toEqual([
      "Starbucks",
      "Starbucks Reserve",
    ]);
  });

  it("keeps names within 40 characters", () => {
    const names = extractEntities("Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel India");
    expect(names).toHaveLength(1);
    expect(names[0].length).toBeLessThanOrEqual(40);
  });
});

describe("buildQueryLadder", () => {
  it("builds specific rungs from the names, then the plain query and an English keyword", () => {
    const plan = planFromLine({
      line: "เมื่อวานไปร้าน Starbucks ที่ Siam Paragon มา",
      keyword: "coffee",
      query: "coffee shop interior",
    });
    expect(plan.entities).toEqual([
      { name: "Starbucks", type: "other" },
      { name: "Siam Paragon", type: "other" },
    ]);
    expect(plan.ladder).toEqual([
      { query: "Starbucks Siam Paragon coffee shop interior", level: "specific" },
      { query: "Starbucks", level: "specific" },
      { query: "coffee shop interior", level: "generic" },
      { query: "coffee", level: "generic" },
    ]);
    expect(plan.byAi).toBe(false);
  });

  it("prefers the planner's searches, two per level and five in all, without duplicates", () => {
    const ladder = buildQueryLadder({
      specific: ["Tesla Model 3", "tesla model 3", "Tesla factory", "Tesla logo"],
      semi: ["electric car charging", "EV charger"],
      generic: ["city traffic night", "highway"],
      query: "electric car",
      keyword: "รถไฟฟ้า",
      entities: ["Tesla"],
    });
    expect(ladder).toEqual([
      { query: "Tesla Model 3", level: "specific" },
      { query: "Tesla factory", level: "specific" },
      { query: "electric car charging", level: "semi" },
      { query: "EV charger", level: "semi" },
      { query: "city traffic night", level: "generic" },
    ]);
  });

  it("skips a Thai keyword and an empty query", () => {
    expect(buildQueryLadder({ query: "", keyword: "กาแฟ" })).toEqual([]);
  });
});

describe("cleanQuery", () => {
  it("drops Thai and punctuation and keeps six words", () => {
    expect(cleanQuery("กาแฟ latte-art, (close up) ที่ร้าน one two three four")).toBe(
      "latte art close up one two",
    );
  });
});

it("describes how a picture was found", () => {
  expect(foundText({ query: "Starbucks", level: "specific" })).toBe(
    'เจอจากคำค้น "Starbucks" (ตรงชื่อ)',
  );
});
