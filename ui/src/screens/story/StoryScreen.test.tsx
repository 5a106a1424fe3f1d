// The story step of a project without imported footage (the page outside the app): proposing
// again lays out the sample set, and building turns the chosen sample straight into a clip whose
// scenes are its outline.
import { afterEach, beforeAll, beforeEach, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { AppRoutes } from "../../root/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../root/screens";
import { ThemeProvider } from "../../app/theme";
import { newProject, sampleChannel } from "../../lib/project";
import type { FootageItem } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";

const channel = sampleChannel();
let store: ProjectStore;
let drawn: Drawn | undefined;

beforeAll(async () => {
  await stepScreen("story").preload();
  await stepScreen("storyboard").preload();
  // The flow's operations load on first use; have the module ready so a press runs at once.
  await import("../../flow/operations");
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
  // A sample clip of the page outside the app: a name and a length, no file behind it.
  const footage = [{ id: "d1", name: "ร้าน.mp4", duration: "0:40" } as FootageItem];
  const p = { ...newProject(channel, "p-1", "footage", "ร้าน"), step: 3, footage };
  map.set("zorvik.project.p-1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider>
        <ThemeProvider>
          <MemoryRouter initialEntries={["/project/p-1/story"]}>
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

const project = () => store.getView().state.projects[0]!;

it("lays out the sample stories and makes the chosen one a clip of its outline", async () => {
  const root = drawn!.container;
  await click(byText(root, "button", "เสนอใหม่"));
  expect(root.textContent).toContain("AI เสนอเรื่องชุดใหม่แล้ว");
  expect(root.querySelectorAll(".story-option")).toHaveLength(3);
  expect(root.querySelector('[data-testid="story-count"]')?.textContent).toBe(
    "เลือก 1 เรื่อง × ขนาด = 1 คลิป",
  );
  const chosen = project().storyOptions.find((o) => o.selected)!;

  await click(byText(root, "button", "สร้าง Storyboard"));
  await settle();
  const clip = project().clips[0]!;
  expect(clip.id).toBe(`clip-${chosen.id}`);
  expect(clip.board).toBeUndefined();
  expect(clip.scenes.map((s) => [s.kind, s.text])).toEqual(chosen.outline.map((r) => [r.k, r.v]));
  // The storyboard shows the clip before any storyboard is cut from footage.
  expect(root.textContent).toContain(`Storyboard · ${clip.title}`);
  expect(root.querySelector(".sb-sample")).not.toBeNull();
});
