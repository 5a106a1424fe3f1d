import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { MemoryRouter, useLocation } from "react-router";
import { AppRoutes } from "../../root/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../root/screens";
import { ThemeProvider } from "../../app/theme";
import { JobBoard } from "../../flow/board";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, FootageItem, Project } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";

const channel = sampleChannel();
const footage = [
  { id: "f1", name: "a.mp4", media: { path: "/m/a.mp4", hash: "h1", hasAudio: true } },
] as unknown as FootageItem[];

/** A two-ratio clip whose one scene has a b-roll slot still without a picture. */
const clip = {
  id: "c1",
  storyOptionId: "s-1",
  title: "คลิปแรก",
  ratios: ["9:16", "1:1"],
  scenes: [{ id: "s1", kind: "HOOK", text: "", options: {} }],
  board: {
    scenes: [],
    plans: [
      {
        sceneId: "s1",
        beat: "HOOK",
        ranges: [{ source: "f1", start: 0, end: 4 }],
        outStart: 0,
        outEnd: 4,
        highlights: [],
        brollSlots: [{ key: "b1", keyword: "กาแฟ", query: "coffee", start: 1, end: 3 }],
      },
    ],
    totalSec: 4,
    warnings: [],
  },
} as unknown as Clip;

const project: Project = {
  ...newProject(channel, "p-1", "footage", "โปรเจกต์"),
  step: 5,
  footage,
  clips: [clip],
};

let store: ProjectStore;
let board: JobBoard;
let drawn: Drawn | undefined;
let location = "";

function LocationProbe() {
  const here = useLocation();
  location = `${here.pathname}${here.search}`;
  return null;
}

beforeAll(async () => {
  // The render step is where "เริ่มตัดต่อ" leads: loaded up front, so the test times the flow,
  // not the first import of a screen.
  await Promise.all([stepScreen("finish").preload(), stepScreen("render").preload()]);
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
  map.set(`zorvik.project.${project.id}`, JSON.stringify({ schemaVersion: 4, savedAt: 1, data: project })); // prettier-ignore
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  board = new JobBoard({ cancelCommand: async () => null, observe: () => undefined });
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.body.innerHTML = "";
});

async function open(path: string) {
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider board={board}>
        <ThemeProvider>
          <MemoryRouter initialEntries={[path]}>
            <AppRoutes />
            <LocationProbe />
          </MemoryRouter>
        </ThemeProvider>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
  return drawn.container;
}

// A busy machine loads the screen's and the flow's chunks slowly on first use.
describe("finish step", { timeout: 60_000 }, () => {
  it("checks the b-roll first, then starts a render per ratio and opens the render step", async () => {
    const container = await open("/project/p-1/finish?clip=c1");
    expect(byText(container, "h1, h2", "ตกแต่ง · คลิปแรก")).toBeTruthy();
    await click(byText(container, "button", "ไปตัดต่อ"));
    const dialog = document.querySelector('[role="dialog"]')!;
    expect(dialog.textContent).toContain("ก่อนเริ่มตัดต่อ");
    expect(dialog.querySelector('[role="alert"]')?.textContent).toContain(
      "1 ช่วงยังไม่มี B-roll จะใช้ภาพคนพูดแทน (พร้อม 0/1)",
    );
    expect(dialog.textContent).toContain('ฉาก 1 · คำว่า "กาแฟ"');
    expect(location).toBe("/project/p-1/finish?clip=c1");

    await click(byText(dialog, "button", "เริ่มตัดต่อ"));
    expect(location).toBe("/project/p-1/render?clip=c1");
    // The flow's operations load on first use; the jobs start once they are here.
    const renders = () =>
      Object.values(board.getView().jobs)
        .filter((job) => job.kind === "render")
        .map((job) => job.target)
        .sort();
    for (let i = 0; i < 100 && renders().length < 2; i++) await settle(50);
    const targets = renders();
    expect(targets).toEqual(["c1:1:1", "c1:9:16"]);
  }, 30_000);

  it("previews a look the channel imported from its own tables", async () => {
    const id = "0123456789abcdef0123456789abcdef";
    const curve = Array.from({ length: 17 }, (_, i) => Math.round((0.1 + 0.8 * (i / 16)) * 1e4) / 1e4); // prettier-ignore
    const matrix = [1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0];
    store.updateChannel(channel.id, (c) => ({
      ...c,
      luts: [{ id, name: "ฟิล์มของฉัน", path: `/looks/${id}.cube`, preview: { table: [curve, curve, curve], matrix } }], // prettier-ignore
    }));
    await store.updateProject("p-1", (p) => ({
      ...p,
      clips: [{ ...clip, color: { look: `lut:${id}` } } as unknown as Clip],
    }));
    const container = await open("/project/p-1/finish?clip=c1");
    const red = container.querySelector("filter feFuncR");
    expect(red?.getAttribute("tableValues")).toBe(curve.join(" "));
    expect(container.textContent).toContain("ฟิล์มของฉัน");
  });

  it("asks for the storyboard when the clip has none", async () => {
    await store.updateProject("p-1", (p) => ({
      ...p,
      clips: [{ ...clip, board: undefined } as unknown as Clip],
    }));
    const container = await open("/project/p-1/finish");
    expect(container.textContent).toContain("ยังไม่มี Storyboard ของคลิปนี้");
    await click(byText(container, "button", "ไปที่ Storyboard"));
    expect(location).toBe("/project/p-1/storyboard?clip=c1");
  });
});
