// The finish sections through the real store: each change lands in the clip, and undoing the
// last override leaves the clip without a `finish` object.
import { afterEach, describe, expect, it } from "vitest";
import { act, type ComponentType } from "react";
import { MemoryRouter } from "react-router";
import { FlowProvider } from "../../../app/flow";
import { StoreProvider, useStore } from "../../../store";
import { ProjectStore } from "../../../store/core";
import { memoryBackend } from "../../../store/backends";
import type { Clip } from "../../../lib/project/types";
import { byText, click, draw, settle, typeInto, type Drawn } from "../../../ui/testing";
import type { FinishPanelProps } from "../panelProps";
import { ColorPanel } from "../ColorPanel";
import { TransitionsPanel } from "../TransitionsPanel";
import { FreezePanel } from "../FreezePanel";
import { KeywordsPanel } from "../KeywordsPanel";
import { SummarySection } from "../sections";

let store: ProjectStore | undefined;
let drawn: Drawn | undefined;
const flashes: string[] = [];

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store?.stop();
  store = undefined;
  flashes.length = 0;
  document.body.innerHTML = "";
});

const plan = (sceneId: string, outStart: number, outEnd: number) => ({
  sceneId,
  beat: "POINT",
  ranges: [{ source: "f1", start: outStart, end: outEnd }],
  outStart,
  outEnd,
  highlights: [],
  brollSlots: [],
});

function boardClip(ends: number[]): Clip {
  let start = 0;
  const plans = ends.map((end, i) => {
    const p = plan(`s${i + 1}`, start, end);
    start = end;
    return p;
  });
  return {
    id: "c1",
    storyOptionId: "o",
    title: "t",
    ratios: ["9:16"],
    scenes: [],
    board: {
      scenes: plans.map((p) => ({ id: p.sceneId, beat: "POINT", keepPhraseIds: [] })),
      plans,
      totalSec: start,
      warnings: [],
    },
  };
}

function Section({
  Panel,
  extra,
}: {
  Panel: ComponentType<FinishPanelProps>;
  extra?: Partial<FinishPanelProps> | undefined;
}) {
  const api = useStore();
  const project = api.state.projects[0]!;
  const channel = api.channelById(project.channelId)!;
  return (
    <Panel
      project={project}
      channel={channel}
      clip={project.clips[0]!}
      ratio="9:16"
      flash={(text) => flashes.push(text)}
      {...extra}
    />
  );
}

async function mount(
  Panel: ComponentType<FinishPanelProps>,
  clip: Clip,
  extra?: Partial<FinishPanelProps>,
) {
  store = new ProjectStore({ inShell: false, storage: null, backend: memoryBackend(new Map()) });
  await store.start();
  const id = store.createProject(store.state.activeChannelId, "footage");
  store.updateProject(id, (p) => ({ ...p, clips: [clip] }), { history: false });
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider>
        <MemoryRouter>
          <Section Panel={Panel} extra={extra} />
        </MemoryRouter>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
  return drawn.container;
}

const savedClip = () => store!.state.projects[0]!.clips[0]!;

async function choose(select: HTMLSelectElement, value: string) {
  await act(async () => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

describe("transition section", () => {
  it("says a one-scene clip has no scene change and offers no AI", async () => {
    const root = await mount(TransitionsPanel, boardClip([6]));
    expect(root.textContent).toContain("คลิปนี้มีฉากเดียว ไม่มีจุดเปลี่ยนฉาก");
    expect(root.textContent).not.toContain("ให้ AI เลือกทรานสิชัน");
  });

  it("sets a cut's transition and, back to the style, leaves no finish behind", async () => {
    const root = await mount(TransitionsPanel, boardClip([4, 9]));
    expect(root.textContent).toContain("ให้ AI เลือกทรานสิชัน");
    const cut = root.querySelector<HTMLSelectElement>('select[aria-label="ทรานสิชันตอนเข้าฉาก 2"]')!;
    await choose(cut, "none");
    expect(savedClip().finish).toEqual({ transitionAt: { s2: "none" } });
    expect(root.textContent).toContain("ตัดตรง ๆ · แก้เอง");
    await choose(cut, "");
    expect(savedClip()).not.toHaveProperty("finish");
  });
});

describe("colour section", () => {
  it("reports footage with no file, stores a preset and resets to nothing", async () => {
    const root = await mount(ColorPanel, boardClip([4, 9]));
    await click(byText(root, "button", "ปรับอัตโนมัติ"));
    expect(root.textContent).toContain("ยังไม่มีภาพให้ดู");
    await click(byText(root, "button", "ขาวดำ"));
    expect(savedClip().color).toMatchObject({ preset: "mono", saturation: -100 });
    await click(byText(root, "button", "รีเซ็ต"));
    expect(savedClip()).not.toHaveProperty("color");
  });
});

describe("freeze section", () => {
  it("adds a freeze at the preview's playhead and turns the clip's freezes on", async () => {
    const root = await mount(FreezePanel, boardClip([4, 9]), { playhead: 5 });
    expect(root.textContent).toContain("ยังไม่มีจุดหยุดภาพ");
    await click(byText(root, "button", "หยุดภาพ (0:05.0)"));
    expect(savedClip().freezes).toEqual([
      expect.objectContaining({ sceneId: "s2", offsetSec: 1, durationSec: 1 }),
    ]);
    expect(savedClip().finish).toEqual({ freeze: true });
    expect(root.textContent).toContain("1 จุด");
  });

  it("keeps a second of picture after a freeze added near the end", async () => {
    const root = await mount(FreezePanel, boardClip([4, 9]), { playhead: 8.7 });
    await click(byText(root, "button", "หยุดภาพ (0:08.0)"));
    expect(savedClip().freezes).toEqual([expect.objectContaining({ sceneId: "s2", offsetSec: 4 })]);
  });
});

describe("keyword section", () => {
  it("adds a typed keyword, removes one, and goes back to the automatic pick", async () => {
    const clip = {
      ...boardClip([4, 9]),
      keywords: [{ id: "k1", sceneId: "s2", offsetSec: 1, word: "", text: "ฟรี", ai: true }],
    } as Clip;
    const root = await mount(KeywordsPanel, clip);
    expect(root.textContent).toContain("1 คำ");
    expect(root.textContent).toContain("0:05.0ฟรี");
    await click(byText(root, "button", "เพิ่มคำเด่น"));
    await typeInto(document.querySelector<HTMLInputElement>('input[aria-label="คำ"]')!, "ลด 50%");
    const time = document.querySelector<HTMLInputElement>('input[placeholder="เช่น 12.5"]')!;
    await typeInto(time, "9");
    expect(byText(document.body, "button", "เพิ่ม").hasAttribute("disabled")).toBe(true);
    await typeInto(time, "2.5");
    await click(byText(document.body, "button", "เพิ่ม"));
    expect(flashes).toEqual(["เพิ่มคำ “ลด 50%” แล้ว"]);
    expect(savedClip().keywords).toEqual([
      expect.objectContaining({ id: "k1" }),
      expect.objectContaining({ sceneId: "s1", offsetSec: 2.5, text: "ลด 50%" }),
    ]);
    const row = [...root.querySelectorAll("li")].find((li) => li.textContent?.includes("ฟรี"))!;
    await click(byText(row, "button", "เอาออก"));
    expect(savedClip().keywords).toHaveLength(1);
    await click(byText(root, "button", "กลับไปเลือกอัตโนมัติ"));
    expect(savedClip()).not.toHaveProperty("keywords");
  });
});

describe("subtitles / zoom / logo summary", () => {
  it("sets a voice-over clip's own screen frame, which marks its renders stale", async () => {
    const screen = { source: "screen", kind: "video", path: "/rec.mp4" };
    const clip = {
      ...boardClip([4]),
      board: undefined,
      voiceover: { scenes: [{ id: "v1", beat: "HOOK", text: "ดูนี่", visual: screen }] },
      renders: { "9:16": { outPath: "/out.mp4" } },
    } as unknown as Clip;
    const root = await mount(SummarySection, clip);
    const frame = root.querySelector<HTMLSelectElement>('select[aria-label="กรอบภาพอัดหน้าจอ"]')!;
    expect(frame.value).toBe("none");
    expect(root.textContent).toContain("ตามค่าของช่อง");
    await choose(frame, "phone");
    expect(savedClip().voiceover).toMatchObject({ screenFrame: "phone" });
    expect(savedClip().renders).toEqual({ "9:16": { outPath: "/out.mp4", stale: true } });
    expect(root.textContent).not.toContain("ตามค่าของช่อง");
  });

  it("offers no frame without a screen recording", async () => {
    const root = await mount(SummarySection, boardClip([4]));
    expect(root.querySelector('select[aria-label="กรอบภาพอัดหน้าจอ"]')).toBeNull();
  });
});
