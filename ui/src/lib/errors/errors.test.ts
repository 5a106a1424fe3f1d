import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import {
  AI_SETTINGS_LINK,
  CrashReporter,
  crashSetEnabled,
  crashSettings,
  describeThrown,
  isCancelled,
  JobCrashTracker,
  sanitizeRoute,
  toDisplayError,
} from "./index";

const FFMPEG_MISSING_HINT =
  "ไม่พบโปรแกรมตัดต่อ (ffmpeg) ในเครื่อง ติดตั้งแอปเวอร์ชันเต็มใหม่ หรือติดตั้ง ffmpeg แล้วเปิดแอปอีกครั้ง";

describe("toDisplayError", () => {
  it.each([
    [
      "an io error about ffprobe",
      { code: "io", message: "failed to start FFprobe: not found", status: 0 },
      {
        code: "ffmpeg_missing",
        message: "failed to start FFprobe: not found",
        hint: FFMPEG_MISSING_HINT,
      },
    ],
    [
      "an io error whose detail names ffmpeg",
      { code: "io", message: "อ่านไฟล์ไม่ได้", detail: "spawn ffmpeg ENOENT" },
      {
        code: "ffmpeg_missing",
        message: "อ่านไฟล์ไม่ได้",
        hint: FFMPEG_MISSING_HINT,
        detail: "spawn ffmpeg ENOENT",
      },
    ],
    [
      "a plain io error",
      { code: "io", message: "disk full" },
      { code: "io", message: "disk full", hint: "ตรวจว่าดิสก์ยังมีที่ว่างและไฟล์ไม่ได้เปิดอยู่ในโปรแกรมอื่น" },
    ],
    [
      "a code with a settings link, its details and reason",
      { code: "no_key", message: "", details: ["a", "b"], reason: "r" },
      {
        code: "no_key",
        message: "เกิดข้อผิดพลาด ลองใหม่อีกครั้ง",
        hint: "ใส่ ElevenLabs key ในตั้งค่า AI ก่อน (ใช้ถอดเสียงและพากย์)",
        link: AI_SETTINGS_LINK,
        reason: "r",
        detail: "a\nb",
      },
    ],
    [
      "a record with its own hint",
      { code: "rorov_update_required", message: "m", hint: "own" },
      {
        code: "rorov_update_required",
        message: "m",
        hint: "own",
        link: { to: "/settings?section=upd", label: "ไปที่อัปเดตแอป" },
      },
    ],
    [
      "a cancellation",
      { code: "cancelled", message: "ยกเลิกแล้ว" },
      { code: "cancelled", message: "ยกเลิกแล้ว" },
    ],
    ["a string", "บันทึกไม่ได้", { code: "internal", message: "บันทึกไม่ได้" }],
    ["an Error", new Error("boom"), { code: "internal", message: "boom" }],
    ["a number", 7, { code: "internal", message: "เกิดข้อผิดพลาด ลองใหม่อีกครั้ง" }],
    [
      "a code with no table row",
      { code: "weird" },
      { code: "weird", message: "เกิดข้อผิดพลาด ลองใหม่อีกครั้ง" },
    ],
  ])("shows %s", (_case, thrown, expected) => {
    expect(toDisplayError(thrown)).toEqual(expected);
  });

  it("uses the caller's fallback and never inherits hints through the prototype", () => {
    expect(toDisplayError(null, "ทำไม่สำเร็จ")).toEqual({ code: "internal", message: "ทำไม่สำเร็จ" });
    expect(toDisplayError({ code: "toString" }).hint).toBeUndefined();
  });

  it("treats only a record coded cancelled as a cancellation", () => {
    expect(isCancelled({ code: "cancelled", message: "" })).toBe(true);
    expect(isCancelled("cancelled")).toBe(false);
    expect(isCancelled(null)).toBe(false);
  });
});

describe("describeThrown", () => {
  it.each([
    ["a TypeError", new TypeError("x"), { name: "TypeError", message: "x" }],
    ["a string", "oops", { name: "Error", message: "oops" }],
    ["a coded object", { code: "io" }, { name: "Error", message: "io" }],
    [
      "a bare object",
      { name: "Custom", stack: "s" },
      { name: "Custom", message: "non-Error value thrown", stack: "s" },
    ],
    ["undefined", undefined, { name: "Error", message: "undefined" }],
  ])("describes %s", (_case, thrown, expected) => {
    expect(describeThrown(thrown)).toMatchObject(expected);
  });
});

describe("sanitizeRoute", () => {
  it.each([
    ["/project/abc123/render?section=x&token=1", "/project/:id/render?section=x"],
    ["/channel/c-9/style", "/channel/:id/style"],
    ["/settings?section=ai", "/settings?section=ai"],
    ["/settings?section=AI", "/settings"],
    ["/settings?section=" + "a".repeat(21), "/settings"],
    ["/help/" + "x".repeat(41) + "/end", "/help/:long/end"],
    ["/projects/abc", "/projects/abc"],
    ["/", "/"],
  ])("%s → %s", (route, expected) => {
    expect(sanitizeRoute(route)).toBe(expected);
  });
});

describe("crash reports", () => {
  let shell: FakeShell;
  let now: number;
  let reporter: CrashReporter;
  const reports = () =>
    shell.calls
      .filter((call) => call.cmd === "crash_report")
      .map((call) => (call.args as { report: unknown }).report);
  const crumbs = () =>
    shell.calls
      .filter((call) => call.cmd === "crash_breadcrumb")
      .map((call) => (call.args as { text: string }).text);

  beforeEach(() => {
    shell = new FakeShell().install();
    shell.answer = (call) => call.cmd === "crash_report";
    now = 1_000_000;
    reporter = new CrashReporter(() => now);
  });
  afterEach(() => uninstallShell());

  it("reports the same crash in a loop once, whatever numbers it carries", () => {
    for (let index = 0; index < 50; index++) {
      reporter.reportException("error", new Error(`cannot read frame ${index}`));
      now += 10;
    }
    expect(reports()).toHaveLength(1);
  });

  it("sends at most 20 reports in ten minutes, then more once the window has passed", () => {
    const sent = Array.from({ length: 25 }, (_, index) => {
      now += 1000;
      return reporter.reportCrash({
        kind: "error",
        name: "Error",
        message: `crash ${"x".repeat(index)}`,
      });
    });
    expect(sent.filter(Boolean)).toHaveLength(20);
    expect(reports()).toHaveLength(20);
    // A dropped report was not recorded, so it goes out once the window allows.
    now += 600_000;
    expect(
      reporter.reportCrash({ kind: "error", name: "Error", message: `crash ${"x".repeat(24)}` }),
    ).toBe(true);
  });

  it("carries the sanitised route unless the report has its own", () => {
    reporter.trackRoute("/project/abc123/render?section=x&token=1");
    reporter.reportCrash({ kind: "error", name: "Error", message: "a" });
    reporter.reportCrash({ kind: "render", name: "Error", message: "b", route: "/mine" });
    expect(reports().map((report) => (report as { route: string }).route)).toEqual([
      "/project/:id/render?section=x",
      "/mine",
    ]);
    expect(crumbs()).toEqual(["route /project/:id/render?section=x"]);
  });

  it("leaves a breadcrumb for every route change, even one that sanitises alike", () => {
    reporter.trackRoute("/project/a1/story");
    reporter.trackRoute("/project/a1/story");
    reporter.trackRoute("/project/b2/story");
    expect(crumbs()).toEqual(["route /project/:id/story", "route /project/:id/story"]);
  });

  it("leaves breadcrumbs for jobs and reports only the program's own failures", () => {
    const jobs = new JobCrashTracker(reporter);
    const detail = "ffmpeg line\n".repeat(500);
    jobs.observe([{ id: "transcribe-1", kind: "transcribe", status: "running" }]);
    jobs.observe([
      { id: "transcribe-1", kind: "transcribe", status: "error", error: { code: "no_key" } },
      { id: "render-1", kind: "render", status: "running" },
    ]);
    jobs.observe([
      { id: "transcribe-1", kind: "transcribe", status: "error", error: { code: "no_key" } },
      {
        id: "render-1",
        kind: "render",
        status: "error",
        error: { code: "ffmpeg_failed", message: "ตัดต่อไม่สำเร็จ", detail } as { code: string },
      },
    ]);
    expect(crumbs()).toEqual([
      "job transcribe running",
      "job transcribe error no_key",
      "job render running",
      "job render error ffmpeg_failed",
    ]);
    expect(reports()).toEqual([
      {
        kind: "job",
        name: "JobError",
        message: "ตัดต่อไม่สำเร็จ",
        jobKind: "render",
        code: "ffmpeg_failed",
        detail: detail.slice(-4000),
        route: "/",
      },
    ]);
  });

  it("leaves out the detail of codes whose detail does not help", () => {
    reporter.reportJobFailure("stories", {
      code: "provider_error",
      message: "m",
      detail: "secretish",
    });
    expect(reports()[0]).not.toHaveProperty("detail");
  });

  it("cuts breadcrumbs to 160 characters", () => {
    reporter.breadcrumb("ก".repeat(200));
    expect(crumbs()).toEqual(["ก".repeat(160)]);
  });

  it("answers true from reportCrashAndWait only when the back end did", async () => {
    expect(await reporter.reportCrashAndWait({ kind: "error", name: "E", message: "one" })).toBe(
      true,
    );
    shell.answer = () => false;
    expect(await reporter.reportCrashAndWait({ kind: "error", name: "E", message: "two" })).toBe(
      false,
    );
    shell.answer = () => {
      throw "Command crash_report not found";
    };
    expect(await reporter.reportCrashAndWait({ kind: "error", name: "E", message: "three" })).toBe(
      false,
    );
  });

  it("reports window errors and unhandled rejections that point at the program", () => {
    const stop = reporter.watchWindowErrors(window);
    window.dispatchEvent(
      new ErrorEvent("error", { message: "Script error", filename: "app.js", lineno: 3, colno: 7 }),
    );
    const reject = (reason: unknown) =>
      window.dispatchEvent(Object.assign(new Event("unhandledrejection"), { reason }));
    reject({ code: "no_key", message: "ยังไม่มี key" });
    reject({ code: "invalid_output", message: "bad json" });
    reject(new Error("plain"));
    stop();
    reject(new Error("after stop"));
    expect(reports()).toMatchObject([
      { kind: "error", message: "Script error", stack: "at app.js:3:7" },
      { kind: "unhandledrejection", message: "bad json" },
      { kind: "unhandledrejection", name: "Error", message: "plain" },
    ]);
  });

  it("sends nothing and leaves no breadcrumb outside the shell, unless given a sender", async () => {
    uninstallShell();
    expect(reporter.reportCrash({ kind: "error", name: "E", message: "m" })).toBe(false);
    reporter.trackRoute("/settings");
    reporter.reportJobFailure("render", { code: "internal", message: "x" });
    expect(shell.calls).toEqual([]);

    const sent: unknown[] = [];
    const ok = await reporter.reportCrashAndWait(
      { kind: "error", name: "E", message: "m" },
      async (report) => {
        sent.push(report);
        return true;
      },
    );
    expect(ok).toBe(true);
    expect(sent).toEqual([{ kind: "error", name: "E", message: "m", route: "/settings" }]);
  });
});

describe("crash settings", () => {
  afterEach(() => uninstallShell());

  it("answers outside the shell without the back end", async () => {
    expect(await crashSettings()).toBeNull();
    expect(await crashSetEnabled(true)).toEqual({ enabled: true, active: false, pending: 0 });
  });

  it("passes the back end's answers and Thai refusals on", async () => {
    const shell = new FakeShell().install();
    shell.answer = (call) => {
      if (call.cmd === "crash_settings") throw "Command crash_settings not found";
      throw "ยังไม่พร้อม ลองใหม่อีกครั้ง";
    };
    expect(await crashSettings()).toBeNull();
    await expect(crashSetEnabled(false)).rejects.toThrow("ยังไม่พร้อม ลองใหม่อีกครั้ง");
    expect(shell.calls.map((call) => [call.cmd, call.args])).toEqual([
      ["crash_settings", {}],
      ["crash_set_enabled", { enabled: false }],
    ]);
  });
});
