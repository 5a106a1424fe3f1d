import { afterEach, describe, expect, it, vi } from "vitest";
import { installBeforeCloseHook } from "./closeFlush";
import { deleteNoticeText, formatBytes, isCleanDelete } from "./notices";

afterEach(() => vi.restoreAllMocks());

describe("before-close hook", () => {
  it("answers the store's flush and is removed only by its own installer", async () => {
    let saved = false;
    const remove = installBeforeCloseHook(async () => {
      saved = true;
    });
    const hook = (window as unknown as { __ZORVIK_BEFORE_CLOSE__?: () => Promise<void> })
      .__ZORVIK_BEFORE_CLOSE__;
    await hook?.();
    expect(saved).toBe(true);

    const removeNewer = installBeforeCloseHook(async () => {});
    remove();
    expect("__ZORVIK_BEFORE_CLOSE__" in window).toBe(true);
    removeNewer();
    expect("__ZORVIK_BEFORE_CLOSE__" in window).toBe(false);
  });
});

describe("delete notice", () => {
  const summary = { count: 1, freedBytes: 1_500_000, leftovers: 0, errors: [] };

  it("hides by itself only after a clean delete", () => {
    expect(isCleanDelete({ seq: 1, status: "done", label: "A", summary })).toBe(true);
    expect(
      isCleanDelete({ seq: 1, status: "done", label: "A", summary: { ...summary, leftovers: 2 } }),
    ).toBe(false);
    expect(isCleanDelete({ seq: 1, status: "error", label: "A", summary })).toBe(false);
    expect(isCleanDelete({ seq: 1, status: "deleting", label: "A" })).toBe(false);
  });

  it("says what happened", () => {
    const done = (change: Partial<typeof summary>) =>
      deleteNoticeText({
        seq: 1,
        status: "done",
        label: "คลิป",
        summary: { ...summary, ...change },
      });
    expect(deleteNoticeText({ seq: 1, status: "deleting", label: "คลิป" })).toBe(
      "กำลังลบไฟล์ทั้งหมดของโปรเจกต์…",
    );
    expect(done({})).toBe("ลบแล้ว คืนพื้นที่ 1.5 MB");
    expect(done({ freedBytes: 0 })).toBe("ลบแล้ว");
    expect(done({ freedBytes: 0, leftovers: 2 })).toBe(
      'ลบแล้ว · ยังมี 2 ไฟล์ที่ถูกเปิดอยู่ ลบไม่ได้ · ปิดโปรแกรมที่เปิดไฟล์นั้น แล้วกด "ล้างถังขยะ" ที่ ตั้งค่า → ทั่วไป',
    );
    expect(
      deleteNoticeText({
        seq: 1,
        status: "error",
        label: "คลิป",
        summary: { ...summary, errors: ["ดิสก์เต็ม", "อีกอัน"] },
      }),
    ).toBe("ลบไม่สำเร็จ: ดิสก์เต็ม · แอปจะลองลบอีกครั้งตอนบันทึกครั้งถัดไป");
  });

  it.each([
    [0, "1 KB"],
    [999, "1 KB"],
    [512_000, "512 KB"],
    [1_500_000, "1.5 MB"],
    [12_340_000, "12 MB"],
    [250_000_000, "250 MB"],
    [2_345_000_000, "2.3 GB"],
  ])("writes %d bytes as %s", (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});
