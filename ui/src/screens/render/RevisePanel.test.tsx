// The render step's request box and score panel against a scripted model: a request becomes the
// AI's plan (supported changes ticked, the unsupported one a warning, the cost lines of what is
// ticked), carrying it out keeps the live render as a version and changes the clip; the score
// asked of the AI is kept on the clip and a fix of the score fills the request box.
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { AppRoutes } from "../../root/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../root/screens";
import { ThemeProvider } from "../../app/theme";
import { fakeModel, type FakeReply } from "../../bridge/fakeModel.test-util";
import { JobBoard } from "../../flow/board";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, FootageItem } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { act } from "react";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { aiSettingsAnswer } from "../../bridge/aiSettings.test-util";

const channel = sampleChannel();
const clip: Clip = {
  id: "clip-a",
  storyOptionId: "a",
  title: "ร้านกาแฟ",
  ratios: ["9:16"],
  scenes: [],
  board: { scenes: [], plans: [], totalSec: 12, warnings: [] },
  renders: {
    "9:16": {
      outPath: "/p/render/clip-a/clip-a_9x16.mp4",
      durationSec: 12,
      width: 1080,
      height: 1920,
      size: 3_400_000,
      captions: 0,
      renderedAt: 5,
    },
  },
};

const PLAN = {
  reply: "ได้เลย",
  ops: [
    { op: "setLogo", on: false },
    { op: "setMusic", mode: "mood", mood: "สนุก" },
    { op: "unsupported", request: "ใส่เสียงคนหัวเราะ", reason: "ยังใส่เสียงคนหัวเราะไม่ได้" },
  ],
};

const dim = (score: number, reason: string, fix?: object) => ({
  score,
  reason,
  evidence: ["0:01"],
  ...(fix ? { fix } : {}),
});
const SCORE = {
  problems: [],
  stop: dim(8, "เปิดเร็ว"),
  content: dim(7, "มีใจความ"),
  engage: dim(6, "ชวนคอมเมนต์น้อย", {
    text: "เอาโลโก้ออก",
    op: "setLogo",
    request: "เอาโลโก้ออก",
  }),
  production: dim(6, "โลโก้ทับปุ่ม"),
  risks: [],
  summary: "เปิดดี แต่โลโก้บังปุ่ม",
};

let store: ProjectStore;
let drawn: Drawn | undefined;

beforeAll(async () => {
  await stepScreen("render").preload();
}, 60_000);

async function open(
  replies: readonly FakeReply[],
  options: { ownKey?: boolean; keepHeld?: Promise<void> } = {},
) {
  const model = fakeModel(replies);
  const answer = model.shell.answer;
  // The version store moves the live file; nothing else of the back end answers here.
  model.shell.answer = async (call) => {
    if (call.cmd === "files_keep_render") {
      await options.keepHeld;
      const { relDir } = call.args as { relDir: string };
      return `/p/${relDir}/clip-a_9x16.mp4`;
    }
    if (options.ownKey) {
      const settings = aiSettingsAnswer(call.cmd);
      if (settings !== undefined) return settings;
    }
    return answer(call);
  };
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const footage = [{ id: "v1", name: "a.mp4" } as FootageItem];
  const p = { ...newProject(channel, "p-1", "footage", "ร้าน"), step: 6, footage, clips: [clip] };
  map.set("zorvik.project.p-1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  const backend = memoryBackend(map);
  backend.projectDir = async (id) => `/p/${id}`;
  store = new ProjectStore({ backend, inShell: false, storage: null });
  await store.start();
  const board = new JobBoard({ cancelCommand: async () => true, observe: () => undefined });
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider board={board}>
        <ThemeProvider>
          <MemoryRouter initialEntries={["/project/p-1/render?clip=clip-a"]}>
            <AppRoutes />
          </MemoryRouter>
        </ThemeProvider>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
  return model;
}

/** Lets the page work until `done` holds (the flow's operations load on their first call). */
async function until(done: () => boolean) {
  for (let i = 0; i < 300 && !done(); i++) await settle(25);
  expect(done()).toBe(true);
}

const storedClip = () => store.state.projects.find((p) => p.id === "p-1")!.clips[0]!;

beforeEach(() => {
  document.body.innerHTML = "";
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store.stop();
});

describe("revision requests", () => {
  it(
    "shows the plan, its costs, and carries out only what stays ticked",
    { timeout: 20_000 },
    async () => {
      const model = await open([PLAN]);
      const root = drawn!.container;
      const box = root.querySelector<HTMLTextAreaElement>(
        'textarea[aria-label="อยากแก้อะไรในคลิปนี้?"]',
      )!;
      // An example with a trailing ellipsis fills the box without it.
      await click(byText(root, "button", "เปลี่ยนข้อความปกเป็น …"));
      expect(box.value).toBe("เปลี่ยนข้อความปกเป็น ");
      await act(async () => {
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(
          box,
          "เอาโลโก้ออก เพลงสนุกขึ้น",
        );
        box.dispatchEvent(new Event("input", { bubbles: true }));
      });
      await click(byText(root, "button", "แก้ไข"));
      await until(() => root.querySelector(".render-step__plan") !== null);
      expect(model.lastUserMessages().at(-1)).toContain("เอาโลโก้ออก เพลงสนุกขึ้น");
      expect(root.textContent).toContain("คุณขอ: “เอาโลโก้ออก เพลงสนุกขึ้น”");
      expect(root.textContent).toContain("AI: ได้เลย");
      const boxes = [...root.querySelectorAll<HTMLInputElement>(".render-step__plan li input")];
      expect(boxes.map((b) => b.checked)).toEqual([true, true]);
      expect(root.querySelector(".render-step__plan [role=note]")?.textContent).toContain(
        "ยังใส่เสียงคนหัวเราะไม่ได้",
      );
      const costs = root.querySelector(".render-step__costs")!.textContent!;
      expect(costs).toContain("เพลงใหม่: AI เสนอให้ 3 เพลงที่หน้า ตกแต่ง");
      expect(costs).toContain("ตัดต่อใหม่ในเครื่อง ไม่มีค่าใช้จ่าย · 9:16");
      // No AI source that the creator pays directly: no estimate, no charge.
      expect(costs).not.toContain("AI ดูคลิปรอบนี้");
      expect(root.querySelector(".render-step__revise-ask .cost-line")).toBeNull();
      expect(byText(root, "button", "ตกลง แล้วไปเลือกเพลง")).toBeTruthy();

      // Without the music pick the clip is changed and rendered again.
      await click(boxes[1]!);
      await click(byText(root, "button", "ตกลง ตัดต่อใหม่"));
      await until(() => root.textContent!.includes("กำลังตัดต่อใหม่ 9:16"));
      expect(root.textContent).toContain('กำลังตัดต่อใหม่ 9:16 · ไฟล์เดิมเก็บไว้ใน "เวอร์ชันก่อนหน้า"');
      const after = storedClip();
      expect((after.finish as { logo?: boolean } | undefined)?.logo).toBe(false);
      expect(after.versions).toHaveLength(1);
      expect(root.querySelector(".render-step__plan")).toBeNull();
    },
  );
  it(
    "cancels the change while it is carried out: the clip stays as it was and nothing renders",
    { timeout: 20_000 },
    async () => {
      let release: () => void = () => undefined;
      const keepHeld = new Promise<void>((resolve) => (release = resolve));
      const model = await open([{ reply: "ได้เลย", ops: [{ op: "setLogo", on: false }] }], {
        keepHeld,
      });
      const root = drawn!.container;
      const box = root.querySelector<HTMLTextAreaElement>(
        'textarea[aria-label="อยากแก้อะไรในคลิปนี้?"]',
      )!;
      await act(async () => {
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(
          box,
          "เอาโลโก้ออก",
        );
        box.dispatchEvent(new Event("input", { bubbles: true }));
      });
      await click(byText(root, "button", "แก้ไข"));
      await until(() => root.querySelector(".render-step__plan") !== null);
      await click(byText(root, "button", "ตกลง ตัดต่อใหม่"));
      // The old render is being kept as a version: the change's job runs, with its cancel.
      const ask = root.querySelector(".render-step__revise-ask")!;
      await until(() => [...ask.querySelectorAll("button")].some((b) => b.textContent === "ยกเลิก"));
      await click(byText(ask as HTMLElement, "button", "ยกเลิก"));
      release();
      await until(() => root.querySelector(".render-step__flash")?.textContent === "ยกเลิกแล้ว");
      expect((storedClip().finish as { logo?: boolean } | undefined)?.logo).toBeUndefined();
      expect(model.shell.calls.some((call) => call.cmd === "media_render")).toBe(false);
      expect(root.textContent).not.toContain("กำลังตัดต่อใหม่ 9:16");
    },
  );
});

describe("revision costs", () => {
  it(
    "prices the request for a creator on their own key, then says what the plan cost",
    { timeout: 20_000 },
    async () => {
      await open([PLAN], { ownKey: true });
      const root = drawn!.container;
      const estimate = /^ใช้โควต้าประมาณ (< ฿0\.01|฿\d+\.\d\d) \(≈ [\d,]+ โทเคน\)$/;
      const beside = () => root.querySelector(".render-step__revise-ask .cost-line")?.textContent;
      await until(() => estimate.test(beside() ?? ""));
      const box = root.querySelector<HTMLTextAreaElement>(
        'textarea[aria-label="อยากแก้อะไรในคลิปนี้?"]',
      )!;
      const before = beside();
      await act(async () => {
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(
          box,
          "เอาโลโก้ออก และเปลี่ยนเพลงให้สนุกขึ้นกว่าเดิมอีกนิดตอนท้ายคลิป",
        );
        box.dispatchEvent(new Event("input", { bubbles: true }));
      });
      // The request is part of what is sent.
      expect(beside()).not.toBe(before);
      await click(byText(root, "button", "แก้ไข"));
      await until(() => root.querySelector(".render-step__plan") !== null);
      // The scripted model ("fake-model", priced as the default) read 100 tokens and wrote 50:
      // (100 × $2 + 50 × $10) / 1M × 35 = ฿0.0245.
      expect(root.querySelector(".render-step__costs")?.textContent).toContain(
        "AI ดูคลิปรอบนี้ ใช้โควต้าประมาณ ฿0.02 (≈ 150 โทเคน)",
      );
    },
  );
});

describe("clip score", () => {
  it(
    "keeps the AI's score on the clip and sends a fix to the request box",
    { timeout: 20_000 },
    async () => {
      await open([SCORE]);
      const root = drawn!.container;
      const run = () => byText(root, "button", "ให้ AI ให้คะแนนคลิปนี้");
      await until(() => !run().hasAttribute("disabled"));
      await click(run());
      await until(() => storedClip().postReview !== undefined);
      const review = storedClip().postReview as { score?: { band?: string }; renderedAt?: number };
      expect(review.score?.band).toBeTruthy();
      expect(review.renderedAt).toBe(5);
      expect(root.textContent).toContain("AI ให้คะแนนจากข้อมูลคลิป (ไม่ได้ดูภาพ)");
      expect(root.textContent).toContain("แก้: เอาโลโก้ออก");
      expect(byText(root, "button", "ให้คะแนนใหม่")).toBeTruthy();
      const fix = byText(root.querySelector(".render-step__dims")!, "button", "ให้แก้ให้");
      expect(fix.getAttribute("title")).toBe("ใส่ “เอาโลโก้ออก” ในช่อง อยากแก้อะไรในคลิปนี้? (ขั้นตัดต่อ)");
      await click(fix);
      await settle();
      expect(
        root.querySelector<HTMLTextAreaElement>('textarea[aria-label="อยากแก้อะไรในคลิปนี้?"]')!.value,
      ).toBe("เอาโลโก้ออก");
    },
  );
});
