// The footage step's one-click card and start dialog against the page's fake back end: the
// dialog blocks the start until the story AI is set up, and goes on by itself once it is.
import { act } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { secretSet } from "../../bridge";
import { aiSetMode } from "../../lib/ai";
import { FlowProvider } from "../../app/flow";
import { AI_MODE_EVENT } from "../../app/aiSourceCheck";
import { JobBoard } from "../../flow/board";
import { resetAiSettingsMock } from "../../bridge/testing";
import { newProject, sampleChannel } from "../../lib/project";
import type { FootageItem, Project } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { MagicCard } from "./MagicCard";
import { magicRuns } from "./magicRuns";
import type { RunnerDeps } from "./runner";

const channel = sampleChannel();
const footage = {
  id: "v1",
  name: "talk.mp4",
  duration: "0:20",
  note: "",
  beatTag: { text: "", tone: "plain" },
  media: { path: "/p/talk.mp4", hash: "h1", width: 1080, height: 1920, durationSec: 20 },
  transcriptStatus: "done",
  sourceState: "ok",
} as FootageItem;

let store: ProjectStore;
let drawn: Drawn | undefined;
let project: Project;

beforeEach(async () => {
  resetAiSettingsMock();
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  project = { ...newProject(channel, "p-1", "footage", "ร้าน"), footage: [footage] };
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  // The app's run store is ready as it is once the shell has drawn.
  magicRuns.connect({} as RunnerDeps);
  const board = new JobBoard({ cancelCommand: async () => true, observe: () => undefined });
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider board={board}>
        <MemoryRouter>
          <MagicCard project={project} />
        </MemoryRouter>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store.stop();
  document.body.innerHTML = "";
});

describe("one-click card", () => {
  it("blocks the start until the story AI is set up, then offers it with the channel's style", async () => {
    const root = document.body;
    await click(byText(root, "button", "Rorov Magic ✨ ทำคลิปให้เลย"));
    await settle();
    const dialog = root.querySelector('[role="dialog"]')!;
    expect(dialog.textContent).toContain("ยังไม่ได้ตั้งค่า AI ที่ใช้เสนอเรื่องและทำ Storyboard");
    const link = [...dialog.querySelectorAll("a")].find((a) => a.textContent === "ไปตั้งค่า AI");
    expect(link?.getAttribute("href")).toBe("/settings?section=ai");
    expect(byText(dialog, "button", "เริ่มเลย").hasAttribute("disabled")).toBe(true);
    expect(dialog.textContent).toContain("Rorov AI");
    expect(dialog.textContent).toContain(
      `ตามค่าของช่อง ${channel.name} · ความกระชับ "กระชับ" · ขนาด 9:16 · เปลี่ยนที่ สไตล์ของช่อง`,
    );

    // A key of the chosen provider, and the dialog reads the settings again.
    await secretSet("key.anthropic", "sk-ant-test");
    await aiSetMode("custom");
    await act(async () => {
      window.dispatchEvent(new Event(AI_MODE_EVENT));
    });
    await settle();
    expect(dialog.textContent).not.toContain("ยังไม่ได้ตั้งค่า AI");
    expect(dialog.textContent).toContain("API Key · Claude");
    const start = byText(dialog, "button", "เริ่มเลย");
    expect(start.hasAttribute("disabled")).toBe(false);

    const started = vi.spyOn(magicRuns, "start").mockReturnValue(true);
    try {
      await click(start);
      expect(started).toHaveBeenCalledWith("p-1", false);
      expect(root.querySelector('[role="dialog"]')).toBeNull();
    } finally {
      started.mockRestore();
    }
  });
});
