// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  projectJobLine,
  remainingSeconds,
  remainingText,
  renderChecklist,
  throttle,
} from "./timing";
import type { Job } from "./tracker";

const job = (over: Partial<Job>): Job => ({
  id: "j",
  kind: "stories",
  projectId: "p1",
  label: "AI ดูฟุตเทจและเสนอเรื่อง",
  phase: "",
  phases: [],
  status: "running",
  pct: 0,
  startedAt: 0,
  message: "",
  ...over,
});

afterEach(() => vi.useRealTimers());

describe("job timing", () => {
  it.each([
    ["the estimate it was given", job({ etaAt: 30_000 }), 10_000, 20],
    ["its own pace past 8 % after 3 s", job({ pct: 20 }), 10_000, 40],
    ["the kind's typical time before that", job({ pct: 5 }), 10_000, 80],
    ["the typical time while waiting for the AI", job({ pct: 50, waitSince: 1 }), 10_000, 80],
    ["nothing for a kind without one", job({ kind: "import" }), 1000, null],
  ])("uses %s", (_name, record, now, seconds) => {
    expect(remainingSeconds(record, now)).toBe(seconds);
  });

  it("says the remaining time in words", () => {
    expect(remainingText(5)).toBe("อีกสักครู่");
    expect(remainingText(59)).toBe("ไม่ถึงนาที");
    expect(remainingText(150)).toBe("ราว 3 นาที");
    expect(remainingText(null)).toBeNull();
  });

  it("prefers a render in the project's line, cyan, with its percent", () => {
    const jobs = {
      a: job({ id: "a", startedAt: 5, label: "AI ทำ Storyboard" }),
      b: job({ id: "b", kind: "render", startedAt: 1, label: "ตัดต่อ คลิป · 9:16", pct: 41.6 }),
    };
    expect(projectJobLine(jobs, "p1")).toEqual({ text: "ตัดต่อ คลิป · 9:16 42%", tone: "cyan" });
    expect(projectJobLine({ a: jobs.a }, "p1")).toEqual({
      text: "AI ทำ Storyboard",
      tone: "purple",
    });
    expect(projectJobLine(jobs, "p2")).toBeNull();
  });

  it("ticks the render checklist off by phase", () => {
    const states = (record: Parameters<typeof renderChecklist>[0]) =>
      renderChecklist(record)
        .map((row) => row.state)
        .join(" ");
    expect(states(null)).toBe("todo todo todo todo todo todo");
    expect(states({ status: "running", phase: "probe" })).toBe("done done active todo todo todo");
    expect(states({ status: "running", phase: "odd" })).toBe("active todo todo todo todo todo");
    expect(states({ status: "done", phase: "done" })).toBe("done done done done done done");
  });

  it("throttles to the latest value once per period", () => {
    vi.useFakeTimers();
    const seen: number[] = [];
    const update = throttle((value: number) => seen.push(value), 120);
    update(1);
    update(2);
    update(3);
    expect(seen).toEqual([1]);
    vi.advanceTimersByTime(120);
    expect(seen).toEqual([1, 3]);
    update(4);
    update.flush();
    update(5);
    update.cancel();
    vi.advanceTimersByTime(500);
    expect(seen).toEqual([1, 3, 4]);
  });
});
