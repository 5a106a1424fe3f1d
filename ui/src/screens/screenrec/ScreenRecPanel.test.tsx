// The panel's rules around the recording, with a scripted shell in place of the back end: the
// checks before recording, the typed host that allows one real recording, and a machine without
// a browser.
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { ScreenStep } from "../../bridge/screenrec";
import { fakeModel, type FakeReply } from "../../bridge/fakeModel.test-util";
import { FakeShell, uninstallShell, type RecordedCall } from "../../bridge/testing";
import { byText, click, draw, press, settle, typeInto } from "../../ui/testing";
import ScreenRecPanel from "./ScreenRecPanel";
import { hostConfirmed, withScheme } from "./screenrecRules";

afterEach(() => {
  uninstallShell();
  document.body.innerHTML = "";
});

const STEPS: ScreenStep[] = [
  {
    id: "a1b2c3d4",
    say: "กดบันทึก",
    action: { type: "click", target: { role: "button", name: "Save" } },
  },
];

const RECORDED = {
  video: "/p/one/screenrec/r1/recording.mp4",
  timelinePath: "/p/one/screenrec/r1/timeline.json",
  poster: "/p/one/screenrec/r1/poster.jpg",
  duration: 4.24,
  width: 1920,
  height: 1080,
  fps: 30,
  timeline: {
    version: 1,
    url: "https://shop.example/",
    layout: {
      kind: "desktop",
      width: 1920,
      height: 1080,
      viewportW: 1280,
      viewportH: 720,
      dpr: 1.25,
      screen: { x: 0, y: 0, w: 1600, h: 900 },
      chrome: { x: 0, y: 0, w: 1600, h: 940 },
      radius: 12,
    },
    fps: 30,
    duration: 4.24,
    mode: "real",
    steps: [],
    echoedWrites: 2,
    framesReceived: 120,
    framesDuplicated: 0,
    recordedAt: "2026-12-19T10:00:00Z",
  },
};

function shell(browser: object | null = { path: "/usr/bin/chromium", kind: "chrome" }) {
  const fake = new FakeShell().install();
  fake.answer = (call: RecordedCall) => {
    switch (call.cmd) {
      case "screenrec_status":
        return { browser, ffmpeg: true };
      case "screenrec_login_state":
        return { open: false, hasProfile: false };
      case "screenrec_check_url":
        return {
          url: "https://shop.example/",
          host: "shop.example",
          origin: "https://shop.example",
        };
      case "screenrec_record":
        return RECORDED;
      default:
        return null;
    }
  };
  return fake;
}

const SNAPSHOT = {
  url: "https://shop.example/",
  title: "Shop",
  text: 'button "Save"',
  echoedWrites: 0,
  blockedOffsite: [],
};

/** A shell whose model answers `replies` in turn and whose rehearsal session acts as `act` says. */
function rehearsal(
  replies: FakeReply[],
  act: () => unknown = () => ({ ok: true, snapshot: SNAPSHOT }),
) {
  const model = fakeModel(replies);
  const talk = model.shell.answer;
  const back = shell();
  const site = back.answer;
  let sessions = 0;
  model.shell.answer = async (call) => {
    if (call.cmd === "screenrec_explore_open") {
      sessions += 1;
      return { sessionId: `explore-${sessions}`, snapshot: SNAPSHOT };
    }
    if (call.cmd === "screenrec_explore_act") return act();
    if (call.cmd === "screenrec_explore_screenshot") return "data:image/jpeg;base64,AAAA";
    if (call.cmd.startsWith("screenrec_")) return site(call);
    return talk(call);
  };
  model.shell.install();
  const calls = (cmd: string) => model.shell.calls.filter((call) => call.cmd === cmd);
  return { model, calls };
}

const save = {
  done: false,
  step: { say: "กดบันทึก", action: { type: "click", target: { role: "button", name: "Save" } } },
};
const closing = {
  done: true,
  step: { say: "เสร็จแล้ว", action: { type: "none" }, highlight: false },
};

async function drawPanel(options: { steps?: ScreenStep[]; dir?: string | null } = {}) {
  const recorded: string[] = [];
  const drawn = await draw(
    <ScreenRecPanel
      profile="ch-1"
      brandColor="#7C3AED"
      getProjectDir={async () => (options.dir === undefined ? "/p/one" : options.dir)}
      initialSteps={options.steps ?? STEPS}
      onRecorded={(video) => recorded.push(video)}
    />,
  );
  await settle();
  const root = drawn.container;
  const unmount = () => drawn.unmount();
  const button = (text: string) => byText(root, "button", text) as HTMLButtonElement;
  const input = (label: string) =>
    [...root.querySelectorAll("label")]
      .find((entry) => entry.querySelector(".field__label")?.textContent === label)!
      .querySelector("input") as HTMLInputElement;
  return { root, button, input, recorded, unmount };
}

/** Types into the chat box the way a user does. */
async function typeArea(box: HTMLTextAreaElement, value: string): Promise<void> {
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set?.call(box, value);
    box.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const alertText = (root: HTMLElement) => root.querySelector('[role="alert"]')?.textContent ?? "";

describe("the screen-recording panel", () => {
  it.each([
    ["shop.example", "shop.example", true],
    [" SHOP.Example ", "shop.example", true],
    ["shop.example", "other.example", false],
    ["", "shop.example", false],
    ["shop.example", null, false],
  ])("takes %j as the confirmation of host %j: %s", (typed, host, allowed) => {
    expect(hostConfirmed(typed, host)).toBe(allowed);
  });

  it.each([
    ["shop.example/leave", "https://shop.example/leave"],
    ["  http://shop.example ", "http://shop.example"],
    ["HTTPS://shop.example", "HTTPS://shop.example"],
    ["   ", ""],
  ])("puts a web scheme in front of %j", (typed, url) => {
    expect(withScheme(typed)).toBe(url);
  });

  it("records for real once, after the host is typed back, then goes back to rehearsal", async () => {
    const fake = shell();
    const { root, button, input, recorded } = await drawPanel();
    await typeInto(input("ลิงก์เว็บที่จะอัด"), "shop.example");
    await click(byText(root, "summary", "ตัวเลือกเพิ่มเติม"));
    const realBox = [...root.querySelectorAll<HTMLInputElement>('input[type="checkbox"]')].find(
      (box) => box.parentElement?.textContent === "บันทึกข้อมูลจริงตอนอัด",
    )!;
    await click(realBox);
    expect(root.textContent).toContain("คำเตือน: จะส่งข้อมูลเข้าระบบจริง ย้อนกลับไม่ได้ ใช้กับบัญชีทดสอบเท่านั้น");
    // The host is not known until the address is checked.
    expect(root.textContent).toContain("(ใส่ลิงก์ก่อน)");
    await act(async () => {
      input("ลิงก์เว็บที่จะอัด").dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
    });
    await settle();
    expect(input("ลิงก์เว็บที่จะอัด").value).toBe("https://shop.example/");

    await typeInto(input("พิมพ์ shop.example เพื่อยืนยัน"), "other.example");
    expect(button("อัดเลย").disabled).toBe(true);
    await typeInto(input("พิมพ์ shop.example เพื่อยืนยัน"), " SHOP.example");
    expect(button("อัดเลย").disabled).toBe(false);
    await click(button("อัดเลย"));
    await settle();

    const call = fake.calls.find((entry) => entry.cmd === "screenrec_record")!;
    expect(call.args).toMatchObject({
      projectDir: "/p/one",
      request: {
        profile: "ch-1",
        url: "https://shop.example/",
        layout: "desktop",
        mode: "real",
        confirmHost: "SHOP.example",
        steps: STEPS,
        extraOrigins: [],
        bgFrom: "#7C3AED",
      },
    });
    expect((call.args as { jobId: string }).jobId).toMatch(/^screenrec-[0-9a-f]{16}$/);
    expect(recorded).toEqual([RECORDED.video]);
    expect(root.textContent).toContain("อัดเสร็จแล้ว · นำเข้าเป็นฟุตเทจแล้ว");
    expect(root.textContent).toContain("1920×1080 · 30 fps · 4.2 วินาที · กันการบันทึกข้อมูลไว้ 2 ครั้ง");
    expect(realBox.checked).toBe(false);

    // The next recording is a rehearsal again.
    await click(button("อัดเลย"));
    await settle();
    const next = fake.calls.filter((entry) => entry.cmd === "screenrec_record")[1]!;
    expect((next.args as { request: object }).request).toMatchObject({ mode: "rehearsal" });
    expect((next.args as { request: object }).request).not.toHaveProperty("confirmHost");
  });

  it.each([
    [{ steps: [] }, "ยังไม่มีขั้นตอน บอก AI ก่อนว่าอยากอัดอะไร"],
    [
      { steps: [...STEPS, { say: "", action: { type: "navigate", url: "file:///etc/passwd" } }] },
      "ขั้นที่ 2: เปิดได้เฉพาะลิงก์ http/https",
    ],
    [{ dir: null }, "หาโฟลเดอร์ของโปรเจกต์ไม่เจอ"],
  ] as const)("refuses to record %j", async (options, message) => {
    const fake = shell();
    const { root, button, input } = await drawPanel(options as never);
    await typeInto(input("ลิงก์เว็บที่จะอัด"), "shop.example");
    await click(button("อัดเลย"));
    await settle();
    expect(alertText(root)).toContain(message);
    expect(fake.calls.some((entry) => entry.cmd === "screenrec_record")).toBe(false);
  });

  it("asks for an address, and for a request before rehearsing", async () => {
    shell();
    const { root, button } = await drawPanel();
    await click(button("อัดเลย"));
    await settle();
    expect(alertText(root)).toContain("ใส่ลิงก์เว็บที่จะอัดก่อน");
    await click(button("ส่ง"));
    expect(alertText(root)).toContain('พิมพ์ก่อนว่าอยากอัดอะไร เช่น "สาธิตการขอลางาน"');
    expect(document.activeElement).toBe(root.querySelector("textarea[aria-label]"));
  });

  it("rehearses a request, lists the steps found, closes the session, and revises on the next request", async () => {
    const { model, calls } = rehearsal([save, closing, { done: true, reason: "ต้องล็อกอินก่อน" }]);
    const { root, button, input } = await drawPanel({ steps: [] });
    await typeInto(input("ลิงก์เว็บที่จะอัด"), "shop.example");
    const box = root.querySelector<HTMLTextAreaElement>(
      'textarea[aria-label="บอก AI ว่าอยากอัดอะไร"]',
    )!;
    await typeArea(box, "สาธิตการบันทึก");
    await press(box, "Enter");
    await settle();

    expect(calls("screenrec_explore_open")[0]!.args).toEqual({
      request: {
        profile: "ch-1",
        url: "https://shop.example/",
        layout: "desktop",
        extraOrigins: [],
      },
    });
    expect(
      calls("screenrec_explore_act").map((call) => (call.args as { sessionId: string }).sessionId),
    ).toEqual(["explore-1"]);
    expect(calls("screenrec_explore_close")[0]!.args).toEqual({ sessionId: "explore-1" });
    expect(root.textContent).toContain("ลองทำครบ 2 ขั้น (ไม่มีข้อมูลถูกบันทึก) ตรวจแล้วกด อัดเลย หรือ ปรับ");
    expect(
      [...root.querySelectorAll(".screenrec-step__text")].map((row) => row.textContent),
    ).toEqual(['1. กดบันทึก · กด ปุ่ม "Save"', "2. เสร็จแล้ว · พูดอย่างเดียว"]);
    expect(root.querySelector<HTMLImageElement>(".screenrec-shot img")?.src).toBe(
      "data:image/jpeg;base64,AAAA",
    );
    expect(document.activeElement).toBe(button("อัดเลย"));

    // A second request keeps the first goal and adds the change asked for.
    await typeArea(box, "ใส่เหตุผลด้วย");
    await click(button("ส่ง"));
    await settle();
    expect(model.lastUserMessages().at(-1)).toContain(
      "Goal (from the user): สาธิตการบันทึก แก้ไขจากผู้ใช้ (ทำตามนี้): ใส่เหตุผลด้วย",
    );
    expect(root.textContent).toContain("หยุดที่ 0 ขั้น: ต้องล็อกอินก่อน");
    expect(root.querySelectorAll(".screenrec-step")).toHaveLength(0);
  });

  it("closes the rehearsal's session when the panel closes during a step", async () => {
    let finishAct: (value: unknown) => void = () => undefined;
    const { calls } = rehearsal([save], () => new Promise((resolve) => (finishAct = resolve)));
    const drawn = await drawPanel({ steps: [] });
    await typeInto(drawn.input("ลิงก์เว็บที่จะอัด"), "shop.example");
    const box = drawn.root.querySelector<HTMLTextAreaElement>("textarea[aria-label]")!;
    await typeArea(box, "สาธิตการบันทึก");
    await click(drawn.button("ส่ง"));
    await settle();
    expect(calls("screenrec_explore_act")).toHaveLength(1);
    expect(drawn.button("หยุด")).toBeTruthy();

    await drawn.unmount();
    expect(calls("screenrec_explore_close")[0]!.args).toEqual({ sessionId: "explore-1" });
    finishAct({ ok: true, snapshot: SNAPSHOT });
    await settle();
    // Cancelled: no further turn asks the model.
    expect(calls("llm_complete")).toHaveLength(1);
  });

  it("without a browser says so and offers no rehearsal, login or recording", async () => {
    shell(null);
    const { root, button } = await drawPanel();
    expect(alertText(root)).toContain("ไม่พบ Microsoft Edge หรือ Google Chrome ในเครื่อง");
    expect(alertText(root)).toContain("ติดตั้งอย่างใดอย่างหนึ่งแล้วเปิดแอปใหม่");
    expect([button("ส่ง"), button("เข้าสู่ระบบ"), button("อัดเลย")].map((b) => b.disabled)).toEqual([
      true,
      true,
      true,
    ]);
  });
});
