// The render step drawn through the app's routes over a rendered clip with kept versions: a
// single size offers no selector and no way to remove it; while a render of the clip runs no
// version can be brought back; previewing a version is undone by choosing it again.
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { AppRoutes } from "../../root/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../root/screens";
import { ThemeProvider } from "../../app/theme";
import { JobBoard } from "../../flow/board";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, FootageItem } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";

const channel = sampleChannel();
const render = (path: string, renderedAt: number, durationSec = 12) => ({
  outPath: path,
  durationSec,
  width: 1080,
  height: 1920,
  size: 3_400_000,
  captions: 0,
  renderedAt,
});
const clip: Clip = {
  id: "clip-a",
  storyOptionId: "a",
  title: "ร้านกาแฟ",
  ratios: ["9:16"],
  scenes: [],
  board: { scenes: [], plans: [], totalSec: 12, warnings: [] },
  renders: { "9:16": render("/p/render/clip-a/clip-a_9x16.mp4", 3, 3.5) },
  renderVersion: 3,
  versions: [
    {
      n: 1,
      keptAt: 1,
      renders: { "9:16": render("/p/render/clip-a/v1/clip-a_9x16.mp4", 1) },
      settings: {},
    },
    {
      n: 2,
      keptAt: 2,
      renders: { "1:1": render("/p/render/clip-a/v2/clip-a_1x1.mp4", 2) },
      changedAfter: ["ตัดต่อใหม่"],
      settings: {},
    },
  ],
};

let store: ProjectStore;
let board: JobBoard;
let drawn: Drawn | undefined;

beforeAll(async () => {
  await stepScreen("render").preload();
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
  const p = { ...newProject(channel, "p-1", "footage", "ร้าน"), step: 6, footage, clips: [clip] };
  map.set("zorvik.project.p-1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  board = new JobBoard({ cancelCommand: async () => true, observe: () => undefined });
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
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store.stop();
  document.body.innerHTML = "";
});

describe("render step", () => {
  it("lists the versions newest first and offers no selector or removal for a single size", () => {
    const root = drawn!.container;
    expect(root.textContent).toContain("ตัดต่อ · ร้านกาแฟ");
    expect(root.textContent).toContain("เวอร์ชัน 3 (ล่าสุด)");
    expect(root.textContent).toContain("ตอนนี้ใช้เวอร์ชัน 3");
    expect(
      [...root.querySelectorAll("[data-version]")].map((li) => li.getAttribute("data-version")),
    ).toEqual(["2", "1"]);
    expect(root.textContent).toContain("หลังเวอร์ชันนี้แก้: ตัดต่อใหม่");
    // The file line the export step shows too: 3.5 s reads 0:04 on both.
    expect(root.querySelector(".render-step__file")?.textContent).toBe(
      "0:04 · 1080×1920 · 30fps · 3.4 MB",
    );
    expect(root.querySelector('select[aria-label="ขนาดคลิป"]')).toBeNull();
    expect(root.querySelector('[aria-label^="เอาขนาด 9:16 ออก"]')).toBeNull();
    // Version 2 has no 9:16 file to show.
    const v2 = root.querySelector('[data-version="2"]')!;
    const see = byText(v2, "button", "ดู");
    expect(see.hasAttribute("disabled")).toBe(true);
    expect(see.getAttribute("title")).toBe("เวอร์ชันนี้ไม่มีขนาด 9:16");
  });

  it("refuses to bring back a version while a render of the clip runs", async () => {
    const root = drawn!.container;
    const v1 = () => root.querySelector('[data-version="1"]')!;
    expect(byText(v1(), "button", "ใช้เวอร์ชันนี้").hasAttribute("disabled")).toBe(false);
    await act(async () => {
      board.start({ kind: "render", projectId: "p-1", label: "", target: "clip-a:9:16" });
    });
    await settle();
    const use = byText(v1(), "button", "ใช้เวอร์ชันนี้");
    expect(use.hasAttribute("disabled")).toBe(true);
    expect(use.getAttribute("title")).toBe("รอให้งานตัดต่อ / ปรับคลิปเสร็จก่อน");
    expect(root.textContent).toContain("กำลังตัดต่อ… · ร้านกาแฟ");
  });

  it("names the live version only once its own file is in, with the render's summary", async () => {
    const root = drawn!.container;
    const latest = () => root.querySelector(".render-step__version")?.textContent ?? null;
    const summary = () =>
      root.querySelector(".render-step__checklist [role=status]")?.textContent ?? null;
    const setClip = (change: (c: Clip) => Clip) =>
      act(async () =>
        store.updateProject("p-1", (p) => ({ ...p, clips: p.clips.map((c) => change(c)) })),
      );
    // Rendering again: the live file is kept as version 3 first, then the render runs.
    await setClip((c) => ({
      ...c,
      renders: { "9:16": render("/p/render/clip-a/v3/clip-a_9x16.mp4", 3, 3.5) },
      renderVersion: 4,
      versions: [...(c.versions ?? []), { n: 3, keptAt: 3, renders: {}, settings: {} }],
    }));
    expect(latest()).toBeNull();
    let id = "";
    await act(async () => {
      id = board.start({ kind: "render", projectId: "p-1", label: "", target: "clip-a:9:16" });
    });
    expect(latest()).toBeNull();
    // The new file and the job's end come together; the label and the summary show together.
    await act(async () => {
      store.updateProject("p-1", (p) => ({
        ...p,
        clips: p.clips.map((c) => ({
          ...c,
          renders: { "9:16": render("/p/render/clip-a/clip-a_9x16.mp4", 4, 3.5) },
        })),
      }));
      board.succeed(id, "0:04 · 1080×1920");
    });
    expect(latest()).toBe("เวอร์ชัน 4 (ล่าสุด)");
    expect(summary()).toBe("0:04 · 1080×1920");
    // A render that ends without a file puts the kept version back: its number names it again.
    await setClip((c) => ({
      ...c,
      renders: { "9:16": render("/p/render/clip-a/v3/clip-a_9x16.mp4", 3, 3.5) },
      renderVersion: 3,
      versions: (c.versions ?? []).filter((v) => v.n !== 3),
    }));
    expect(latest()).toBe("เวอร์ชัน 3 (ล่าสุด)");
  });

  it("tells of a voicing of the clip the closed app left unfinished", async () => {
    const root = drawn!.container;
    await act(async () => {
      const id = board.start({ kind: "voice", projectId: "p-1", label: "", target: "clip-a" });
      board.fail(id, {
        code: "interrupted",
        message: "สร้างเสียงพากย์ไม่เสร็จ เพราะปิดแอประหว่างทำ",
        status: 0,
      });
    });
    await settle();
    const box = root.querySelector(".render-step__checklist [role=alert]");
    expect(box?.textContent).toContain("สร้างเสียงพากย์ไม่เสร็จ เพราะปิดแอประหว่างทำ");
  });

  it("previews a version and goes back to the latest from the same button", async () => {
    const root = drawn!.container;
    await click(byText(root.querySelector('[data-version="1"]')!, "button", "ดู"));
    expect(root.textContent).toContain("กำลังดูเวอร์ชัน 1");
    await click(byText(root.querySelector('[data-version="1"]')!, "button", "กลับไปดูเวอร์ชันล่าสุด"));
    expect(root.textContent).toContain("เวอร์ชัน 3 (ล่าสุด)");
  });
});
