import { afterEach, describe, expect, it } from "vitest";
import { errorText, isErrorRecord, normalizeError } from "./errors";
import { secretSet } from "./secrets";
import { FakeShell, uninstallShell } from "./testing";

afterEach(() => uninstallShell());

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

  it("turns a plain-text rejection into an ordinary error", async () => {
    const shell = new FakeShell().install();
    const errorFromText = (value: unknown) => {
      shell.answer = () => Promise.reject(value);
      return secretSet("key.x", "v").then(
        () => undefined,
        (error: unknown) => error,
      );
    };
    expect(normalizeError(await errorFromText("ชื่อของ key ไม่ถูกต้อง"))).toEqual({
      code: "internal",
      message: "ชื่อของ key ไม่ถูกต้อง",
      status: 0,
    });
    expect(((await errorFromText("")) as Error).message).toBe("เกิดข้อผิดพลาด");
    const record = { code: "io", message: "m" };
    expect(await errorFromText(record)).toBe(record);
  });
});

describe("errorText", () => {
  it.each([
    ["an error record", { code: "io", message: "บันทึกไม่สำเร็จ" }, "บันทึกไม่สำเร็จ"],
    ["an Error", new Error("boom"), "boom"],
    ["a string", "ข้อความ", "ข้อความ"],
    ["a record with a blank message", { code: "io", message: " " }, "fallback"],
    ["an object whose code is not text", { code: 7, message: "m" }, "fallback"],
    ["an object without a message", { code: "x" }, "fallback"],
    ["a blank string", " ", "fallback"],
    ["null", null, "fallback"],
  ])("reads %s", (_name, thrown, expected) => {
    expect(errorText(thrown, "fallback")).toBe(expected);
  });

  it("falls back to the page's standard text", () => {
    expect(errorText(undefined)).toBe(FALLBACK);
  });
});
