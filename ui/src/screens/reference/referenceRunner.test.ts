// The steps of a reference entry against a scripted shell: one step at a time per entry, the
// download's file and title kept through the analysis that follows, a failure beside the result.
import { afterEach, describe, expect, it } from "vitest";
import { installInternals } from "../../bridge/internals";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import type { ReferenceEntry } from "./referenceRules";
import { processReference, type UpdateEntry } from "./referenceRunner";

afterEach(() => uninstallShell());

function list(entries: ReferenceEntry[]) {
  let current = entries;
  const update: UpdateEntry = (id, change) => {
    current = current.map((e) => (e.id === id ? change(e) : e));
  };
  return { update, get: () => current };
}

const link: ReferenceEntry = {
  id: "ref-1",
  kind: "link",
  value: "https://www.tiktok.com/@a/video/1",
  label: "tiktok.com",
  addedAt: "2026-01-01T00:00:00.000Z",
  status: "pending",
};

describe("reference steps", () => {
  it("downloads a link, then analyses the file while a second request is ignored", async () => {
    let settle: (reply: unknown) => void = () => {};
    let asked: () => void = () => {};
    const analysing = new Promise<void>((resolve) => (asked = resolve));
    const shell = new FakeShell({
      answer: ({ cmd }) => {
        if (cmd === "reference_clips_dir") return "/data/reference-clips";
        if (cmd === "link_import_fetch")
          return {
            path: "/data/reference-clips/footage/a.mp4",
            fileName: "a.mp4",
            id: "a",
            title: "ร้าน",
            duration: 30,
            uploader: null,
            extractor: "youtube",
            webpageUrl: "https://www.youtube.com/watch?v=a",
            license: null,
            size: 1000,
            cached: false,
          };
        if (cmd === "reference_analyze") {
          asked();
          return new Promise((resolve) => (settle = resolve));
        }
        return null;
      },
    });
    installInternals(shell);
    const refs = list([link]);
    const first = processReference(link, refs.update);
    await processReference(link, refs.update);
    await analysing;
    // Still analysing: asking again starts nothing.
    await processReference({ ...link, localPath: "/x/a.mp4" }, refs.update);
    settle({ fileName: "a.mp4" });
    await first;
    const names = shell.calls.map((c) => c.cmd).filter((cmd) => !cmd.startsWith("plugin:"));
    expect(names).toEqual(["reference_clips_dir", "link_import_fetch", "reference_analyze"]);
    // The reply is not an analysis: the entry keeps its download and reads as failed.
    const [entry] = refs.get();
    expect(entry).toMatchObject({
      label: "ร้าน",
      localPath: "/data/reference-clips/footage/a.mp4",
      status: "error",
    });
    expect(entry!.error).toBe("ข้อมูลที่ได้จากแอปไม่ถูกต้อง ลองใหม่อีกครั้ง");
  });
});
