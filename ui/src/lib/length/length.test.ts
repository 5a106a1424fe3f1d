// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Beat } from "../project/types";
import {
  asksLonger,
  asksShorter,
  checkLength,
  fitBeatsToTarget,
  presetFromSeconds,
  presetTargetSec,
  readLengthSec,
  splitSeconds,
} from ".";

describe("readLengthSec", () => {
  it.each([
    ["ขอคลิปยาว 1:30", "whole", 90],
    ["ทำให้เหลือ 45 วิ", "whole", 45],
    ["ยาว ๔๕ วินาที", "whole", 45],
    ["สองนาทีครึ่ง", "whole", 150],
    ["ขอสามนาที", "whole", 180],
    ["สิบห้านาที", "whole", null],
    ["ยี่สิบนาที", "whole", null],
    ["ครึ่งนาทีพอ", "whole", 30],
    ["ประมาณนาทีครึ่ง", "whole", 90],
    ["1 นาที 20 วินาที", "whole", 80],
    ["make it 1m30s", "whole", 90],
    ["about half a minute", "whole", 30],
    ["keep it to one minute", "whole", 60],
    ["30 seconds, no wait, 2 minutes", "whole", 120],
    ["ขอคลิปนาทีเดียว", "whole", 60],
    ["hook 5 วิ", "whole", null],
    ["hook 5 วิ", "part", 5],
    ["ฮุกของคลิป 5 วิ", "whole", 5],
    ["ตัด 10 วิแรกออก", "whole", null],
    ["drop the last 8 seconds", "whole", null],
    ["ทำ 3 วิดีโอ", "whole", null],
    ["2 วิ", "whole", null],
    ["2 วิ", "part", 2],
    ["20 นาที", "whole", null],
    ["ไม่มีตัวเลข", "whole", null],
  ] as const)("%s (%s) → %s", (text, scope, expected) => {
    expect(readLengthSec(text, scope)).toBe(expected);
  });

  it("recognises shorter and longer requests", () => {
    expect(asksShorter("ช่วยกระชับหน่อย")).toBe(true);
    expect(asksShorter("Please trim it")).toBe(true);
    expect(asksLonger("ยืดอีกนิด")).toBe(true);
    expect(asksLonger("extend the ending")).toBe(true);
    expect(asksShorter("ยาวขึ้น")).toBe(false);
  });
});

describe("targets", () => {
  it("reads preset targets and length checks", () => {
    expect(presetTargetSec("auto", 40)).toBeNull();
    expect(presetTargetSec("custom", 40)).toBe(40);
    expect(presetTargetSec("custom", 0)).toBeNull();
    expect(presetTargetSec(60, 40)).toBe(60);
    expect(presetFromSeconds(90)).toEqual({ lengthPreset: 90 });
    expect(presetFromSeconds(45)).toEqual({ lengthPreset: "custom", customLengthSec: 45 });
    expect(checkLength(66, 60)).toBe("fit");
    expect(checkLength(66.5, 60)).toBe("over");
    expect(checkLength(17, 20)).toBe("short");
    expect(checkLength(17, null)).toBe("none");
  });
});

const beats = (...rows: [string, number][]): Beat[] =>
  rows.map(([kind, durationSec], i) => ({ id: `b${i}`, kind, label: kind, durationSec }));

describe("fitBeatsToTarget", () => {
  it("keeps the hook at 3 s and shares the rest by length", () => {
    const fitted = fitBeatsToTarget(
      beats(["hook", 4], ["point", 15], ["point", 15], ["point", 15], ["closer", 8]),
      30,
    );
    expect(fitted.map((b) => b.durationSec)).toEqual([3, 8, 8, 7, 4]);
  });

  it("lets the hook grow only up to five seconds", () => {
    const fitted = fitBeatsToTarget(beats(["hook", 4], ["point", 16]), 100);
    expect(fitted.map((b) => b.durationSec)).toEqual([5, 95]);
  });

  it("keeps unchanged beats as the same objects and leaves impossible targets alone", () => {
    const input = beats(["hook", 4], ["point", 26]);
    const fitted = fitBeatsToTarget(input, 30);
    expect(fitted[0]).toBe(input[0]);
    expect(fitBeatsToTarget(input, 1).map((b) => b.durationSec)).toEqual([4, 26]);
    expect(fitBeatsToTarget([], 30)).toEqual([]);
  });

  it("shares the whole target when the hook leaves under two seconds per beat", () => {
    const fitted = fitBeatsToTarget(beats(["hook", 4], ["point", 4], ["point", 4]), 7);
    const seconds = fitted.map((b) => b.durationSec);
    expect(seconds.reduce((a, b) => a + b, 0)).toBe(7);
    expect(Math.min(...seconds)).toBeGreaterThanOrEqual(2);
  });
});

describe("splitSeconds", () => {
  it("always sums to the total and respects the minimum", () => {
    expect(splitSeconds(10, [1, 1, 1])).toEqual([4, 3, 3]);
    expect(splitSeconds(10, [0, 0])).toEqual([5, 5]);
    const tight = splitSeconds(8, [100, 1, 1]);
    expect(tight).toEqual([4, 2, 2]);
  });
});
