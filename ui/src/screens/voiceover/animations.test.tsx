// The AI animations of the voice-over storyboard, in the app, with the AI's runs finished by hand:
// "all scenes" leaves pictures that are animations already or the creator's own, asks first,
// runs three at a time, stops the waiting rest on request, applies the results as one undo step
// and names each failure after its scene.
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { MemoryRouter } from "react-router";
import { AppRoutes } from "../../root/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../root/screens";
import { ThemeProvider } from "../../app/theme";
import type { AnimationRequest, MakeResult } from "../../lib/animation/generate";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, VoiceoverScene } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import { currentToasts } from "../../ui/toasts";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";

type Stage = (stage: "ai" | "render" | "review", pct: number, message: string) => void;
const runs: {
  input: AnimationRequest;
  stage: Stage;
  resolve(r: MakeResult): void;
  reject(e: unknown): void;
}[] = [];

vi.mock("../../lib/animation/generate", async (original) => ({
  ...(await original<typeof import("../../lib/animation/generate")>()),
  makeAnimation: (input: AnimationRequest, options: { onStage?: Stage; signal?: AbortSignal }) =>
    new Promise<MakeResult>((resolve, reject) => {
      runs.push({ input, stage: options.onStage ?? (() => {}), resolve, reject });
      options.signal?.addEventListener("abort", () => reject({ code: "cancelled", message: "" }));
    }),
}));

function made(tag: string): MakeResult {
  return {
    draft: {
      source: `<main>${tag}</main>`,
      set: { scene: "none", cast: [] },
      concept: {
        concepts: [{ title: tag, metaphor: "", layout: "L", motion: "M", why: "" }],
        pick: 0,
      },
      fallback: false,
      meta: { attempts: 1, promptVersion: "p", model: "m", inputTokens: 0, outputTokens: 0 },
      notes: [],
    },
    video: {
      key: tag,
      path: `/p/render/anim/${tag}.mp4`,
      relPath: `render/anim/${tag}.mp4`,
      htmlRelPath: `render/anim/${tag}.html`,
      width: 1080,
      height: 1920,
      durationSec: 3,
    } as MakeResult["video"],
  };
}

const channel = {
  ...sampleChannel(),
  voice: { ...sampleChannel().voice, voiceId: "EXAVITQu4vr4xnSDxMaL", provider: "elevenlabs" },
};
const picture = (source: string, extra: Record<string, unknown> = {}) => ({
  kind: "video",
  source,
  label: source,
  path: `/f/${source}.mp4`,
  durationSec: 6,
  ...extra,
});
const voClip = (scenes: VoiceoverScene[]): Clip => ({
  id: "c1",
  storyOptionId: "voiceover",
  title: "คลิปแรก",
  ratios: ["9:16"],
  scenes: [],
  voiceover: { scenes, gapSec: 0.25, tailSec: 0.6, warnings: [], createdAt: 1 },
});

let store: ProjectStore;
let drawn: Drawn | undefined;

beforeAll(async () => {
  await Promise.all([
    stepScreen("storyboard").preload(),
    import("../../flow/operations"),
    import("../voiceover"),
    import("../../flow/voiceover"),
    import("../../lib/animation"),
  ]);
}, 60_000);

async function start(scenes: VoiceoverScene[]) {
  const shell = new FakeShell().install();
  shell.answer = async (call) =>
    call.cmd === "files_dev_flags" ? { fixtures: false, stubLlm: false } : null;
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const base = newProject(channel, "p-1", "voiceover", "ร้าน");
  const p = { ...base, step: 4, clips: [voClip(scenes)] };
  map.set("zorvik.project.p-1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  vi.spyOn(store, "projectDir").mockResolvedValue("/p");
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider>
        <ThemeProvider>
          <MemoryRouter initialEntries={["/project/p-1/storyboard?clip=c1"]}>
            <AppRoutes />
          </MemoryRouter>
        </ThemeProvider>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
  await settle();
}

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store.stop();
  uninstallShell();
  runs.length = 0;
  document.body.innerHTML = "";
});

const scenesNow = () => store.getView().state.projects[0]!.clips[0]!.voiceover!.scenes;
const card = (id: string) => drawn!.container.querySelector<HTMLElement>(`[data-scene="${id}"]`)!;
const batchLine = () => drawn!.container.querySelector<HTMLElement>("[data-anim-batch]");

describe("animating the scenes of a voice-over clip", () => {
  it("asks about the chosen scenes with words, telling how many it leaves out", async () => {
    await start([
      { id: "a", text: "ยอดขายโต 30%" },
      { id: "b", text: "" },
    ]);
    for (const id of ["a", "b"]) await click(card(id).querySelector("input[type=checkbox]")!);
    await click(byText(drawn!.container.querySelector("[role=toolbar]")!, "button", "แอนิเมชัน AI"));
    const dialog = document.querySelector<HTMLElement>("[role=dialog]")!;
    expect(dialog.textContent).toContain(
      "สร้างแอนิเมชัน AI 1 ฉาก · ใช้ AI ฉากละครั้ง · ข้าม 1 ฉากที่ยังไม่มีข้อความ",
    );
    await click(byText(dialog, "button", "ยกเลิก"));
    expect(document.querySelector("[role=dialog]")).toBeNull();
    expect(runs).toHaveLength(0);
  });

  it("opens a scene's dialog from its picture menu, continuing the nearest earlier animation", async () => {
    await start([
      {
        id: "a",
        text: "ยอดขายโต 30%",
        visual: picture("animation", { data: { key: "k", htmlRelPath: "render/a.html" } }),
      },
      { id: "b", text: "ไม่มีภาพ" },
      { id: "c", text: "สามขั้นตอน" },
    ]);
    await click(byText(card("a"), "button", "เปลี่ยนภาพ"));
    expect(byText(document.body, "[role=menuitem]", "แก้แอนิเมชัน")).toBeTruthy();
    await click(byText(card("c"), "button", "เลือกภาพ"));
    await click(byText(document.body, "[role=menuitem]", "แอนิเมชัน (AI)"));
    for (let i = 0; i < 50 && !document.querySelector("[role=dialog]"); i++) await settle(10);
    const dialog = document.querySelector<HTMLElement>("[role=dialog]")!;
    expect(dialog.textContent).toContain("ฉากนี้: สามขั้นตอน");
    expect(dialog.textContent).toContain("ต่อจากฉากก่อนหน้า (ฉาก 1)");
  });

  it("runs every scene still open three at a time, stops the rest, names each failure", async () => {
    await start([
      { id: "a", text: "ยอดขายโต 30%" },
      { id: "b", text: "สามขั้นตอนง่าย ๆ", visual: picture("stock") },
      { id: "c", text: "อัดหน้าจอร้าน", visual: picture("screen") },
      {
        id: "d",
        text: "ทำไว้แล้ว",
        visual: picture("animation", { data: { key: "k", htmlRelPath: "r.html" } }),
      },
      { id: "e", text: "" },
      { id: "f", text: "เทียบก่อนหลัง", visual: picture("own") },
      { id: "g", text: "ปิดท้าย", visual: { kind: "image", source: "image", path: "/f/x.png" } },
      { id: "h", text: "อีกหนึ่งเรื่อง" },
    ]);
    await click(byText(drawn!.container, "button", "เพิ่มเติม"));
    await click(byText(document.body, "[role=menuitem]", "แอนิเมชัน AI ทุกฉาก"));
    const dialog = document.querySelector<HTMLElement>("[role=dialog]")!;
    expect(dialog.textContent).toContain(
      "สร้างแอนิเมชัน AI 4 ฉาก · ใช้ AI ฉากละครั้ง · ข้าม 1 ฉากที่ยังไม่มีข้อความ",
    );
    await click(byText(dialog, "button", "เริ่ม"));
    for (let i = 0; i < 20 && runs.length < 3; i++) await settle(5);

    // Three run, the fourth waits.
    expect(runs.map((r) => r.input.line)).toEqual(["ยอดขายโต 30%", "สามขั้นตอนง่าย ๆ", "ปิดท้าย"]);
    expect(batchLine()!.textContent).toContain("กำลังสร้างแอนิเมชัน 0/4 ฉาก");
    await click(byText(batchLine()!, "button", "หยุดที่เหลือ"));
    expect(batchLine()!.textContent).toContain("กำลังสร้างแอนิเมชัน 0/3 ฉาก");
    expect(batchLine()!.textContent).not.toContain("หยุดที่เหลือ");

    runs[0]!.stage("render", 50, "");
    await settle();
    expect(card("a").textContent).toContain("กำลังสร้างแอนิเมชัน 73%");

    runs[0]!.resolve(made("a"));
    runs[1]!.reject({ code: "render_failed", message: "เรนเดอร์ไม่สำเร็จ" });
    runs[2]!.resolve(made("g"));
    for (let i = 0; i < 20 && batchLine()?.dataset.animBatch !== "finished"; i++) await settle(5);
    await settle(5);

    expect(batchLine()!.textContent).toBe("แอนิเมชันเสร็จ 2 ฉาก · ไม่สำเร็จ 1");
    expect(runs).toHaveLength(3);
    const after = scenesNow() as Record<string, { source?: string; path?: string }>[];
    expect(after.map((s) => s.visual?.source)).toEqual([
      "animation",
      "stock",
      "screen",
      "animation",
      undefined,
      "own",
      "animation",
      undefined,
    ]);
    expect(after[0]!.visual!.path).toBe("/p/render/anim/a.mp4");
    // Both results are one step of the history.
    const undo = store.getView().state.history["p-1"]?.undo ?? [];
    expect(undo.filter((s) => s.label === "ใส่แอนิเมชัน AI แล้ว")).toHaveLength(1);
    // The failure is named after its scene, in a toast and on the scene.
    const texts = currentToasts().map((t) => t.text);
    expect(texts).toContain("แอนิเมชันฉาก 2 ไม่สำเร็จ · เรนเดอร์ไม่สำเร็จ");
    expect(texts).toContain("แอนิเมชันฉาก 1 เสร็จแล้ว");
    const chip = byText(card("b"), "*", "แอนิเมชันไม่สำเร็จ");
    expect(chip.getAttribute("title") ?? chip.closest("[title]")?.getAttribute("title")).toBe(
      "เรนเดอร์ไม่สำเร็จ",
    );
  });
});
