// The cast block's picture work through the bridge, with the shell scripted: the owner's photo
// cut out with its progress on the status line (a cut-out that fails keeps the photo as a
// circle), one operation at a time, and a background that cannot be removed.
import { act, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import { resolveCast } from "../../lib/animation/cast";
import type { Channel } from "../../lib/project/types";
import { byText, click, draw, settle } from "../../ui/testing";
import { CastBlock } from "./CastBlock";

afterEach(() => {
  uninstallShell();
  document.body.innerHTML = "";
});

const CHANNEL = { id: "ch1", name: "ช่อง", style: {} } as unknown as Channel;

function scripted(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const shell = new FakeShell({
    answer: (call) => {
      const args = call.args as Record<string, unknown>;
      if (call.cmd === "plugin:event|listen") {
        handlers.push(args.handler as number);
        return handlers.length;
      }
      const answer = answers[call.cmd];
      return answer ? answer(args) : null;
    },
  }).install();
  const handlers: number[] = [];
  const progress = (payload: unknown) =>
    handlers.forEach((id, i) => shell.call(id, { event: "media://progress", id: i + 1, payload }));
  return { shell, progress };
}

async function drawCast(channel: Channel = CHANNEL) {
  const notices: string[] = [];
  let current = channel;
  function Harness() {
    const [state, setState] = useState(channel);
    current = state;
    return (
      <CastBlock
        channel={state}
        onStyle={(change) => setState((c) => ({ ...c, style: change(c.style) }))}
        notice={(text) => notices.push(text)}
      />
    );
  }
  const drawn = await draw(<Harness />);
  return { ...drawn, notices, channel: () => current };
}

/** The block's buttons that start or change something (not the tips' marks). */
const actions = (root: ParentNode) =>
  [...root.querySelectorAll("button")].filter((b) => !b.classList.contains("ch-tip__mark"));

describe("the owner's photo", () => {
  it("shows the cut-out's progress, holds the other buttons, and keeps a failed cut-out as a circle", async () => {
    let finish: (reply: unknown) => void = () => {};
    let jobId = "";
    const { progress } = scripted({
      "plugin:dialog|open": () => "/home/u/รูปฉัน.jpg",
      animation_cutout_photo: (args) => {
        jobId = args.jobId as string;
        expect(args).toMatchObject({ channelId: "ch1", src: "/home/u/รูปฉัน.jpg" });
        return new Promise((resolve) => (finish = resolve));
      },
      brand_read_file: () => "data:image/jpeg;base64,AAAA",
    });
    const view = await drawCast();
    await click(byText(view.container, "button", "เลือกรูป"));
    expect(view.container.querySelector('[role="status"]')?.textContent).toBe("กำลังตัดพื้นหลัง…");
    expect(jobId).toMatch(/^cutout-[0-9a-z]+$/);
    await settle();
    await act(async () => {
      progress({ jobId, phase: "matte", pct: 40, message: "กำลังหาคนในรูป 40%" });
      progress({ jobId: "other-1", phase: "x", pct: 90, message: "งานอื่น" });
    });
    expect(view.container.querySelector('[role="status"]')?.textContent).toBe("กำลังหาคนในรูป 40%");
    expect(actions(view.container).every((b) => b.disabled)).toBe(true);

    finish({
      path: "/data/channels/ch1/brandkit/รูปฉัน.jpg",
      cutoutPath: null,
      error: "ไม่พบคนในรูป",
      width: 0,
      height: 0,
    });
    await settle();
    expect(view.notices).toEqual(["ตัดพื้นหลังไม่สำเร็จ (ไม่พบคนในรูป) จะใช้เป็นรูปวงกลมแทน"]);
    expect(resolveCast(view.channel().style).creator).toEqual({
      path: "/data/channels/ch1/brandkit/รูปฉัน.jpg",
      name: "รูปฉัน",
    });
    expect(view.container.textContent).toContain("ใช้เป็นรูปวงกลม");
    expect(view.container.querySelector("img.at-round")?.getAttribute("src")).toBe(
      "data:image/jpeg;base64,AAAA",
    );
    expect(view.container.querySelector('[role="status"]')).toBeNull();
    expect(byText(view.container, "button", "เลือกรูป").hasAttribute("disabled")).toBe(false);
  });
});

describe("a mascot's background", () => {
  it("offers the removal for a stored picture with a background, and says when it fails", async () => {
    scripted({
      "plugin:dialog|open": () => "/home/u/ก้อน.jpg",
      animation_mascot_picture: (args) => {
        if (args.clear) {
          throw { code: "busy_background", message: "พื้นหลังไม่ใช่สีเรียบ ตัดอัตโนมัติไม่ได้" };
        }
        return { path: "/data/channels/ch1/brandkit/ก้อน.jpg", transparent: false, cleared: 0 };
      },
      brand_read_file: () => "data:image/jpeg;base64,AAAA",
    });
    const view = await drawCast();
    await click(byText(view.container, "button", "เพิ่มมาสคอต"));
    await settle();
    expect(view.notices).toEqual(['รูปนี้มีพื้นหลัง กด "ตัดพื้นหลัง" ใต้รูปเพื่อทำพื้นใสในเครื่องนี้']);
    expect(resolveCast(view.channel().style).mascots).toEqual([
      {
        id: "m1",
        name: "ก้อน",
        poses: { normal: { path: "/data/channels/ch1/brandkit/ก้อน.jpg", opaque: true } },
      },
    ]);
    await click(byText(view.container, "button", "ตัดพื้นหลัง"));
    await settle();
    expect(view.notices.at(-1)).toBe("ตัดพื้นหลังไม่สำเร็จ");
    // The picture and its mark stay as they were.
    expect(resolveCast(view.channel().style).mascots[0]!.poses.normal?.opaque).toBe(true);
  });

  it("refuses a file that is not a picture it takes", async () => {
    const { shell } = scripted({ "plugin:dialog|open": () => "/home/u/ก้อน.gif" });
    const view = await drawCast();
    await click(byText(view.container, "button", "เพิ่มมาสคอต"));
    await settle();
    expect(view.notices).toEqual(["รองรับเฉพาะรูป .png .jpg .webp .svg"]);
    expect(shell.calls.some((c) => c.cmd === "animation_mascot_picture")).toBe(false);
    expect(resolveCast(view.channel().style).mascots).toEqual([]);
  });
});
