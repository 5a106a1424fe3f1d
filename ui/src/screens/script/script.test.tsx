import { afterEach, describe, expect, it } from "vitest";
import { secretSet } from "../../bridge/secrets";
import { resetAiSettingsMock } from "../../bridge/testing";
import { aiSetMode } from "../../lib/ai";
import { MemoryRouter, Route, Routes } from "react-router";
import { FlowProvider } from "../../app/flow";
import { newProject, sampleChannel } from "../../lib/project";
import type { Project } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider, useStore } from "../../store";
import { act } from "react";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { ScriptStep } from "./ScriptStep";

const channel = sampleChannel();
let drawn: Drawn | undefined;
let store: ProjectStore;

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  resetAiSettingsMock();
});

async function open(change: Partial<Project>) {
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const p = { ...newProject(channel, "p1", "script", "กาแฟ"), ...change };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  const Screen = () => {
    const { state } = useStore();
    const project = state.projects.find((entry) => entry.id === "p1")!;
    const own = state.channels.find((entry) => entry.id === project.channelId)!;
    return <ScriptStep project={project} channel={own} step="script" />;
  };
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider>
        <MemoryRouter>
          <Routes>
            <Route path="*" element={<Screen />} />
          </Routes>
        </MemoryRouter>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
  return drawn.container;
}

const project = () => store.state.projects.find((entry) => entry.id === "p1")!;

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
});
