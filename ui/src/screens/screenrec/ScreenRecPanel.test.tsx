// The panel's rules around the recording, with a scripted shell in place of the back end: the
// checks before recording, the typed host that allows one real recording, and a machine without
// a browser.
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { ScreenStep } from "../../bridge/screenrec";
import { FakeShell, uninstallShell, type RecordedCall } from "../../bridge/testing";
import { byText, click, draw, settle, typeInto } from "../../ui/testing";
import ScreenRecPanel, { hostConfirmed, withScheme } from "./ScreenRecPanel";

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
  const button = (text: string) => byText(root, "button", text) as HTMLButtonElement;
  const input = (label: string) =>
    [...root.querySelectorAll("label")]
      .find((entry) => entry.querySelector(".field__label")?.textContent === label)!
      .querySelector("input") as HTMLInputElement;
  return { root, button, input, recorded };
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
