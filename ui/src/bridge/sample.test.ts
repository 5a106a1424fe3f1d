import { afterEach, describe, expect, it } from "vitest";
import { sampleDownload } from "./files";
import { FakeShell, uninstallShell } from "./testing";

afterEach(() => uninstallShell());

const entry = {
  url: "https://download.zorvik.app/s/cafe-01.jpg",
  file: "cafe-01.jpg",
  sha256: "ab",
  bytes: 10,
};

describe("the sample download client", () => {
  it("sends the entry under the job id and checks the saved path it answers", async () => {
    const shell = new FakeShell({ answer: () => "/p/sample/cafe-01.jpg" }).install();
    await expect(sampleDownload("/p", entry, "sample-1")).resolves.toBe("/p/sample/cafe-01.jpg");
    expect(shell.calls[0]).toMatchObject({
      cmd: "sample_download",
      args: { projectDir: "/p", ...entry, jobId: "sample-1" },
    });
    new FakeShell({ answer: () => ({ path: 1 }) }).install();
    await expect(sampleDownload("/p", entry, "sample-2")).rejects.toMatchObject({
      code: "internal",
    });
  });

  it("is refused outside the app", async () => {
    await expect(sampleDownload("/p", entry, "sample-3")).rejects.toMatchObject({
      code: "unsupported",
    });
  });
});
