import { afterEach, describe, expect, it, vi } from "vitest";
import { ErrorBoundary } from "./ErrorBoundary";
import { draw } from "../ui/testing";

function Broken({ fail }: { fail: boolean }) {
  if (fail) throw new Error("screen broke");
  return <p>fine</p>;
}

afterEach(() => {
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

describe("error boundary", () => {
  it("shows the failure screen, reports once, and draws again on a new path", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const onError = vi.fn();
    const drawn = await draw(
      <ErrorBoundary resetKey="/a" onError={onError}>
        <Broken fail />
      </ErrorBoundary>,
    );
    expect(drawn.container.textContent).toContain("หน้านี้มีปัญหา แสดงผลไม่ได้");
    expect(drawn.container.querySelector('a[href="#/"]')?.textContent).toBe("กลับหน้าแรก");
    expect(onError).toHaveBeenCalledTimes(1);
    expect((onError.mock.calls[0][0] as Error).message).toBe("screen broke");
    expect(onError.mock.calls[0][1]).toContain("Broken");

    await drawn.rerender(
      <ErrorBoundary resetKey="/a" onError={onError}>
        <Broken fail={false} />
      </ErrorBoundary>,
    );
    expect(drawn.container.textContent).toContain("หน้านี้มีปัญหา");

    await drawn.rerender(
      <ErrorBoundary resetKey="/b" onError={onError}>
        <Broken fail={false} />
      </ErrorBoundary>,
    );
    expect(drawn.container.textContent).toBe("fine");
    await drawn.unmount();
  });
});
