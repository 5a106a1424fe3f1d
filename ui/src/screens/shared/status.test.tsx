import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter } from "react-router";
import type { Job } from "../../flow/tracker";
import { byText, click, draw, type Drawn } from "../../ui/testing";
import { CostLine, ErrorBox, JobProgressRow } from "./StatusWidgets";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
});

const job = (over: Partial<Job>): Job => ({
  id: "j",
  kind: "stories",
  projectId: "p1",
  label: "AI ดูฟุตเทจและเสนอเรื่อง",
  phase: "",
  phases: [],
  status: "running",
  pct: 1,
  startedAt: Date.now(),
  message: "",
  ...over,
});

describe("status widgets", () => {
  it("show an error with its hint, detail, link, retry and close", async () => {
    const retry = vi.fn();
    const dismiss = vi.fn();
    drawn = await draw(
      <MemoryRouter>
        <ErrorBox
          error={{
            code: "no_key",
            message: "ยังไม่ได้ใส่ key",
            hint: "ใส่ key ในตั้งค่า",
            detail: "401",
            link: { to: "/settings?section=ai", label: "ไปที่ตั้งค่า AI" },
          }}
          onRetry={retry}
          onDismiss={dismiss}
        />
      </MemoryRouter>,
    );
    const box = drawn.container.querySelector('[role="alert"]')!;
    expect(box.textContent).toContain("ใส่ key ในตั้งค่า");
    expect(box.textContent).toContain("รายละเอียด (สำหรับส่งให้ทีมงาน)");
    await click(byText(box as HTMLElement, "button", "ลองใหม่"));
    await click(box.querySelector('[aria-label="ปิด"]')!);
    expect(retry).toHaveBeenCalledOnce();
    expect(dismiss).toHaveBeenCalledOnce();
  });

  it("shows a waiting job's indeterminate bar and a running one's percent, bar at least 3 %", async () => {
    drawn = await draw(
      <>
        <JobProgressRow job={job({ id: "w", waitSince: Date.now() })} />
        <JobProgressRow
          job={job({ id: "r", kind: "script-revise", pct: 1, message: "กำลังอ่าน" })}
          onCancel={() => {}}
        />
      </>,
    );
    const [waiting, running] = drawn.container.querySelectorAll<HTMLElement>(".job-row");
    expect(waiting.textContent).toContain("รอ AI ตอบ… 0:00");
    expect(waiting.querySelector<HTMLElement>(".job-row__bar")!.style.width).toBe("30%");
    expect(running.textContent).toContain("1%");
    expect(running.textContent).toContain("ไม่ถึงนาที");
    expect(running.querySelector<HTMLElement>(".job-row__bar")!.style.width).toBe("3%");
    expect(running.textContent).toContain("กำลังอ่าน");
    expect(byText(running, "button", "ยกเลิก")).toBeTruthy();
  });

  it("draws no cost line without text or the stub", async () => {
    drawn = await draw(<CostLine />);
    expect(drawn.container.textContent).toBe("");
  });
});
