// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { onJobProgress, newJobId, newStreamId, type JobPrefix, type ProgressEvent } from "./jobs";
import { mediaCancel } from "./media";
import { mediaImport } from "./mediaSources";

const PREFIXES: JobPrefix[] = [
  "job",
  "import",
  "stt",
  "render",
  "proxy",
  "stab",
  "vscan",
  "energy",
  "astats",
  "sttdl",
  "broll",
  "matte",
  "mattepv",
];
// The back end accepts 1 to 64 letters, digits, hyphens or underscores.
const BACKEND_RULE = /^[A-Za-z0-9_-]{1,64}$/;

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("newJobId", () => {
  it.each(PREFIXES)("%s: prefix, hyphen, 16 hex digits", (prefix) => {
    const id = newJobId(prefix);
    expect(id).toMatch(new RegExp(`^${prefix}-[0-9a-f]{16}$`));
    expect(id).toMatch(BACKEND_RULE);
  });

  it("defaults to the job prefix and differs between calls", () => {
    expect(newJobId()).toMatch(/^job-[0-9a-f]{16}$/);
    expect(newJobId()).not.toBe(newJobId());
  });

  it("uses 12 base-36 characters when the page has no UUID source", () => {
    vi.stubGlobal("crypto", {});
    const id = newJobId("render");
    expect(id).toMatch(/^render-[0-9a-z]{12}$/);
    expect(id).toMatch(BACKEND_RULE);
  });
});

describe("newStreamId", () => {
  it("is s + base-36 time + hyphen + counter, agent- for the agent", () => {
    const first = newStreamId();
    const second = newStreamId();
    expect(first).toMatch(/^s[0-9a-z]+-\d+$/);
    expect(Number(second.split("-")[1])).toBe(Number(first.split("-")[1]) + 1);
    expect(newStreamId("agent")).toMatch(/^agent-[0-9a-z]+-\d+$/);
  });
});

describe("mock progress run", () => {
  it("reports four ticks per phase and then done", async () => {
    const jobId = newJobId("import");
    const seen: ProgressEvent[] = [];
    const stop = onJobProgress(jobId, (progress) => seen.push(progress));
    await mediaImport("/p", ["/a.mp4"], jobId);
    stop();
    expect(seen.map((progress) => [progress.phase, progress.pct])).toEqual([
      ["probe", 8.3],
      ["probe", 16.7],
      ["probe", 25],
      ["probe", 33.3],
      ["thumbs", 41.7],
      ["thumbs", 50],
      ["thumbs", 58.3],
      ["thumbs", 66.7],
      ["audio", 75],
      ["audio", 83.3],
      ["audio", 91.7],
      ["audio", 100],
      ["done", 100],
    ]);
  });

  it("stops a cancelled job with the cancelled error", async () => {
    const jobId = newJobId("import");
    const run = mediaImport("/p", ["/a.mp4"], jobId);
    const outcome = run.catch((error: unknown) => error);
    expect(await mediaCancel(jobId)).toBe(true);
    expect(await outcome).toEqual({ code: "cancelled", message: "ยกเลิกงานแล้ว", status: 0 });
    expect(await mediaCancel(jobId)).toBe(false);
  });

  it("ignores events after the subscription ends", async () => {
    const jobId = newJobId("import");
    const seen: ProgressEvent[] = [];
    const stop = onJobProgress(jobId, (progress) => {
      seen.push(progress);
      stop();
    });
    await mediaImport("/p", [], jobId);
    expect(seen).toHaveLength(1);
  });
});
