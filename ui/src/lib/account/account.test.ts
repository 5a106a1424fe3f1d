import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RorovAccountStatus, RorovSignInPoll } from "../../bridge";
import { resetRorovMock, uninstallShell } from "../../bridge/testing";
import { checkEndpoint } from "../../bridge/fake/rorov";
import { rorovGetEndpoints, rorovSetEndpoints } from "../../bridge";
import type { Project } from "../project/types";
import { SAMPLE_PROJECT_ID } from "../project/sample";
import { AccountController, type AccountClient, signInDeadline } from "./state";
import { startUsageReporters, usageCounts } from "./usage";
import { markWelcomeSeen, resetWelcomeMemory, shouldWelcome, welcomeSeen } from "./welcome";

function status(change: Partial<RorovAccountStatus> = {}): RorovAccountStatus {
  return {
    signedIn: false,
    account: null,
    email: null,
    name: null,
    hasPicture: false,
    machineOk: true,
    device: "ready",
    pellacor: null,
    endpoints: {
      accountApi: "https://a.example",
      relay: "https://r.example",
      accountApiSource: "default",
      relaySource: "default",
    },
    error: null,
    devLogin: false,
    ...change,
  };
}

const signedIn = status({ signedIn: true, account: "acc-1", email: "a@example.com" });

/** A client whose answers the test sets; polls answer from a queue (pending when empty). */
function scriptedClient() {
  const polls: (RorovSignInPoll | Error)[] = [];
  const pollCalls: string[] = [];
  let expiresAt: number | null = null;
  let login = 0;
  let current = status();
  const client: AccountClient = {
    status: vi.fn(async () => current),
    refresh: vi.fn(async () => current),
    signInStart: vi.fn(async () => ({
      login: `login-${++login}`,
      url: "https://sign.example/x",
      expiresAt,
      opened: true,
    })),
    signInPoll: vi.fn(async (id: string) => {
      pollCalls.push(id);
      const next = polls.shift() ?? { state: "pending", message: "รอ", status: null };
      if (next instanceof Error) throw next;
      return next;
    }),
    devSignIn: vi.fn(async () => signedIn),
    signOut: vi.fn(async () => status()),
  };
  return {
    client,
    polls,
    pollCalls,
    setExpiresAt: (value: number | null) => (expiresAt = value),
    setStatus: (value: RorovAccountStatus) => (current = value),
  };
}

/** Lets the timers of `ms` and the promises they start run. */
async function advance(ms: number): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms);
}

describe("sign-in state machine", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-10-21T10:00:00Z"));
  });
  afterEach(() => vi.useRealTimers());

  it("waits in the browser, shows pending notes and takes the status when done", async () => {
    const script = scriptedClient();
    const announced: boolean[] = [];
    const account = new AccountController(script.client, { announce: (s) => announced.push(s) });
    await account.reload();
    script.polls.push({ state: "pending", message: "ยังไม่เสร็จ", status: null });
    script.polls.push({ state: "done", message: null, status: signedIn });

    await account.signIn();
    expect(account.state.phase).toEqual({
      kind: "waiting",
      url: "https://sign.example/x",
      opened: true,
      note: null,
    });
    await advance(2000);
    expect(account.state.phase).toMatchObject({ kind: "waiting", note: "ยังไม่เสร็จ" });
    await advance(2000);
    expect(account.state.phase).toEqual({ kind: "idle" });
    expect(account.state.status?.signedIn).toBe(true);
    expect(announced).toEqual([true]);
    await advance(10_000);
    expect(script.pollCalls).toHaveLength(2);
  });

  it("ends at the service's earlier expiry, not after ten minutes", async () => {
    const script = scriptedClient();
    const account = new AccountController(script.client, { announce: () => {} });
    script.setExpiresAt(Date.now() / 1000 + 120);
    await account.signIn();
    await advance(120_000);
    expect(account.state.phase.kind).toBe("waiting");
    await advance(2000);
    expect(account.state.phase).toEqual({ kind: "idle" });
    expect(account.state.error).toBe("หมดเวลาเข้าสู่ระบบแล้ว (เกิน 10 นาที) กดเข้าสู่ระบบด้วย Google อีกครั้ง");
    const polls = script.pollCalls.length;
    await advance(60_000);
    expect(script.pollCalls.length).toBe(polls);
  });

  it.each([
    ["an expiry in the past", -30, 10 * 60_000],
    ["an expiry after ten minutes", 3600, 10 * 60_000],
    ["no expiry", null, 10 * 60_000],
    ["an expiry in two minutes", 120, 120_000],
  ])("deadline with %s", (_name, offset, limit) => {
    const now = Date.parse("2026-10-21T10:00:00Z");
    expect(signInDeadline(now, offset === null ? null : now / 1000 + offset)).toBe(now + limit);
  });

  it("ignores a late poll answer of a cancelled attempt", async () => {
    const script = scriptedClient();
    const account = new AccountController(script.client, { announce: () => {} });
    let answerFirst!: (poll: RorovSignInPoll) => void;
    vi.mocked(script.client.signInPoll).mockImplementationOnce(
      (id) =>
        new Promise((resolve) => {
          script.pollCalls.push(id);
          answerFirst = resolve;
        }),
    );
    await account.signIn();
    await advance(2000);
    expect(script.pollCalls).toEqual(["login-1"]);

    account.cancel();
    expect(account.state.phase).toEqual({ kind: "idle" });
    await account.signIn();
    answerFirst({ state: "expired", message: "หมดเวลา", status: null });
    await advance(0);
    expect(account.state.phase.kind).toBe("waiting");
    expect(account.state.error).toBeNull();
    await advance(2000);
    expect(script.pollCalls).toEqual(["login-1", "login-2"]);
  });

  it.each([
    [
      "another state with its message",
      { state: "failed", message: "บัญชีถูกระงับ", status: null },
      "บัญชีถูกระงับ",
    ],
    [
      "another state without a message",
      { state: "expired", message: null, status: null },
      "เข้าสู่ระบบไม่สำเร็จ ลองใหม่อีกครั้ง",
    ],
    ["a failing poll", new Error("network"), "เข้าสู่ระบบไม่สำเร็จ ลองใหม่อีกครั้ง"],
  ] as const)("ends on %s", async (_name, answer, text) => {
    const script = scriptedClient();
    const account = new AccountController(script.client, { announce: () => {} });
    script.polls.push(answer as RorovSignInPoll | Error);
    await account.signIn();
    await advance(2000);
    expect(account.state.phase).toEqual({ kind: "idle" });
    expect(account.state.error).toBe(text);
  });

  it("reports a failed start with the error's own message, else the fallback", async () => {
    const script = scriptedClient();
    const account = new AccountController(script.client, { announce: () => {} });
    vi.mocked(script.client.signInStart).mockRejectedValueOnce({
      code: "rorov_offline",
      message: "ต่ออินเทอร์เน็ตไม่ได้",
    });
    await account.signIn();
    expect(account.state).toMatchObject({ phase: { kind: "idle" }, error: "ต่ออินเทอร์เน็ตไม่ได้" });
    vi.mocked(script.client.signInStart).mockRejectedValueOnce("");
    await account.signIn();
    expect(account.state.error).toBe("เริ่มเข้าสู่ระบบไม่สำเร็จ ลองใหม่อีกครั้ง");
  });

  it("marks the session expired when a reload finds a signed-out code, until the next sign-in", async () => {
    const script = scriptedClient();
    const announced: boolean[] = [];
    const account = new AccountController(script.client, { announce: (s) => announced.push(s) });
    script.setStatus(signedIn);
    await account.reload();
    expect(announced).toEqual([]);

    script.setStatus(
      status({ error: { code: "rorov_device_signed_out", message: "เครื่องนี้ถูกนำออกแล้ว" } }),
    );
    window.addEventListener("focus", () => void account.reload(), { once: true });
    window.dispatchEvent(new Event("focus"));
    await advance(0);
    expect(account.state.expired).toBe(true);
    expect(announced).toEqual([false]);

    await account.devSignIn(" a@example.com ");
    expect(script.client.devSignIn).toHaveBeenCalledWith("a@example.com");
    expect(account.state.expired).toBe(false);
  });

  it("turns failures of the other actions into their texts", async () => {
    const script = scriptedClient();
    const account = new AccountController(script.client, { announce: () => {} });
    vi.mocked(script.client.status).mockRejectedValueOnce(new Error(""));
    await account.reload();
    expect(account.state.error).toBe("อ่านสถานะบัญชี Rorov ไม่สำเร็จ");
    vi.mocked(script.client.refresh).mockRejectedValueOnce(new Error("x"));
    await account.refresh();
    expect(account.state).toMatchObject({ error: "อ่านสถานะบัญชีไม่สำเร็จ", loading: false });
    vi.mocked(script.client.signOut).mockRejectedValueOnce(new Error("x"));
    expect(await account.signOut()).toBe(false);
    expect(account.state.error).toBe("ออกจากระบบไม่สำเร็จ ลองใหม่อีกครั้ง");
    vi.mocked(script.client.devSignIn).mockRejectedValueOnce(new Error("x"));
    await account.devSignIn("a@example.com");
    expect(account.state.error).toBe("ล็อกอินทดสอบไม่สำเร็จ");
    account.clearError();
    expect(account.state.error).toBeNull();
  });
});

describe("the page-local account mock", () => {
  afterEach(() => {
    uninstallShell();
    resetRorovMock();
  });

  it("signs in after two polls", async () => {
    vi.useFakeTimers();
    try {
      const account = new AccountController(undefined, { announce: () => {} });
      await account.reload();
      await account.signIn();
      await advance(2000);
      expect(account.state.status?.signedIn).toBe(false);
      await advance(2000);
      expect(account.state.status?.signedIn).toBe(true);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ["http://192.168.1.5:8080", null],
    ["ftp://example.com", null],
    ["https://", null],
    ["http://127.0.0.1:54321/", "http://127.0.0.1:54321"],
    ["http://localhost", "http://localhost"],
    ["http://[::1]:9000//", "http://[::1]:9000"],
    ["  https://staging.example.com/fn/  ", "https://staging.example.com/fn"],
    ["   ", undefined],
  ])("checks the address %s", (input, stored) => {
    if (stored === null)
      expect(() => checkEndpoint(input)).toThrow(
        "ที่อยู่เซิร์ฟเวอร์ต้องขึ้นต้นด้วย https:// (หรือ http://localhost สำหรับทดสอบในเครื่อง)",
      );
    else expect(checkEndpoint(input)).toBe(stored);
  });

  it("stores the addresses and goes back to the built-in ones on blanks", async () => {
    const saved = await rorovSetEndpoints("http://127.0.0.1:54321/", " ");
    expect(saved.saved).toEqual({ accountApi: "http://127.0.0.1:54321" });
    expect(saved.effective.accountApiSource).toBe("settings");
    await expect(rorovSetEndpoints("http://10.0.0.2", "")).rejects.toThrow(
      "ที่อยู่เซิร์ฟเวอร์ต้องขึ้นต้นด้วย https:// (หรือ http://localhost สำหรับทดสอบในเครื่อง)",
    );
    const back = await rorovSetEndpoints("", "");
    expect(back.effective).toMatchObject({ accountApiSource: "default", relaySource: "default" });
    expect((await rorovGetEndpoints()).saved).toEqual({});
  });
});

describe("welcome dialog", () => {
  beforeEach(() => {
    localStorage.clear();
    resetWelcomeMemory();
  });

  it("opens once for a signed-out Rorov user after onboarding", () => {
    const facts = { seen: false, signedIn: false, aiMode: "rorov", onboardingPending: false };
    expect(shouldWelcome(facts)).toBe(true);
    expect(shouldWelcome({ ...facts, aiMode: "custom" })).toBe(false);
    expect(shouldWelcome({ ...facts, signedIn: true })).toBe(false);
    expect(shouldWelcome({ ...facts, onboardingPending: true })).toBe(false);
    markWelcomeSeen();
    expect(welcomeSeen()).toBe(true);
    expect(localStorage.getItem("zorvik.signin.welcomeSeen.v1")).toBe("1");
    expect(shouldWelcome({ ...facts, seen: welcomeSeen() })).toBe(false);
  });
});

describe("usage reporters", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("pings 5 s after start and every hour; reports 20 s after start only while signed in", async () => {
    const pings: boolean[] = [];
    let reports = 0;
    let signed = false;
    let enabled = true;
    const stop = startUsageReporters({
      enabled: () => enabled,
      signedIn: () => signed,
      counts: () => ({ channels: 1 }),
      report: async () => {
        reports += 1;
        return { sent: true, reason: "ok" };
      },
      ping: async (open) => {
        pings.push(open);
        return { sent: true, reason: "ok" };
      },
    });
    await advance(4999);
    expect(pings).toEqual([]);
    await advance(1);
    expect(pings).toEqual([true]);
    await advance(15_000);
    expect(reports).toBe(0);
    signed = true;
    await advance(3600_000);
    expect(pings).toEqual([true, false]);
    expect(reports).toBe(1);
    enabled = false;
    await advance(3600_000);
    expect(pings).toHaveLength(2);
    stop();
    enabled = true;
    await advance(3 * 3600_000);
    expect(pings).toHaveLength(2);
  });

  it("counts clips and render files, the sample project apart", () => {
    const project = (id: string, clips: Partial<Project["clips"][number]>[]) =>
      ({ id, clips }) as unknown as Project;
    const counts = usageCounts(
      [{}, {}],
      [
        project("p1", [
          {
            renders: { "9:16": {} as never, "1:1": {} as never },
            versions: [{ renders: { "9:16": {} } } as never],
          },
          {},
        ]),
        project(SAMPLE_PROJECT_ID, [{ renders: { "9:16": {} as never } }]),
      ],
      Date.parse("2026-10-20T01:02:03.004Z"),
    );
    expect(counts).toEqual({
      channels: 2,
      projects: 2,
      clips: 3,
      rendersTotal: 3,
      sampleRenders: 1,
      lastEditAt: "2026-10-20T01:02:03.004Z",
    });
    expect(usageCounts([], [], 0).lastEditAt).toBeNull();
  });
});
