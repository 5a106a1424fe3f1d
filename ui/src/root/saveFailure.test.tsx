// A save that fails is shown on the project's screens, with what was not saved and a way to save
// again; a text holding half of a surrogate pair is refused before it is sent, naming the field.
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { FakeStoreShell, uninstallShell } from "../bridge/testing";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, Project } from "../lib/project/types";
import { ProjectStore, shellBackend, StoreProvider } from "../store";
import { AppRoutes } from "./AppRoutes";
import { FlowProvider } from "../app/flow";
import { stepScreen } from "./screens";
import { byText, click, draw, type Drawn, settle } from "../ui/testing";
import { ThemeProvider } from "../app/theme";

const channel = sampleChannel();
// What a UTF-16 cut of a 40-character beat ending in an emoji left: its last high half.
const HALF_EMOJI = "ก".repeat(39) + "😀".slice(0, 1);

const clip = (beat: string) =>
  ({
    id: "c1",
    storyOptionId: "s-1",
    title: "คลิป",
    ratios: ["9:16"],
    scenes: [],
    board: {
      scenes: [{ id: "sc-1", beat, kind: "point", keepPhraseIds: [] }],
      plans: [],
      totalSec: 0,
      warnings: [],
    },
  }) as unknown as Clip;

let shell: FakeStoreShell;
let store: ProjectStore;
let drawn: Drawn | undefined;

beforeAll(async () => {
  await stepScreen("footage").preload();
}, 60_000);

beforeEach(async () => {
  shell = new FakeStoreShell().install();
  shell.channels = {
    schemaVersion: 4,
    savedAt: 1,
    data: { channels: [channel], activeChannelId: channel.id },
  };
  const project: Project = { ...newProject(channel, "p-1", "footage", "กาแฟเย็น"), step: 1 };
  shell.projects.set("p-1", { schemaVersion: 4, savedAt: 1, data: project });
  store = new ProjectStore({ backend: shellBackend(), inShell: true, storage: null });
  await store.start();
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.body.innerHTML = "";
  uninstallShell();
});

const projectWrites = () => shell.writes("store_write_project").length;

describe("a save the back end would refuse", () => {
  it("is not sent, and the refusal names the field", async () => {
    const before = projectWrites();
    store.updateProject("p-1", (p) => ({ ...p, clips: [clip(HALF_EMOJI)] }));
    await store.flush();
    expect(projectWrites()).toBe(before);
    expect(store.getView().persist).toMatchObject({
      status: "error",
      unsaved: [{ kind: "project", id: "p-1", title: "กาแฟเย็น" }],
    });
    expect(store.getView().persist.error).toContain("clips[0].board.scenes[0].beat");

    // A key holding one, in the channel list, is named the same way.
    store.updateChannel(channel.id, (c) => ({ ...c, name: "ช่อง" + "😀".slice(1) }));
    await store.flush();
    expect(store.getView().persist.error).toContain("channels[0].name");
  });

  it("shows on the project's screen what was not saved, and saves again from there", async () => {
    drawn = await draw(
      <StoreProvider store={store}>
        <FlowProvider>
          <ThemeProvider>
            <MemoryRouter initialEntries={["/project/p-1/footage"]}>
              <AppRoutes />
            </MemoryRouter>
          </ThemeProvider>
        </FlowProvider>
      </StoreProvider>,
    );
    await settle();
    store.updateProject("p-1", (p) => ({ ...p, clips: [clip(HALF_EMOJI)] }));
    await store.flush();
    await settle();
    const status = drawn.container.querySelector(".project-bar .save-indicator");
    expect(status?.textContent).toContain("บันทึกไม่สำเร็จ");
    expect(status?.textContent).toContain('ยังไม่ได้บันทึก: โปรเจกต์ "กาแฟเย็น"');
    expect(status?.textContent).toContain("clips[0].board.scenes[0].beat");

    // Mended, the next try writes the project and the line says so.
    shell.failures.set("store_write_project", ["ดิสก์เต็ม"]);
    store.updateProject("p-1", (p) => ({ ...p, clips: [clip("ก".repeat(39))] }));
    await store.flush();
    await settle();
    expect(status?.textContent).toContain("ดิสก์เต็ม");
    await click(byText(drawn.container, "button", "ลองบันทึกอีกครั้ง"));
    await settle();
    expect(status?.textContent).toContain("บันทึกแล้ว");
    expect(status?.textContent).not.toContain("ยังไม่ได้บันทึก");
    const stored = shell.projects.get("p-1")?.data as Project;
    expect(stored.clips[0]?.board?.scenes[0]?.beat).toBe("ก".repeat(39));
  });
});
