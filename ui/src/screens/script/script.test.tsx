import { afterEach, describe, expect, it, vi } from "vitest";
import { secretSet } from "../../bridge/secrets";
import { resetAiSettingsMock } from "../../bridge/testing";
import { aiSetMode } from "../../lib/ai";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { FlowProvider } from "../../app/flow";
import { JobBoard } from "../../flow/board";
import { newProject, sampleChannel } from "../../lib/project";
import type { Project, StartMode } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider, useStore } from "../../store";
import { act } from "react";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { ScriptStep } from "./ScriptStep";

const channel = sampleChannel();
let drawn: Drawn | undefined;
let store: ProjectStore;
let board: JobBoard;

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  resetAiSettingsMock();
});

/** Where the page went: the path and query the router shows now. */
function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname + location.search}</output>;
}

async function open(change: Partial<Project>, mode: StartMode = "script") {
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const p = { ...newProject(channel, "p1", mode, "กาแฟ"), ...change };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  board = new JobBoard({ observe: () => undefined });
  const Screen = () => {
    const { state } = useStore();
    const project = state.projects.find((entry) => entry.id === "p1")!;
    const own = state.channels.find((entry) => entry.id === project.channelId)!;
    return <ScriptStep project={project} channel={own} step="script" />;
  };
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider board={board}>
        <MemoryRouter initialEntries={["/project/p1/script"]}>
          <Where />
          <Routes>
            <Route path="/project/:id/script" element={<Screen />} />
          </Routes>
        </MemoryRouter>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
  return drawn.container;
}

const project = () => store.state.projects.find((entry) => entry.id === "p1")!;
const where = (container: HTMLElement) =>
  container.querySelector('[data-testid="where"]')!.textContent;
const buttonNamed = (container: HTMLElement, name: string) =>
  [...container.querySelectorAll("button")].find((button) => button.textContent === name);

async function fill(area: HTMLTextAreaElement, text: string) {
  await act(async () => {
    const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
    setValue.call(area, text);
    area.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

/** The voice-over clip the step made, once its plan job is on the board. */
async function plannedClip(container: HTMLElement) {
  // The voice-over operations load with their first call, which can take a while here.
  const job = await vi.waitFor(() => {
    const found = Object.values(board.getView().jobs).find((entry) => entry.kind === "storyboard");
    expect(found).toBeDefined();
    return found!;
  }, 15_000);
  expect(job.label).toBe("AI แบ่งบทเป็นฉากเสียงพากย์");
  const clip = project().clips.find((entry) => entry.id === job.target)!;
  expect(clip.voiceover).toBeDefined();
  // The step moves on once the plan has started, which is a moment after the job appears.
  await vi.waitFor(
    () =>
      expect(where(container)).toBe(`/project/p1/storyboard?clip=${encodeURIComponent(clip.id)}`),
    15_000,
  );
  return clip;
}

describe("the script step", () => {
  it("prices writing the whole script beside the write button, by the target length", async () => {
    const tokens = (container: HTMLElement) => {
      const line = container.querySelector(".script-actions .cost-line")?.textContent ?? "";
      const match = /^ใช้โควต้าประมาณ (?:< ฿0\.01|฿\d+\.\d\d) \(≈ ([\d,]+) โทเคน\)$/.exec(line);
      return match ? Number(match[1]!.replace(/,/g, "")) : null;
    };
    // Rorov AI counts its own usage: no estimate.
    expect(tokens(await open({}))).toBeNull();
    await drawn?.unmount();

    await secretSet("key.anthropic", "sk-ant-test");
    await aiSetMode("custom");
    const brief = newProject(channel, "p1", "script", "กาแฟ").brief;
    const short = tokens(await open({ brief: { ...brief, lengthPreset: 15 } }));
    await drawn?.unmount();
    const long = tokens(await open({ brief: { ...brief, lengthPreset: 90 } }));
    expect(short).toBeGreaterThan(0);
    expect(long).toBeGreaterThan(short!);
  });

  it("replaces the template it saved before instead of adding a second one", async () => {
    const container = await open({ templateId: "custom" });
    const before = store.state.channels[0].structureTemplates.length;
    await click(byText(container, "button", "บันทึกเทมเพลต"));
    await click(byText(container, "button", "บันทึกเทมเพลต"));
    const templates = store.state.channels[0].structureTemplates;
    expect(templates.length).toBe(before + 1);
    expect(templates.filter((entry) => entry.name === "จาก กาแฟ")).toHaveLength(1);
    expect(project().templateId).toBe(templates[templates.length - 1].id);
  });

  it("refuses a pasted script made only of directions and changes nothing", async () => {
    const container = await open({ scriptSource: "paste" });
    const before = project();
    const area = container.querySelector<HTMLTextAreaElement>(
      'textarea[placeholder^="วางบทของคุณ"]',
    )!;
    await act(async () => {
      const setValue = Object.getOwnPropertyDescriptor(
        HTMLTextAreaElement.prototype,
        "value",
      )!.set!;
      setValue.call(area, "[ภาพ: ร้านกาแฟตอนเช้า]\n[ภาพ: แก้วกาแฟ]");
      area.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await click(byText(container, "button", "ใส่บทนี้"));
    await settle();
    expect(container.querySelector('[role="alert"]')?.textContent).toBe("ไม่พบคำพูดในบท");
    expect(project().beats).toEqual(before.beats);
    expect(project().script).toEqual(before.script);
  });

  it("sets the project's own tone words and goes back to the channel's", async () => {
    const container = await open({ templateId: "custom" });
    await click(byText(container, "button", `สไตล์ช่อง ${channel.name} ▾`));
    await click(byText(container, "button", "ปรับเฉพาะโปรเจกต์นี้"));
    await click(byText(container, "button", "ตลก"));
    expect(project().override.tone).toContain("ตลก");
    await click(byText(container, "button", "กลับไปใช้ค่าของช่อง"));
    expect(project().override.tone).toBeUndefined();
  });

  it("keeps a hook style of its own only while it differs from the channel's", async () => {
    const container = await open({});
    const picker = container.querySelector('[role="radiogroup"][aria-labelledby]')!;
    const radio = (name: string) => byText(picker as HTMLElement, "button", name);
    expect(radio("อัตโนมัติ").getAttribute("aria-checked")).toBe("true");
    await click(radio("ตัวเลข"));
    expect(project().override.hookType).toBe("number");
    expect(radio("ตัวเลข").getAttribute("aria-checked")).toBe("true");
    await click(radio("อัตโนมัติ"));
    expect(project().override.hookType).toBeUndefined();
  });

  it("leaves a footage project for the footage step, a voice-over one for no footage step", async () => {
    const own = await open({});
    expect(buttonNamed(own, "ข้าม")).toBeDefined();
    expect(buttonNamed(own, "ไปถ่ายต่อ")).toBeDefined();
    expect(own.textContent).toContain("ใช้บทนี้กับฟุตเทจยังไง");
    expect(buttonNamed(own, "ทำเสียงพากย์ + ภาพ")).toBeUndefined();
    await click(buttonNamed(own, "ไปถ่ายต่อ")!);
    expect(where(own)).toBe("/project/p1/footage");
    await drawn?.unmount();

    const voiced = await open({}, "voiceover");
    expect(buttonNamed(voiced, "ข้าม")).toBeUndefined();
    expect(buttonNamed(voiced, "ไปถ่ายต่อ")).toBeUndefined();
    expect(voiced.textContent).not.toContain("ใช้บทนี้กับฟุตเทจยังไง");
  });

  it("takes the brief's first line as the title, as far as a title may run", async () => {
    const container = await open({ title: "โปรเจกต์ใหม่" });
    const brief = container.querySelector<HTMLTextAreaElement>(".field textarea")!;
    const long = "รีวิวร้านกาแฟเปิดใหม่ย่านอารีย์ที่คนต่อคิวยาวเหยียด".repeat(4);
    await fill(brief, `${long}\nรายละเอียดเพิ่มเติม`);
    const title = project().title;
    expect(Array.from(title).length).toBeLessThanOrEqual(80);
    expect(long.startsWith(title)).toBe(true);
    expect(title.length).toBeGreaterThan(60);
    // The cut title still follows the line as it is written on.
    await fill(brief, `ร้านใหม่\nรายละเอียดเพิ่มเติม`);
    expect(project().title).toBe("ร้านใหม่");
  });

  it("plans a voice-over from the written script and opens its storyboard", async () => {
    const container = await open({ templateId: "custom" }, "voiceover");
    const leave = buttonNamed(container, "ทำเสียงพากย์ + ภาพ")!;
    // Nothing written yet: nothing to voice.
    expect(leave.disabled).toBe(true);
    const first = project().script[0]!;
    await fill(
      container.querySelector<HTMLTextAreaElement>(`[data-beat="${first.beatId}"] textarea`)!,
      "กาแฟคั่วเองทุกเช้า",
    );
    expect(leave.disabled).toBe(false);
    await click(leave);
    const clip = await plannedClip(container);
    expect(clip.title).toBe("กาแฟ");
    expect(project().step).toBeGreaterThanOrEqual(4);
  });

  it("stores a pasted script and plans its voice-over from the paste panel's button", async () => {
    const container = await open({ scriptSource: "paste" }, "voiceover");
    expect(buttonNamed(container, "ใส่บทนี้")).toBeUndefined();
    const main = buttonNamed(container, "ทำ Storyboard")!;
    expect(main.disabled).toBe(true);
    await fill(
      container.querySelector<HTMLTextAreaElement>('textarea[placeholder^="วางบทของคุณ"]')!,
      "กาแฟคั่วเองทุกเช้า หอมทั้งร้าน\n\nแวะมาชิมกันนะครับ",
    );
    await click(main);
    await plannedClip(container);
    const said = project()
      .script.map((line) => line.text)
      .join(" ");
    expect(said).toContain("กาแฟคั่วเองทุกเช้า");
    expect(said).toContain("แวะมาชิมกันนะครับ");
    expect(project().pastedScript).toContain("แวะมาชิมกันนะครับ");
  });
});
