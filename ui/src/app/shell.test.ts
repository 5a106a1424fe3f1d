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
    expect(deleteNoticeText({ seq: 1, status: "deleting", label: "คลิป" })).toBe("กำลังลบ คลิป…");
    expect(deleteNoticeText({ seq: 1, status: "done", label: "คลิป", summary })).toBe(
      "ลบ คลิป แล้ว · คืนพื้นที่ 1.5 MB",
    );
    expect(
      deleteNoticeText({
        seq: 1,
        status: "error",
        label: "คลิป",
        summary: { ...summary, errors: ["ดิสก์เต็ม"] },
      }),
    ).toBe("ลบ คลิป ไม่สำเร็จ: ดิสก์เต็ม");
    expect(formatBytes(999)).toBe("999 B");
    expect(formatBytes(2_345_000_000)).toBe("2.3 GB");
  });
});
