import { describe, expect, it } from "vitest";
import { errorFromText, isErrorRecord, normalizeError } from "./errors";

const FALLBACK = "ทำรายการไม่สำเร็จ ลองใหม่อีกครั้ง";

class CodedError extends Error {
  code = "no_key";
}

describe("normalizeError", () => {
  it.each([
    [
      "an AppError from the back end",
      { code: "io", message: "บันทึกไม่สำเร็จ", detail: "disk full", hint: "h", reason: "r" },
      {
        code: "io",
        message: "บันทึกไม่สำเร็จ",
        status: 0,
        detail: "disk full",
        hint: "h",
        reason: "r",
      },
    ],
    [
      "a record with a status and extra fields",
      { code: "rate_limited", message: "ช้าลงหน่อย", status: 429, nextAt: 12 },
      { code: "rate_limited", message: "ช้าลงหน่อย", status: 429, nextAt: 12 },
    ],
    [
      "a record whose status is not a number",
      { code: "x", message: "y", status: "500" },
      { code: "x", message: "y", status: 0 },
    ],
    [
      "an Error carrying a code",
      new CodedError("ยังไม่มี key"),
      { code: "no_key", message: "ยังไม่มี key", status: 0 },
    ],
    [
      "the back end's plain-text rejection",
      "Command media_probe not found",
      { code: "internal", message: "Command media_probe not found", status: 0 },
    ],
    ["a plain Error", new Error("boom"), { code: "internal", message: "boom", status: 0 }],
    [
      "an Error without a message",
      new Error(""),
      { code: "internal", message: FALLBACK, status: 0 },
    ],
    ["a blank string", "  ", { code: "internal", message: FALLBACK, status: 0 }],
    ["undefined", undefined, { code: "internal", message: FALLBACK, status: 0 }],
    ["null", null, { code: "internal", message: FALLBACK, status: 0 }],
    ["a number", 42, { code: "internal", message: FALLBACK, status: 0 }],
    [
      "an object with a non-string code",
      { code: 7, message: "m" },
      { code: "internal", message: FALLBACK, status: 0 },
    ],
  ])("%s", (_name, thrown, expected) => {
    expect(normalizeError(thrown)).toEqual(expected);
  });

  it("recognises error records only with a string code and message", () => {
    expect(isErrorRecord({ code: "a", message: "b" })).toBe(true);
    expect(isErrorRecord({ code: "a" })).toBe(false);
    expect(isErrorRecord("a")).toBe(false);
  });

  it("turns a plain-text rejection into an ordinary error", () => {
    expect(normalizeError(errorFromText("ชื่อของ key ไม่ถูกต้อง"))).toEqual({
      code: "internal",
      message: "ชื่อของ key ไม่ถูกต้อง",
      status: 0,
    });
    expect((errorFromText("") as Error).message).toBe("เกิดข้อผิดพลาด");
    const record = { code: "io", message: "m" };
    expect(errorFromText(record)).toBe(record);
  });
});
