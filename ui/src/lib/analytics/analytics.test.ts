import { createElement } from "react";
import { act } from "react";
import { createRoot } from "react-dom/client";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import {
  AnalyticsHost,
  checkEvent,
  CONSENT_DELAY_MS,
  readBoolPref,
  screenOfPath,
  UsageAnalytics,
} from "./index";

describe("checkEvent", () => {
  it.each([
    ["fps given as text", "render_start", { resolution: "1080p", fps: "30", codec: "h264" }, null],
    [
      "fps rounded to two decimals",
      "render_start",
      { resolution: "1080p", fps: 29.976, codec: "h264" },
      { resolution: "1080p", fps: 29.98, codec: "h264", language: "th" },
    ],
    ["an infinite number", "screen_time", { screen: "home", engagement_time_msec: Infinity }, null],
    ["a value outside its list", "export", { kind: "mov" }, null],
    ["a number as a boolean", "analytics_consent", { granted: 1 }, null],
    [
      "a code with a space",
      "app_error",
      { error_code: "ffmpeg failed", area: "render" },
      { error_code: "other", area: "render", language: "th" },
    ],
    [
      "an upper-case code",
      "app_error",
      { error_code: " FFMPEG_MISSING ", area: "media" },
      { error_code: "ffmpeg_missing", area: "media", language: "th" },
    ],
    [
      "a code that is not text",
      "voice_clone_fail",
      { error_code: 404 },
      { error_code: "other", language: "th" },
    ],
    [
      "absent and undeclared parameters",
      "help_open",
      { place: "menu", screen: null, title: "โปรเจกต์ลับ", language: "en" },
      { place: "menu", language: "en" },
    ],
    ["an unknown event", "project_title", { title: "x" }, null],
    ["an inherited name", "toString", {}, null],
  ])("%s", (_case, name, params, expected) => {
    const event = checkEvent(name, params);
    expect(event === null ? null : event.params).toEqual(expected);
  });
});

describe("screenOfPath", () => {
  it.each([
    ["/", "home"],
    ["", "home"],
    ["/settings", "settings"],
    ["/channel/c1/style", "channel"],
    ["/project/p1/storyboard", "storyboard"],
    ["/project/p1/export/", "export"],
    ["/project/p1", "other"],
    ["/help", "other"],
  ])("%s → %s", (path, screen) => {
    expect(screenOfPath(path)).toBe(screen);
  });
});

type SentEvent = { name: string; params: Record<string, unknown> };
const eventsOf = (args: unknown) => (args as { events?: SentEvent[] }).events ?? [];

describe("usage analytics", () => {
  let shell: FakeShell;
  let now: number;
  let analytics: UsageAnalytics;
  const sent = () => shell.calls.flatMap((call) => eventsOf(call.args));

  beforeEach(() => {
    localStorage.clear();
    shell = new FakeShell().install();
    now = 10_000;
    analytics = new UsageAnalytics(() => now);
  });
  afterEach(() => {
    uninstallShell();
    vi.restoreAllMocks();
  });

  it("sends nothing before consent, and counts screen time only from the moment of consent", () => {
    analytics.start();
    analytics.enterPath("/");
    now += 60_000;
    analytics.track("app_error", { error_code: "x", area: "app" });
    analytics.enterPath("/settings");
    now += 120_000;
    expect(shell.calls).toEqual([]);

    analytics.setConsent(true);
    expect(sent().map((event) => event.name)).toEqual([
      "analytics_consent",
      "app_first_open",
      "app_open",
    ]);
    expect(sent()[0].params).toEqual({ granted: true, language: "th" });
    expect(shell.calls.every((call) => eventsOf(call.args).length === 1)).toBe(true);

    now += 5_000;
    analytics.enterPath("/project/p1/script", () => "footage-vo");
    expect(sent().slice(3)).toEqual([
      {
        name: "screen_time",
        params: { screen: "settings", engagement_time_msec: 5000, language: "th" },
      },
      { name: "app_screen", params: { screen: "script", mode: "footage-vo", language: "th" } },
    ]);
    expect(localStorage.getItem("zorvik.pref.zv.analytics.events")).toBe("1");
    expect(localStorage.getItem("zorvik.pref.zv.analytics.asked")).toBe("yes");
    expect(localStorage.getItem("zorvik.pref.zv.analytics.first")).toBe("sent");
  });

  it("refusing after agreeing clears the queue once and stops everything", () => {
    analytics.enterPath("/");
    analytics.setConsent(true);
    shell.calls = [];
    now += 1_000;
    analytics.setConsent(false);
    now += 1_000;
    analytics.track("app_open");
    analytics.enterPath("/settings");
    expect(shell.calls.map((call) => call.cmd)).toEqual(["analytics_clear"]);
    expect(localStorage.getItem("zorvik.pref.zv.analytics.asked")).toBe("no");

    // Agreeing again starts a fresh count; the earlier screen time is gone.
    shell.calls = [];
    now += 30_000;
    analytics.setConsent(true);
    now += 2_000;
    analytics.enterPath("/project/p1/render", () => "made-up");
    expect(sent().map((event) => event.name)).toEqual([
      "analytics_consent",
      "app_open",
      "screen_time",
      "app_screen",
    ]);
    expect(sent()[2].params.engagement_time_msec).toBe(2000);
    expect(sent()[3].params.mode).toBe("unknown");
  });

  it("reports the open at start once, marking an older installation as existing", () => {
    localStorage.setItem("zorvik.pref.zv.analytics.events", "1");
    analytics.start();
    analytics.start();
    expect(sent().map((event) => event.name)).toEqual(["app_open"]);
    expect(localStorage.getItem("zorvik.pref.zv.analytics.first")).toBe("existing");
  });

  it("sends nothing outside the app even with consent, and never throws", () => {
    uninstallShell();
    localStorage.setItem("zorvik.pref.zv.analytics.events", "1");
    expect(() => {
      analytics.start();
      analytics.track("app_open");
      analytics.setConsent(false);
    }).not.toThrow();
    expect(shell.calls).toEqual([]);
  });

  it("reads a failing storage as the default", () => {
    localStorage.setItem("zorvik.pref.zv.analytics.events", "1");
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(readBoolPref("zv.analytics.events", false)).toBe(false);
    analytics.track("app_open");
    expect(shell.calls).toEqual([]);
  });
});

describe("AnalyticsHost", () => {
  afterEach(() => {
    uninstallShell();
    vi.useRealTimers();
  });

  it("asks inside the app after the delay and sends once the user agrees", async () => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    localStorage.clear();
    vi.useFakeTimers();
    const shell = new FakeShell().install();
    const container = document.createElement("div");
    document.body.append(container);
    const root = createRoot(container);
    await act(async () => {
      root.render(
        createElement(
          MemoryRouter,
          { initialEntries: ["/project/p1/footage"] },
          createElement(AnalyticsHost, { readMode: () => "footage" }),
        ),
      );
    });
    await act(async () => {
      vi.advanceTimersByTime(CONSENT_DELAY_MS - 1);
    });
    expect(container.textContent).toBe("");
    await act(async () => {
      vi.advanceTimersByTime(1);
    });
    expect(container.querySelector("[role=dialog]")?.textContent).toContain(
      "ช่วยพัฒนา Zorvik ด้วยการส่งสถิติการใช้งาน (หน้าไหน กดอะไร สำเร็จหรือไม่) ผูกกับบัญชีแบบไม่ระบุชื่อ · ไม่ส่งชื่อโปรเจกต์ บท ไฟล์ หรือข้อความ",
    );
    expect(shell.calls).toEqual([]);

    const agree = Array.from(container.querySelectorAll("button")).find(
      (button) => button.textContent === "อนุญาต",
    );
    await act(async () => agree?.click());
    expect(container.textContent).toBe("");
    expect(shell.calls.map((call) => eventsOf(call.args)[0].name)).toEqual([
      "analytics_consent",
      "app_first_open",
      "app_open",
    ]);
    act(() => root.unmount());
    container.remove();
  });
});
