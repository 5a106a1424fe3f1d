// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ScreenStep } from "../../bridge/screenrec";
import { readySteps, recordingSeconds, speechMs, stepMs, stepProblem, tidyStep } from "./steps";

const step = (action: ScreenStep["action"], say = "กด"): ScreenStep => ({ say, action });

describe("screen-recording steps", () => {
  it.each([
    ["", 800],
    ["   ", 800],
    ["ok", 1200],
    // 28 letters: two seconds; the marks above and below ride on their letters.
    ["a".repeat(28), 2000],
    ["กดปุ่มบันทึกเพื่อส่งใบลาให้หัวหน้าอนุมัติทันทีเลยนะครับ", 2786],
    // 22 letters, five spaces, one full stop.
    ["Open the leave form. Then go", Math.round((22 / 14) * 1000 + 6 * 120)],
    // Only the recorder's pause marks pause: a hyphen is said like a letter.
    ["a-".repeat(14), 2000],
  ])("estimates how long %j takes to say", (say, ms) => {
    expect(speechMs(say)).toBe(ms);
  });

  it("lasts the voice when known, plus its pause, and adds the gaps and the tail", () => {
    const steps: ScreenStep[] = [
      { ...step({ type: "none" }, ""), padMs: 0 },
      { ...step({ type: "none" }, "ยาวตามเสียงจริง"), durationMs: 2500 },
    ];
    expect(steps.map(stepMs)).toEqual([800, 2900]);
    // 800 + 300 + 2900 + 300 + 1500 ms.
    expect(recordingSeconds(steps)).toBe(5.8);
  });

  it.each<[string, ScreenStep, string | null]>([
    ["a long line", step({ type: "none" }, "ก".repeat(601)), "คำพูดยาวเกิน 600 ตัวอักษร"],
    ["a click on nothing", step({ type: "click" }), "ยังไม่ได้บอกว่าจะกดอะไร"],
    [
      "a click on a blank name",
      step({ type: "click", target: { role: "button", name: "  " } }),
      "ใส่ชื่อปุ่ม/ช่อง หรือข้อความที่เห็นบนจอ",
    ],
    [
      "a long text to type",
      step({ type: "fill", target: { text: "ชื่อ" }, value: "x".repeat(501) }),
      "ข้อความที่จะพิมพ์ยาวเกินไป",
    ],
    [
      "a scroll to a role alone",
      step({ type: "scroll", target: { role: "link" } }),
      "ใส่ชื่อปุ่ม/ช่อง หรือข้อความที่เห็นบนจอ",
    ],
    ["a key outside the list", step({ type: "press", key: "F5" }), "ปุ่มนี้ใช้ไม่ได้"],
    ["a blank link", step({ type: "navigate", url: " " }), "ใส่ลิงก์ของหน้าที่จะเปิด"],
    [
      "a file: link",
      step({ type: "navigate", url: "file:///etc/passwd" }),
      "เปิดได้เฉพาะลิงก์ http/https",
    ],
    [
      "a javascript: link",
      step({ type: "navigate", url: "javascript:alert(1)" }),
      "เปิดได้เฉพาะลิงก์ http/https",
    ],
    ["a long wait", step({ type: "wait", ms: 15001 }), "รอได้ไม่เกิน 15 วินาที"],
    ["a path on the site", step({ type: "navigate", url: "/leave" }), null],
    ["an upper-case scheme", step({ type: "navigate", url: "HTTPS://shop.example/leave" }), null],
    ["a scroll up", step({ type: "scroll", dy: -600 }), null],
    ["a click on text", step({ type: "click", target: { text: "ยืนยัน" } }), null],
  ])("checks %s", (_case, checked, problem) => {
    expect(stepProblem(checked)).toBe(problem);
  });

  it("sends only what each action uses, trimmed", () => {
    expect(
      tidyStep({
        id: "a1b2c3d4",
        say: "  กดบันทึก ",
        action: {
          type: "click",
          target: { role: "button", name: " Save ", text: "", nth: 0 },
          value: "left over",
          url: "/x",
        },
        highlight: true,
      }),
    ).toEqual({
      id: "a1b2c3d4",
      say: "กดบันทึก",
      action: { type: "click", target: { role: "button", name: "Save", nth: 0 } },
      highlight: true,
    });
    // A role alone names nothing: the check then asks for the name.
    const roleOnly = tidyStep(step({ type: "click", target: { role: "button", name: " " } }));
    expect(roleOnly.action).toEqual({ type: "click", target: {} });
    expect(stepProblem(roleOnly)).toBe("ใส่ชื่อปุ่ม/ช่อง หรือข้อความที่เห็นบนจอ");
    // A role goes only with a name: with on-screen text alone the text is the target.
    expect(
      tidyStep(step({ type: "click", target: { role: "button", text: " สมัคร " } })).action,
    ).toEqual({ type: "click", target: { text: "สมัคร" } });
    expect(tidyStep(step({ type: "navigate", url: "  /leave  " })).action).toEqual({
      type: "navigate",
      url: "/leave",
    });
    expect(tidyStep(step({ type: "none", key: "Enter" })).action).toEqual({ type: "none" });
  });

  it("names the first failing step, counting from one", () => {
    expect(readySteps([])).toEqual({ ok: false, message: "ยังไม่มีขั้นตอน บอก AI ก่อนว่าอยากอัดอะไร" });
    expect(
      readySteps([
        step({ type: "none" }),
        step({ type: "press", key: "Enter" }),
        step({ type: "click" }),
      ]),
    ).toEqual({ ok: false, message: "ขั้นที่ 3: ยังไม่ได้บอกว่าจะกดอะไร" });
  });
});
