// @vitest-environment node
import { describe, expect, it } from "vitest";
import { parseTypedColor, sameColor } from "./colors";
import { clampTime, formatTimeField, parseTimeField } from "./timeText";

describe("typed colours", () => {
  it.each([
    ["#fff", "#FFFFFF"],
    ["abc", "#AABBCC"],
    ["  #e11d48 ", "#E11D48"],
    ["7C3aeD", "#7C3AED"],
    ["#ffff", null],
    ["#12345g", null],
    ["", null],
    ["##fff", null],
  ])("%j reads as %j", (text, color) => {
    expect(parseTypedColor(text)).toBe(color);
  });

  it("compares without case", () => {
    expect(sameColor("#e11d48", "#E11D48")).toBe(true);
    expect(sameColor("#e11d48", null)).toBe(false);
  });
});

describe("time field", () => {
  it.each([
    ["12.5", 12.5],
    ["12,5", 12.5],
    ["12 วิ", 12],
    ["3.2วินาที", 3.2],
    ["4 sec", 4],
    ["4s", 4],
    ["1:05.5", 65.5],
    ["1:02:03", 3723],
    [".5", 0.5],
    ["1.5:30", null],
    ["1:2:3:4", null],
    ["abc", null],
    ["", null],
    ["-3", null],
  ] as const)("reads %j as %j", (text, seconds) => {
    expect(parseTimeField(text)).toBe(seconds);
  });

  it("shows one decimal below a minute and m:ss.s from a minute", () => {
    expect(formatTimeField(0)).toBe("0.0");
    expect(formatTimeField(12.34)).toBe("12.3");
    expect(formatTimeField(59.96)).toBe("1:00.0");
    expect(formatTimeField(65.5)).toBe("1:05.5");
    expect(formatTimeField(754.25)).toBe("12:34.3");
  });

  it("clamps to the range and rounds to a tenth", () => {
    expect(clampTime(-1, 0, 10)).toBe(0);
    expect(clampTime(12, 0, 10)).toBe(10);
    expect(clampTime(3.14159, 0, 10)).toBe(3.1);
  });
});
