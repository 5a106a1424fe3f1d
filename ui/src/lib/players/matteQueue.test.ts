// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MattePreviewRequest, MattePreviewResult } from "../../bridge/broll";
import {
  MATTE_DEBOUNCE_MS,
  MatteQueue,
  matteKey,
  matteLabel,
  matteSlotsOf,
  matteSummary,
} from "./matteQueue";

const request = (start: number, broll = "/b.mp4"): MattePreviewRequest => ({
  sourcePath: "/s.mp4",
  start,
  end: start + 2,
  brollPath: broll,
  width: 540,
  height: 960,
});

function rig() {
  const calls: { jobId: string; request: MattePreviewRequest; settle: (ok: boolean) => void }[] =
    [];
  const cancelled: string[] = [];
  const queue = new MatteQueue({
    preview: (req, jobId) =>
      new Promise<MattePreviewResult>((resolve, reject) => {
        calls.push({
          jobId,
          request: req,
          settle: (ok) =>
            ok
              ? resolve({ path: `/out-${req.start}.mp4` } as MattePreviewResult)
              : reject({ code: "matte_failed", message: "พัง" }),
        });
      }),
    cancel: (id) => cancelled.push(id),
    onProgress: () => () => {},
    isCancelled: (e) => (e as { code?: string }).code === "cancelled",
    errorText: (e) => (e as { message: string }).message,
  });
  return { queue, calls, cancelled };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("matte preview queue", () => {
  it("keys a request by every input, with the default zoom and fit", () => {
    expect(matteKey(request(1.25))).toBe("/s.mp4|1250|3250|/b.mp4|1.15|540|960|crop-center");
  });

  it("runs one preview at a time and caches what finished", async () => {
    const { queue, calls } = rig();
    queue.apply([
      { id: "a", request: request(10) },
      { id: "b", request: request(20) },
    ]);
    expect(calls).toHaveLength(1);
    expect(calls[0].jobId).toMatch(/^mattepv-[0-9a-z]+-\d+$/);
    expect(matteLabel(queue.state("b"))).toBe("Matte · รอทำตัวอย่าง");
    calls[0].settle(true);
    await vi.runAllTimersAsync();
    expect(queue.state("a")?.status).toBe("ready");
    expect(calls).toHaveLength(2);
    calls[1].settle(false);
    await vi.runAllTimersAsync();
    expect(matteSummary([...queue.states().values()])).toBe("ตัวอย่าง Matte พร้อม 1/2 — ผิดพลาด: พัง");
    queue.retry("b");
    expect(calls).toHaveLength(3);
    // A second player asking for the same picture has it at once.
    const other = rig();
    other.queue.apply([{ id: "x", request: request(10) }]);
    expect(other.queue.state("x")?.status).toBe("ready");
    expect(other.calls).toHaveLength(0);
  });

  it("a slot moved while its preview renders cancels that job and queues the new one after 700 ms", async () => {
    const { queue, calls, cancelled } = rig();
    queue.apply([{ id: "a", request: request(30) }]);
    expect(calls).toHaveLength(1);
    queue.update([{ id: "a", request: request(31) }]);
    await vi.advanceTimersByTimeAsync(MATTE_DEBOUNCE_MS - 1);
    expect(cancelled).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(cancelled).toEqual([calls[0].jobId]);
    expect(calls).toHaveLength(2);
    expect(calls[1].request.start).toBe(31);
    // The cancelled job's late answer changes nothing.
    calls[0].settle(true);
    await vi.runAllTimersAsync();
    expect(queue.state("a")?.status).toBe("running");
    queue.close();
    expect(cancelled).toEqual([calls[0].jobId, calls[1].jobId]);
  });
});

describe("matte preview requests of the slots", () => {
  // Two cut ranges: a.mp4 10–14 s plays at 0–4 s of the output, b.mp4 30–33 s at 4–7 s.
  const ranges = [
    { sourcePath: "/a.mp4", start: 10, end: 14 },
    { sourcePath: "/b.mp4", start: 30, end: 33 },
  ];
  const frame = { width: 540, height: 960 };
  const slotAt = (start: number, duration: number) => ({
    id: `m${start}`,
    start,
    duration,
    brollPath: "/broll.mp4",
  });

  it.each([
    ["inside one range", slotAt(1, 2), { sourcePath: "/a.mp4", start: 11, end: 13 }],
    [
      "crossing a cut: the part before it",
      slotAt(2.5, 3),
      { sourcePath: "/a.mp4", start: 12.5, end: 14 },
    ],
    ["in the second range", slotAt(4.5, 2), { sourcePath: "/b.mp4", start: 30.5, end: 32.5 }],
    ["crossing a cut with under 0.8 s before it", slotAt(3.5, 2), null],
  ])("%s", (_name, item, expected) => {
    const [slot] = matteSlotsOf([item], ranges, 0, frame);
    if (expected === null) expect(slot).toBeUndefined();
    else
      expect(slot!.request).toEqual({
        ...expected,
        brollPath: "/broll.mp4",
        zoom: 1.15,
        width: 540,
        height: 960,
        fit: "crop-center",
      });
  });
});
