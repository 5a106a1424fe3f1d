// The storyboard step drawn through the app's routes over a stored clip: its scenes, approval
// moving on to the next unapproved scene (wrapping around), and a scene moved down through the
// cut tools as one labelled step.
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { AppRoutes } from "../../root/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../root/screens";
import { ThemeProvider } from "../../app/theme";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, DisplayScene, FootageItem } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { byText, click, draw, type Drawn, press, settle, typeInto } from "../../ui/testing";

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
  // The flow's operations load on demand, as the page loads their chunk.
  await Promise.all([stepScreen("storyboard").preload(), import("../../flow/operations")]);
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
  const footage = [
    { id: "v1", name: "a.mp4" } as FootageItem,
    {
      id: "pic",
      name: "shop.mp4",
      transcriptStatus: "no-audio",
      media: {
        path: "/f/shop.mp4",
        hash: "h",
        width: 1080,
        height: 1920,
        durationSec: 3,
        hasAudio: false,
      },
    } as FootageItem,
  ];
  const waiting = { ...clip, id: "clip-b", storyOptionId: "b", title: "ยังไม่ทำ", scenes: [] };
  const p = {
    ...newProject(channel, "p-1", "footage", "ร้าน"),
    step: 4,
    footage,
    clips: [clip, waiting],
  };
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
    // The keyboard follows the moved scene: its menu button, so Alt+↓ can move it on.
    const menu = document.activeElement as HTMLElement;
    expect(menu.closest("[data-scene-id]")?.getAttribute("data-scene-id")).toBe("s1");
    expect(menu.hasAttribute("data-scene-menu")).toBe(true);
    await press(menu, "ArrowDown", { altKey: true });
    await settle();
    expect(scenes().map((s) => s.id)).toEqual(["s2", "s3", "s1"]);
    expect(
      (document.activeElement as HTMLElement)
        .closest("[data-scene-id]")
        ?.getAttribute("data-scene-id"),
    ).toBe("s1");
  });

  it("adds a picture scene after the selected one from the dialog as one labelled step", async () => {
    const root = drawn!.container;
    await click(root.querySelector("[data-scene-menu]")!);
    const add = byText(root, "button", "เพิ่มฉากต่อจากนี้");
    expect(add.getAttribute("aria-label")).toBe("เพิ่มฉากต่อจากฉาก 1");
    await click(add);
    const dialog = document.body;
    expect(dialog.textContent).toContain("ฉากใหม่จะอยู่ต่อจากฉาก 1");
    expect(dialog.textContent).toContain("ภาพประกอบ (ไม่มีเสียงพูด)");
    expect(dialog.querySelector("[data-add-footer]")?.textContent).toBe(
      "ช่วงจากคลิปภาพ · ยาวประมาณ 0:03",
    );
    await click(byText(dialog.querySelector(".sb-add__beats")!, "button", "CLOSER"));
    const before = store.getView().state.history["p-1"]?.undo.length ?? 0;
    await click(byText(dialog.querySelector(".sb-add__footer")!, "button", "เพิ่มฉาก"));
    await settle();
    const ids = scenes().map((s) => s.id);
    expect(ids).toHaveLength(4);
    expect(ids[0]).toBe("s1");
    expect(ids.slice(2)).toEqual(["s2", "s3"]);
    const clipNow = store.getView().state.projects[0]!.clips[0]!;
    expect(clipNow.board!.scenes.find((s) => s.id === ids[1])).toMatchObject({
      beat: "CLOSER",
      visuals: [{ clipId: "pic", mode: "main", start: 0, end: 3 }],
    });
    const history = store.getView().state.history["p-1"]!;
    expect(history.undo.length).toBe(before + 1);
    expect(history.undo.at(-1)?.label).toBe("เพิ่มฉาก 2 แล้ว");
  });

  it("per-clip settings and the tightness level change the clip, one history step each", async () => {
    const root = drawn!.container;
    const box = root.querySelector("[data-clip-settings]")!;
    expect(box.textContent).toContain("ตั้งค่าเฉพาะคลิปนี้ · ใช้ค่าจากโปรเจกต์และช่อง");
    await click(byText(box, "button", "ปรับเฉพาะคลิปนี้"));
    const steps = () => store.getView().state.history["p-1"]?.undo.length ?? 0;
    const clipNow = () => store.getView().state.projects[0]!.clips[0]!;
    const before = steps();
    const subs = box.querySelector<HTMLInputElement>('input[role="switch"]')!;
    expect(subs.checked).toBe(true);
    await click(subs);
    expect(clipNow().topUp).toEqual({ subtitles: false });
    expect(steps()).toBe(before + 1);
    expect(box.querySelector("select")!.disabled).toBe(true);
    expect(box.textContent).toContain("ตั้งค่าเฉพาะคลิปนี้ · ปรับแล้ว 1 อย่าง");
    await click(byText(box, "button", "กลับไปใช้ค่าของโปรเจกต์ทั้งหมด"));
    expect(clipNow().topUp).toBeUndefined();
    expect(steps()).toBe(before + 2);

    const levels = root.querySelectorAll<HTMLInputElement>('.sb-tight input[type="radio"]');
    expect(levels).toHaveLength(5);
    expect(levels[1]!.checked).toBe(true);
    await click(levels[1]!);
    expect(steps()).toBe(before + 2);
    await click(levels[3]!);
    await settle();
    expect(clipNow().tightness).toEqual({ level: 4 });
    expect(steps()).toBe(before + 3);
    const tight = root.querySelector(".sb-tight")!;
    await click(byText(tight, "button", "ใช้ค่าของช่อง (กระชับ)"));
    await settle();
    expect(clipNow().tightness).toBeUndefined();
  });

  it("before a storyboard: a sample picture, and a revise request answered at once", async () => {
    const root = drawn!.container;
    expect(root.querySelector(".sb-preview, video")).toBeNull();
    expect(root.querySelector(".sb-sample")?.textContent).toContain("B-roll");
    const field = root.querySelector<HTMLInputElement>('input[aria-label="สั่งแก้ฉากนี้ด้วยคำพูด"]')!;
    await typeInto(field, "ตัดประโยคท้ายออก");
    await click(byText(root, "button", "ส่ง"));
    const first = scenes()[0]!;
    expect(first.status).toBe("revising");
    expect(first.chat).toEqual([
      { from: "user", text: "ตัดประโยคท้ายออก" },
      { from: "ai", text: "รับทราบครับ กำลังแก้ฉากนี้ให้ เสร็จแล้วจะขึ้นให้รีวิวอีกครั้ง" },
    ]);
    expect(root.textContent).toContain("กำลังแก้ตามที่สั่ง");
  });

  it("adds a scene at the end from the button under the list", async () => {
    const root = drawn!.container;
    await click(byText(root.querySelector(".sb-col--list")!, "button", "เพิ่มฉาก"));
    expect(document.body.textContent).toContain("ต่อท้ายคลิป");
    await click(byText(document.body.querySelector(".sb-add__footer")!, "button", "เพิ่มฉาก"));
    await settle();
    const ids = scenes().map((s) => s.id);
    expect(ids.slice(0, 3)).toEqual(["s1", "s2", "s3"]);
    expect(ids).toHaveLength(4);
    expect(store.getView().state.history["p-1"]?.undo.at(-1)?.label).toBe("เพิ่มฉาก 4 แล้ว");
    expect(root.querySelector(".sb-scene.is-selected")?.getAttribute("data-scene-id")).toBe(ids[3]);
  });

  it("a clip without scenes offers its settings and the storyboard build", async () => {
    const root = drawn!.container;
    await click(byText(root.querySelector(".sb-tabs")!, "button", "ยังไม่ทำ"));
    await settle();
    expect(root.textContent).toContain("Storyboard · ยังไม่ทำ");
    expect(root.querySelector("[data-clip-settings]")).not.toBeNull();
    expect(root.textContent).toContain("ยังไม่มี Storyboard ของเรื่องนี้");
    expect(byText(root, "button", "ให้ AI ทำ Storyboard")).toBeTruthy();
  });
});
