import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter, useLocation } from "react-router";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, FootageItem, Project } from "../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../store";
import { AppRoutes } from "./AppRoutes";
import { FlowProvider } from "../app/flow";
import { ChatPanelScreen, HomeScreen, stepScreen } from "./screens";
import { byText, click, draw, type Drawn, press, settle, typeInto } from "../ui/testing";
import { ThemeProvider } from "../app/theme";

const channel = sampleChannel();
const footage = [{ id: "v1", name: "a.mp4" } as FootageItem];
const boarded = (id: string, extra: Partial<Clip> = {}) =>
  ({
    id,
    storyOptionId: "s-1",
    title: id,
    ratios: ["9:16"],
    scenes: [],
    board: { scenes: [], plans: [], totalSec: 30, warnings: [] },
    ...extra,
  }) as Clip;

function project(id: string, change: Partial<Project>): Project {
  return { ...newProject(channel, id, "footage", `โปรเจกต์ ${id}`), ...change };
}

const PROJECTS = [
  project("p-zero", { step: 0 }),
  project("p-nine", { step: 9 }),
  project("p-music", { step: 2, storyMode: "music", footage }),
  project("p-cut", {
    step: 5,
    footage,
    clips: [
      boarded("c1"),
      boarded("c2", {
        renders: {
          "9:16": { outPath: "/r.mp4", durationSec: 30, width: 1080, height: 1920, size: 1 },
        },
      }),
    ],
  }),
];

let store: ProjectStore;
let drawn: Drawn | undefined;
let location = "";

function LocationProbe() {
  const here = useLocation();
  location = `${here.pathname}${here.search}`;
  return null;
}

// The step screens' chunks load once, before the routes that draw them: on a busy machine the
// first load alone can outlast a test's time.
beforeAll(async () => {
  await Promise.all([
    HomeScreen.preload(),
    ChatPanelScreen.preload(),
    ...(["script", "footage", "finish"] as const).map((step) => stepScreen(step).preload()),
  ]);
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
  for (const p of PROJECTS) {
    map.set(`zorvik.project.${p.id}`, JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  }
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.body.innerHTML = "";
});

async function open(path: string): Promise<Drawn> {
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider>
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
  return drawn;
}

const stepOf = (id: string) => store.getView().state.projects.find((p) => p.id === id)?.step;

describe("routes", () => {
  it.each([
    ["/somewhere/else", "/"],
    ["/channel/unknown/style", "/"],
    ["/project/unknown/story", "/"],
    ["/project/p-cut/nope", "/"],
    [`/channel/${channel.id}`, `/channel/${channel.id}/style`],
    ["/project/p-zero", "/project/p-zero/script"],
    ["/project/p-nine", "/project/p-nine/script"],
    ["/project/p-cut", "/project/p-cut/finish"],
  ])("%s leads to %s", async (from, to) => {
    await open(from);
    expect(location).toBe(to);
  });

  it("repairs a step outside 1..7 when the step opens", async () => {
    await open("/project/p-nine");
    expect(stepOf("p-nine")).toBe(1);
  });

  it("shows the gate screen with its reason and the way to the fixing step", async () => {
    const { container } = await open("/project/p-music/story");
    const gate = container.querySelector('[role="status"].gate-screen');
    expect(gate?.textContent).toContain("ยังทำขั้นนี้ไม่ได้");
    expect(gate?.textContent).toContain(
      'แบบตัดตามจังหวะเพลงไม่ต้องเลือกเรื่อง · กด "ตัดตามจังหวะเพลง" ในขั้นฟุตเทจก่อน',
    );
    await click(byText(container, "a", "← ไปขั้นที่ 1: ฟุตเทจ"));
    expect(location).toBe("/project/p-music/footage");
    expect(container.querySelector(".gate-screen")).toBeNull();
  });

  it("raises the step to render only when the exported clip still needs a render", async () => {
    await open("/project/p-cut/export?clip=c1");
    expect(stepOf("p-cut")).toBe(6);
    await drawn?.unmount();
    await open("/project/p-cut/export?clip=c2");
    expect(stepOf("p-cut")).toBe(7);
  });
});

describe("projects from the home screen", () => {
  async function startFromFootage(container: HTMLElement, name?: string) {
    await click(byText(container, "button", "มีฟุตเทจแล้ว"));
    const field = document.querySelector<HTMLInputElement>('[role="dialog"] input')!;
    expect(field.value).toBe("โปรเจกต์ใหม่");
    if (name !== undefined) await typeInto(field, name);
    await click(byText(document.body, '[role="dialog"] button', "สร้าง"));
  }

  it("creates a project, keeps it once titled, and discards it when left untouched", async () => {
    const { container } = await open("/");
    const count = () => store.getView().state.projects.length;
    const before = count();

    await startFromFootage(container);
    expect(location).toMatch(/^\/project\/p-[^/]+\/footage$/);
    expect(count()).toBe(before + 1);
    // Leaving the untouched new project discards it.
    await click(container.querySelector<HTMLElement>("a.nav-back")!);
    await settle();
    expect(location).toBe("/");
    expect(count()).toBe(before);

    // A blank name is the default one; a name of its own keeps the project.
    await startFromFootage(container, "คลิปแรกของฉัน");
    const id = location.split("/")[2];
    await click(container.querySelector<HTMLElement>("a.nav-back")!);
    await settle();
    const kept = store.getView().state.projects.find((p) => p.id === id);
    expect(kept?.title).toBe("คลิปแรกของฉัน");
  });
});

describe("undo keys on a project route", () => {
  // The finish step's hook text: a clip edit that is one step of the project's history.
  async function typedTitle(container: HTMLElement) {
    const input = container.querySelector<HTMLInputElement>(".finish-hook input")!;
    await typeInto(input, "ชื่อใหม่");
    input.blur();
    return input;
  }
  const title = () =>
    store.getView().state.projects.find((p) => p.id === "p-cut")?.clips[0]?.hookText;

  it("undoes and redoes with Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y", async () => {
    const { container } = await open("/project/p-cut/finish");
    await typedTitle(container);
    expect(title()).toBe("ชื่อใหม่");
    await press(document.body, "z", { ctrlKey: true });
    expect(title()).toBeUndefined();
    await press(document.body, "z", { ctrlKey: true, shiftKey: true });
    expect(title()).toBe("ชื่อใหม่");
    await press(document.body, "z", { metaKey: true });
    await press(document.body, "y", { ctrlKey: true });
    expect(title()).toBe("ชื่อใหม่");
  });

  it("names the title edit in the more-options menu and undoes it from there", async () => {
    const { container } = await open("/project/p-cut/finish");
    await typedTitle(container);
    await click(container.querySelector('[aria-label="ตัวเลือกเพิ่มเติม"]')!);
    const item = byText(document.body, '[role="menuitem"]', "เลิกทำ · แก้ข้อความ Hook");
    await click(item);
    expect(title()).toBeUndefined();
  });

  it("switches the chat on from the menu: the chat panel takes the step's place, and back", async () => {
    localStorage.clear();
    const { container } = await open("/project/p-cut/finish");
    const menu = () => click(container.querySelector('[aria-label="ตัวเลือกเพิ่มเติม"]')!);
    const chatItem = () =>
      byText(document.body, '[role="menuitemcheckbox"]', "แชตกับ AI ช่วยแก้โปรเจกต์");
    await menu();
    expect(chatItem().getAttribute("aria-checked")).toBe("false");
    await click(chatItem());
    // The panel's chunk and its readiness answer arrive in their own time.
    await vi.waitFor(
      () => expect(container.querySelector(".chat-readiness")).not.toBeNull(),
      30_000,
    );
    expect(container.querySelector("h2")?.textContent).toBe("แชตกับ AI");
    // Outside the app the AI is Rorov's, which the chat does not use.
    expect(container.querySelector(".chat-readiness")?.textContent).toMatch(/^แชตนี้ใช้ AI ของคุณเอง/);
    expect(localStorage.getItem("zorvik.pref.proMode.local")).toBe("1");
    await menu();
    await click(chatItem());
    expect(container.querySelector(".chat-panel")).toBeNull();
    expect(localStorage.getItem("zorvik.pref.proMode.local")).toBe("0");
  });

  it("leaves the keys alone while typing, with a dialog open, held down, taken or with Alt", async () => {
    const { container } = await open("/project/p-cut/finish");
    const input = await typedTitle(container);

    input.focus();
    await press(input, "z", { ctrlKey: true });
    expect(title()).toBe("ชื่อใหม่");
    input.blur();

    const dialog = document.createElement("div");
    dialog.setAttribute("aria-modal", "true");
    document.body.append(dialog);
    await press(document.body, "z", { ctrlKey: true });
    expect(title()).toBe("ชื่อใหม่");
    dialog.remove();

    await press(document.body, "z", { ctrlKey: true, repeat: true });
    await press(document.body, "z", { ctrlKey: true, altKey: true });
    const taken = (event: Event) => event.preventDefault();
    document.body.addEventListener("keydown", taken);
    await press(document.body, "z", { ctrlKey: true });
    document.body.removeEventListener("keydown", taken);
    expect(title()).toBe("ชื่อใหม่");

    await press(document.body, "z", { ctrlKey: true });
    expect(title()).toBeUndefined();
  });
});

describe("side navigation", () => {
  const link = (root: HTMLElement, text: string) =>
    [...root.querySelectorAll<HTMLAnchorElement>("nav a")].find((a) =>
      a.textContent?.includes(text),
    )!;

  it("keeps the kind of channel page when another channel is chosen", async () => {
    const other = store.addChannel({ name: "ช่องที่สอง" });
    // A channel opened by its address becomes the active one.
    const { container } = await open(`/channel/${channel.id}/library`);
    expect(store.getView().state.activeChannelId).toBe(channel.id);
    const to = link(container, "ช่องที่สอง");
    expect(to.getAttribute("href")).toBe(`/channel/${other}/library`);
    await click(to);
    expect(location).toBe(`/channel/${other}/library`);
    expect(store.getView().state.activeChannelId).toBe(other);
    // From the projects page another channel opens on its projects.
    await click(link(container, "โปรเจกต์"));
    expect(link(container, channel.name).getAttribute("href")).toBe("/");
  });

  it("heads the settings with their title and the section in the address", async () => {
    const { container } = await open("/settings?section=stt");
    await settle();
    const bar = container.querySelector(".context-bar")!;
    expect(bar.querySelector(".project-bar__title")?.textContent).toBe("ตั้งค่า");
    expect(bar.querySelector(".project-bar__step")?.textContent).toBe("ถอดเสียง");
  });

  it("counts the library items the channel's page can show beside its library link", async () => {
    const { container } = await open(`/channel/${channel.id}/style`);
    const count = () => link(container, "คลังสื่อ").querySelector(".nav-link__count")?.textContent;
    expect(count()).toBeUndefined();
    await act(async () =>
      store.updateChannel(channel.id, (c) => ({
        ...c,
        library: [
          { id: "a", path: "/lib/a.mp4", kind: "video" },
          { id: "b", path: "/lib/b.png", kind: "image" },
          { id: "c", path: "", kind: "video" },
          "not an item",
        ],
      })),
    );
    expect(count()).toBe("2");
  });

  it("ticks the steps before the furthest one, locks one with its reason, and names the longform story", async () => {
    const { container } = await open("/project/p-cut/finish");
    const step = (name: string) =>
      byText(container, "a.step-link .step-link__name", name).closest("a")!;
    expect(step("ฟุตเทจ").classList.contains("is-done")).toBe(true);
    expect(step("ตกแต่ง").classList.contains("is-done")).toBe(false);
    await drawn!.unmount();

    const long = store.createProject(channel.id, "longform");
    const again = await open(`/project/${long}/footage`);
    const story = byText(again.container, "a.step-link .step-link__name", "หาช่วงเด็ด").closest("a")!;
    expect(story.classList.contains("is-locked")).toBe(true);
    expect(story.querySelector(".sr-only")?.textContent).toBe(`(ยังทำไม่ได้: ${story.title})`);
    expect(story.title).not.toBe("");
  });

  it("deletes the open clip and then the only one left, ending on the step without a clip", async () => {
    const { container } = await open("/project/p-cut/finish?clip=c2");
    const clips = () =>
      [...container.querySelectorAll(".nav-clip__link")].map((a) => a.textContent);
    await settle();
    expect(clips()).toEqual(["c1 · 9:16", "c2 · 9:16"]);
    const remove = async () => {
      await click(
        container.querySelector<HTMLElement>('.nav-clip.is-active button[aria-label="ลบคลิป"]')!,
      );
      await click(byText(container, ".nav-clip__ask button", "ลบ"));
    };
    await remove();
    expect(location).toBe("/project/p-cut/finish?clip=c1");
    await remove();
    expect(location).toBe("/project/p-cut/finish");
    expect(store.getView().state.projects.find((p) => p.id === "p-cut")?.clips).toEqual([]);
  });
});
