// The in-app update: the state machine's guards, and the service with its dialogs against a fake
// update client (the notice that opens by itself and stays closed for a version the user closed,
// the forced update that nothing closes, the install with its progress, its failure and retry).
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { AvailableUpdate, DownloadProgress } from "../../bridge/updater";
import { byText, click, draw, type Drawn, press, settle } from "../../ui/testing";
import { DISMISSED_PREF, UpdateProvider, useUpdate, type UpdateClient } from "./UpdateEngine";
import {
  INITIAL_UPDATE_STATE,
  updateReducer,
  type UpdateAction,
  type UpdateState,
} from "../../lib/update/state";
import { cardStateLine } from "../../lib/update/view";
import { UPDATE_TEXTS } from "../../i18n/thUpdate";

function run(actions: UpdateAction[], from: UpdateState = INITIAL_UPDATE_STATE): UpdateState {
  return actions.reduce(updateReducer, from);
}

const found = (version: string, extra: Partial<AvailableUpdate> = {}): AvailableUpdate => ({
  rid: Number(version.replaceAll(".", "")),
  version,
  date: "2025-06-01",
  notes: { th: "- แก้ปัญหาเสียง · เร็วขึ้น", en: "Sound fix" },
  forced: false,
  ...extra,
});

describe("update state machine", () => {
  const enabled = run([{ type: "init", enabled: true, current: "0.1.0" }]);

  it("keeps an automatic check's failure out of sight; a manual one shows it", () => {
    const auto = run([{ type: "checkStart", manual: false }, { type: "checkFail", message: "x", manual: false }], enabled);
    expect(auto.status).toEqual({ kind: "idle" });
    expect(auto.lastError).toBe("x");
    expect(auto.checking).toBe(false);
    const manual = run([{ type: "checkStart", manual: true }, { type: "checkFail", message: "x", manual: true }], enabled);
    expect(manual.status).toEqual({ kind: "error", during: "check", message: "x" });
  }); // prettier-ignore

  it("lets a check during a download change nothing but the checking flag", () => {
    const downloading = run(
      [
        { type: "checkOk", found: found("0.2.0"), at: 1 },
        { type: "installStart" },
        { type: "progress", downloaded: 5, total: 10 },
      ],
      enabled,
    );
    const during = updateReducer(downloading, { type: "checkStart", manual: true });
    expect(during).toBe(downloading);
    const after = run([{ type: "checkOk", found: found("0.3.0"), at: 2 }], {
      ...downloading,
      checking: true,
    });
    expect(after).toEqual({ ...downloading, checking: false });
    expect(updateReducer(after, { type: "installDone" }).status).toEqual({
      kind: "ready",
      version: "0.2.0",
    });
  });

  it("records a forced update only with a minimum version, and nothing newer as up to date", () => {
    const forced = run([{ type: "checkOk", found: found("0.5.0", { forced: true, minVersion: "0.4.0" }), at: 3 }], enabled);
    expect(forced.forced).toEqual({ minVersion: "0.4.0" });
    expect(forced.lastChecked).toBe(3);
    const none = run([{ type: "checkOk", found: null, at: 4 }], forced);
    expect(none).toMatchObject({ status: { kind: "upToDate" }, latest: null, forced: null });
    expect(updateReducer(none, { type: "installStart" })).toBe(none);
  }); // prettier-ignore
});

class FakeUpdater implements UpdateClient {
  answer: AvailableUpdate | null = null;
  checks: string[] = [];
  closed: number[] = [];
  relaunched = 0;
  download: { progress: (p: DownloadProgress) => void; finish: () => void; fail: (e: unknown) => void } | null = null; // prettier-ignore

  version = async () => "0.1.0";
  check = async (running: string) => {
    this.checks.push(running);
    return this.answer;
  };
  downloadAndInstall = (_update: AvailableUpdate, progress: (p: DownloadProgress) => void) =>
    new Promise<void>((finish, fail) => (this.download = { progress, finish, fail }));
  relaunch = async () => void (this.relaunched += 1);
  close = async (update: AvailableUpdate) => void this.closed.push(update.rid);
}

let updater: FakeUpdater;
let drawn: Drawn | undefined;

function Probe() {
  const service = useUpdate();
  return (
    <div>
      <span data-testid="status">{service.state.status.kind}</span>
      <button type="button" onClick={() => void service.install()}>
        install
      </button>
    </div>
  );
}

async function mount(flush?: () => Promise<void>) {
  drawn = await draw(
    <UpdateProvider client={updater} enabled firstCheckDelayMs={0} beforeInstall={flush}>
      <Probe />
    </UpdateProvider>,
  );
  await settle();
  await settle();
}

const dialog = () => document.querySelector<HTMLElement>("[role=dialog]");

// The dialogs' chunk is here before the first draw, as it is once the app has loaded it.
beforeAll(() => import("./UpdateDialogs"));

beforeEach(() => {
  localStorage.clear();
  updater = new FakeUpdater();
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
});

describe("update card's line", () => {
  const on: UpdateAction = { type: "init", enabled: true, current: "0.1.0" };
  it.each([
    ["no check has run", [on], "ยังไม่ได้เช็คอัปเดต"],
    [
      "a background check failed",
      [
        on,
        { type: "checkStart", manual: false },
        { type: "checkFail", message: "x", manual: false },
      ],
      "เช็คอัปเดตไม่สำเร็จ ตรวจการเชื่อมต่ออินเทอร์เน็ตแล้วลองอีกครั้ง",
    ],
    [
      "a check found nothing newer",
      [on, { type: "checkOk", found: null, at: 1 }],
      "ใช้เวอร์ชันล่าสุดแล้ว",
    ],
  ] as const)("%s", (_name, actions, line) => {
    expect(cardStateLine(run([...actions]), UPDATE_TEXTS.th)).toBe(line);
  });
});

describe("update service", () => {
  it("opens the notice for a new version by itself, and keeps it closed until a newer one", async () => {
    updater.answer = found("0.2.0");
    await mount();
    expect(updater.checks).toEqual(["0.1.0"]);
    expect(dialog()?.textContent).toContain("มีเวอร์ชันใหม่ 0.2.0");
    expect(dialog()?.textContent).toContain("แก้ปัญหาเสียง");
    expect(dialog()?.textContent).toContain("เร็วขึ้น");
    // "ไว้ทีหลัง" has the focus first.
    expect(document.activeElement?.textContent).toBe("ไว้ทีหลัง");
    await click(byText(dialog()!, "button", "ไว้ทีหลัง"));
    expect(dialog()).toBeNull();
    expect(localStorage.getItem(`zorvik.pref.${DISMISSED_PREF}`)).toBe("0.2.0");

    await drawn!.unmount();
    await mount();
    expect(dialog()).toBeNull();
    await drawn!.unmount();
    updater.answer = found("0.3.0");
    await mount();
    expect(dialog()?.textContent).toContain("มีเวอร์ชันใหม่ 0.3.0");
  });

  it("cannot close a forced update with Escape, the backdrop or a button", async () => {
    updater.answer = found("0.5.0", {
      forced: true,
      minVersion: "0.4.0",
      forceMessage: { th: "เวอร์ชันเก่าส่งงานไม่ได้แล้ว", en: "Old versions no longer work" },
    });
    await mount();
    const box = dialog()!;
    expect(box.textContent).toContain("ต้องอัปเดตก่อนใช้งานต่อ");
    expect(box.textContent).toContain("เวอร์ชันที่ใช้อยู่เก่ากว่า 0.4.0");
    expect(box.textContent).toContain("เวอร์ชันเก่าส่งงานไม่ได้แล้ว");
    await press(box, "Escape");
    await act(async () => {
      document.querySelector(".ov-backdrop")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })); // prettier-ignore
    });
    expect(dialog()).not.toBeNull();
    const buttons = [...dialog()!.querySelectorAll("button")].map((b) => b.textContent);
    expect(buttons).toEqual(["อัปเดตเลย"]);
    expect(localStorage.getItem(`zorvik.pref.${DISMISSED_PREF}`)).toBeNull();
  });

  it("installs with progress after the pending saves, then restarts", async () => {
    updater.answer = found("0.2.0");
    const flushed: string[] = [];
    await mount(async () => void flushed.push("flush"));
    await click(byText(dialog()!, "button", "อัปเดตเลย"));
    expect(flushed).toEqual(["flush"]);
    // No size yet: the bar runs without a figure and the box has no close button.
    expect(dialog()!.querySelector("[role=progressbar]")?.getAttribute("aria-valuenow")).toBeNull();
    expect(dialog()!.querySelector(".ov-close")).toBeNull();
    await act(async () => updater.download!.progress({ downloaded: 50, total: 200, percent: 25 }));
    expect(dialog()!.textContent).toContain("กำลังดาวน์โหลดอัปเดต 25%");
    await act(async () =>
      updater.download!.progress({ downloaded: 200, total: 200, percent: 100 }),
    );
    expect(dialog()!.textContent).toContain("กำลังติดตั้ง 100%");
    await act(async () => updater.download!.finish());
    expect(dialog()!.textContent).toContain("ติดตั้งเสร็จแล้ว");
    await click(byText(dialog()!, "button", "เปิดแอปใหม่"));
    expect(updater.relaunched).toBe(1);
  });

  it("drops the update after a failed install, so that the retry checks again first", async () => {
    updater.answer = found("0.2.0");
    await mount();
    await click(byText(dialog()!, "button", "อัปเดตเลย"));
    await act(async () => updater.download!.fail(new Error("disk full")));
    expect(dialog()!.querySelector("[role=alert]")?.textContent).toContain("ติดตั้งอัปเดตไม่สำเร็จ");
    await click(byText(dialog()!, "button", "ลองอีกครั้ง"));
    await settle();
    expect(updater.checks).toHaveLength(2);
    expect(dialog()!.textContent).toContain("กำลังดาวน์โหลดอัปเดต");
  });
});
