// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { PlanEntity } from "./ladder";
import { looksLikePersonName, rejectedSummary, vetStockResult, type VetSubject } from "./vetting";

describe("a person's name as the title", () => {
  const hit: VetSubject = { title: "Elon Musk", tags: ["business"], provider: "pexels" };

  it("is rejected when the line does not name that person", () => {
    expect(vetStockResult(hit, []).reject).toBe("person");
    expect(vetStockResult(hit, [{ name: "Tesla", type: "brand" }]).reject).toBe("person");
  });

  it("is allowed when the line names that person", () => {
    const named: PlanEntity[] = [{ name: "Elon Musk", type: "person" }];
    expect(vetStockResult(hit, named).reject).toBeUndefined();
    // A name guessed from the line has no type; it still lets that person through.
    expect(vetStockResult(hit, [{ name: "Musk", type: "other" }]).reject).toBeUndefined();
  });

  it.each([
    ["File:Barack Obama (cropped).jpg", true],
    ["Jane van der Berg", true],
    ["Coffee Shop", false],
    ["Golden Gate Bridge", false],
    ["Woman in White Shirt Sitting on Chair", false],
    ["Bangkok", false],
    ["iPhone 15 Pro", false],
  ])("%s looks like a name: %s", (title, expected) => {
    expect(looksLikePersonName(title)).toBe(expected);
  });
});

describe("house rules", () => {
  it.each<[string, VetSubject, PlanEntity[], string | undefined, number]>([
    ["watermark", { title: "Coffee cup", tags: ["shutterstock"] }, [], "watermark", 0],
    ["selfie", { title: "Happy selfie at the beach" }, [], "person", 0],
    [
      "people category on an open catalogue",
      { title: "At the market", tags: ["Living people"], provider: "wikimedia" },
      [],
      "person",
      0,
    ],
    [
      "personality rights on an open catalogue",
      { title: "Street food", tags: ["Personality rights warning"], provider: "wikimedia" },
      [],
      "person",
      0,
    ],
    [
      "government press photo",
      { title: "Minister visits flood area", site: "www.example.gov", provider: "openverse" },
      [],
      "press",
      0,
    ],
    [
      "government photo without people",
      { title: "Flooded road", site: "www.example.gov", provider: "openverse" },
      [],
      undefined,
      3,
    ],
    [
      "open catalogue that may show people",
      { title: "Workers harvesting rice", provider: "wikimedia" },
      [],
      undefined,
      2,
    ],
    ["logo", { title: "Coca-Cola logo on a truck" }, [], "brand", 0],
    [
      "logo of a named brand",
      { title: "Coca-Cola logo on a truck" },
      [{ name: "Coca-Cola", type: "brand" }],
      undefined,
      0,
    ],
    ["text-heavy", { title: "Old newspaper on a table" }, [], undefined, 3],
    ["plain", { title: "Latte art close up", tags: ["coffee"] }, [], undefined, 0],
  ])("%s", (_name, subject, entities, reject, cost) => {
    const verdict = vetStockResult(subject, entities);
    expect(verdict.reject).toBe(reject);
    expect(verdict.cost).toBe(cost);
  });

  it("notes a text-heavy picture", () => {
    expect(vetStockResult({ title: "Poster wall" }).notes).toEqual(["อาจมีตัวหนังสือเยอะ"]);
  });
});

it("summarises the pictures set aside", () => {
  expect(rejectedSummary([])).toBe("");
  expect(rejectedSummary(["person", "watermark", "person"])).toBe(
    "ไม่ใช้ 3 ภาพ (เห็นหน้าคนจริง 2 · มีลายน้ำ 1)",
  );
});
