// The storyboard step drawn through the app's routes over a stored clip: its scenes, approval
// moving on to the next unapproved scene (wrapping around), and a scene moved down through the
// cut tools as one labelled step.
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { AppRoutes } from "../../app/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../app/screens";
import { ThemeProvider } from "../../app/theme";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, DisplayScene, FootageItem } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";

const channel = sampleChannel();
const scene = (id: string, kind: string, status: DisplayScene["status"]): DisplayScene => ({
  id,
  kind,
  tone: "blue",
  start: "0:00",
  end: "0:03",
  text: `ข้อความ ${kind}`,
  status,
  tags: [],
  framing: "face",
  options: { subtitles: true, broll: true, matte: false, zoom: true },
  chat: [],
});
const clip = {
  id: "clip-a",
  storyOptionId: "a",
  title: "ร้านกาแฟ",
  ratios: ["9:16"],
  scenes: [
    scene("s1", "HOOK", "review"),
    scene("s2", "POINT", "approved"),
    scene("s3", "CLOSER", "review"),
  ],
} as Clip;

let store: ProjectStore;
let drawn: Drawn | undefined;

beforeAll(async () => {
  await stepScreen("storyboard").preload();
}, 60_000);

beforeEach(async () => {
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
  const p = { ...newProject(channel, "p-1", "footage", "ร้าน"), step: 4, footage, clips: [clip] };
  map.set("zorvik.project.p-1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider>
        <ThemeProvider>
          <MemoryRouter initialEntries={["/project/p-1/storyboard"]}>
            <AppRoutes />
          </MemoryRouter>
        </ThemeProvider>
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

const scenes = () => store.getView().state.projects[0]!.clips[0]!.scenes;

describe("storyboard step", () => {
  it("approving moves to the next scene not approved, wrapping around", async () => {
    const root = drawn!.container;
    expect(root.textContent).toContain("Storyboard · ร้านกาแฟ");
    expect(root.textContent).toContain("อนุมัติแล้ว 1/3 ฉาก");
    expect(root.querySelector(".sb-scene.is-selected")?.getAttribute("data-scene-id")).toBe("s1");
    await click(byText(root, "button", "อนุมัติฉากนี้"));
    expect(root.querySelector(".sb-scene.is-selected")?.getAttribute("data-scene-id")).toBe("s3");
    await click(byText(root, "button", "อนุมัติฉากนี้"));
    expect(scenes().map((s) => s.status)).toEqual(["approved", "approved", "approved"]);
    expect(root.querySelector(".sb-scene.is-selected")?.getAttribute("data-scene-id")).toBe("s3");
    expect(byText(root, "button", "อนุมัติทั้งหมด").hasAttribute("disabled")).toBe(true);
  });

  it("moves the selected scene down from its menu as one labelled step", async () => {
    const root = drawn!.container;
    await click(root.querySelector("[data-scene-menu]")!);
    await click(byText(root, "button", "เลื่อนฉากลง"));
    await settle();
    expect(scenes().map((s) => s.id)).toEqual(["s2", "s1", "s3"]);
    expect(store.getView().state.history["p-1"]?.undo.at(-1)?.label).toBe("ย้ายฉาก 1 ลงแล้ว");
  });
});
