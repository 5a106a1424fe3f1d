// The home screen: the AI pill, the recent projects (four, then all), the empty channel's first
// clip and sample, the new-project dialog; and the tile picture's order of candidates.
import { MemoryRouter, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FlowProvider } from "../../app/flow";
import { JobBoard } from "../../flow/board";
import type { AiStatus } from "../../bridge/commands.gen";
import { FakeShell, uninstallShell, type RecordedCall } from "../../bridge/testing";
import { newProject, sampleChannel, sampleProject } from "../../lib/project";
import { defaultChannel } from "../../lib/project/defaults";
import type { Clip, Project } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { byText, click, draw, type Drawn, press, settle, typeInto } from "../../ui/testing";
import {
  freshPendingState,
  readOnboarding,
  resetOnboardingMemory,
  setOnboarding,
} from "../../lib/onboarding/state";
import { HomeScreen } from "./HomeScreen";
import { resetBackgroundDownload } from "./sttBackground";
import { projectThumbnail, thumbCandidates } from "./thumbnail";

const cafe = sampleChannel();
const other = defaultChannel("ch-other", "ช่องที่สอง", "ช", ["#60A5FA", "#2563EB"]);

function project(id: string, channelId = cafe.id, change: Partial<Project> = {}): Project {
  return { ...newProject(cafe, id, "footage", `งาน ${id}`), channelId, ...change };
}

let store: ProjectStore;
let drawn: Drawn | undefined;
let location = "";
let ai: AiStatus | null;

function LocationProbe() {
  const here = useLocation();
  location = here.pathname;
  return null;
}

function status(signedIn: boolean): AiStatus {
  return {
    mode: "rorov",
    modeChosen: true,
    brain: "anthropic",
    providers: [],
    rorov: { available: true, signedIn },
    customReady: false,
    localBrain: "claude",
    localModels: { claude: "", codex: "" },
  };
}

async function open(projects: Project[], active = cafe.id, board?: JobBoard) {
  const map = new Map<string, string>();
  const list = { channels: [cafe, other], activeChannelId: active };
  map.set("zorvik.channels", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: list }));
  for (const p of projects) {
    map.set(`zorvik.project.${p.id}`, JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  }
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider board={board}>
        <MemoryRouter>
          <HomeScreen />
          <LocationProbe />
        </MemoryRouter>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
  return drawn.container;
}

beforeEach(() => {
  resetBackgroundDownload();
  ai = status(true);
  new FakeShell({
    answer: (call: RecordedCall) => {
      if (call.cmd === "ai_status") {
        if (!ai) throw { code: "internal", message: "x" };
        return ai;
      }
      if (call.cmd === "stt_status") throw { code: "internal", message: "x" };
      if (call.cmd === "files_dev_flags") return { fixtures: false, stubLlm: false };
      return null;
    },
  }).install();
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  uninstallShell();
  document.body.innerHTML = "";
});

const tiles = (root: HTMLElement) =>
  [...root.querySelectorAll(".home-tile__title")].map((t) => t.textContent);

describe("home screen", () => {
  it("shows the AI pill: checking, ready, or a link to the AI settings", async () => {
    ai = null;
    let root = await open([]);
    expect(root.querySelector(".home-ai-pill")?.textContent).toBe("กำลังตรวจ AI…");
    await drawn!.unmount();
    ai = status(true);
    root = await open([]);
    expect(root.querySelector(".home-ai-pill")?.textContent).toBe("AI ว่าง พร้อมทำงาน");
    await drawn!.unmount();
    ai = status(false);
    root = await open([]);
    const link = root.querySelector<HTMLAnchorElement>("a.home-ai-pill")!;
    expect(link.textContent).toBe("ยังไม่ได้ตั้งค่า AI");
    expect(link.getAttribute("href")).toBe("/settings?section=ai");
    expect(link.title).toBe("ไปตั้งค่า AI");
  });

  it("lists four of five projects until all are asked for", async () => {
    const root = await open(["a", "b", "c", "d", "e"].map((id) => project(id)));
    expect(tiles(root)).toHaveLength(4);
    await click(byText(root, "button", "ดูทั้งหมด"));
    expect(tiles(root)).toHaveLength(5);
    await click(byText(root, "button", "ย่อ"));
    expect(tiles(root)).toHaveLength(4);
    // Each tile is named by its title and status, and the sample opens at its export step.
    const link = root.querySelector<HTMLAnchorElement>(".home-tile__link")!;
    expect(link.getAttribute("aria-label")).toMatch(/^งาน [a-e] · /);
  });

  it("shows a project's render, with its percentage, before its other running jobs", async () => {
    const board = new JobBoard();
    const root = await open([project("a")], cafe.id, board);
    const tag = () => root.querySelector(".home-tile__tag:last-child")!;
    const render = board.start({ kind: "render", projectId: "a", label: "ตัดต่อ คลิป · 9:16" });
    board.start({ kind: "storyboard", projectId: "a", label: "วาง Storyboard" });
    board.progress(render, { phase: "compose", pct: 42 });
    await settle();
    expect([tag().textContent, tag().className]).toEqual([
      "ตัดต่อ คลิป · 9:16 42%",
      "home-tile__tag tone-cyan",
    ]);
    board.succeed(render);
    await settle();
    expect([tag().textContent, tag().className]).toEqual([
      "วาง Storyboard",
      "home-tile__tag tone-purple",
    ]);
  });

  it("offers the first clip and the sample of another channel to an empty channel", async () => {
    const root = await open([sampleProject(cafe.id)], other.id);
    expect(root.textContent).toContain("ยังไม่มีโปรเจกต์");
    expect(byText(root, "a", "ดูตัวอย่าง").getAttribute("href")).toBe(
      "/project/sample-cafe-project/export",
    );
    await click(byText(root, "button", "ทำคลิปแรก"));
    await click(byText(document.body, '[role="dialog"] button', "สร้าง"));
    expect(location).toMatch(/^\/project\/p-[^/]+\/footage$/);
    const made = store.getView().state.projects.find((p) => p.channelId === other.id)!;
    expect(made.startMode).toBe("footage");
  });

  it("creates a script project under the typed name with Enter and opens its script", async () => {
    const root = await open([]);
    await click(byText(root, "button", "เริ่มจากสคริปต์"));
    const field = document.querySelector<HTMLInputElement>('[role="dialog"] input')!;
    // A name running past 80 characters is cut in the field between whole characters: "ที่"
    // from the 80th character goes whole, never leaving "ท" behind.
    await typeInto(field, "ก".repeat(79) + "ที่");
    expect(field.value).toBe("ก".repeat(79));
    await typeInto(field, "  รีวิวกาแฟ  ");
    await press(field, "Enter");
    const made = store.getView().state.projects[0];
    expect(made).toMatchObject({ title: "รีวิวกาแฟ", startMode: "voiceover" });
    expect(location).toBe(`/project/${made.id}/script`);
  });
});

describe("guide resume", () => {
  it("offers a closed guide again with what is left, and hides it for good", async () => {
    resetOnboardingMemory();
    const closed = freshPendingState();
    closed.flow = { ...closed.flow!, done: [1, 2], skipped: [3], closed: true };
    setOnboarding(closed);
    let root = await open([]);
    const card = () => root.querySelector(".home-guide");
    expect(card()?.textContent).toContain("แนะนำการใช้งาน · ทำไปแล้ว 2 จาก 5");
    expect(card()?.textContent).toContain("ที่เหลือ: ทัวร์ฟีเจอร์ · เข้าสู่ระบบ · เริ่มใช้งาน");
    await click(byText(root, ".home-guide button", "ทำต่อ"));
    expect(readOnboarding()?.flow?.closed).toBe(false);
    expect(card()).toBeNull();

    await drawn!.unmount();
    setOnboarding(closed);
    root = await open([]);
    await click(root.querySelector<HTMLElement>('.home-guide button[aria-label="ซ่อน"]')!);
    expect(readOnboarding()?.wizard).toBe("done");
    expect(card()).toBeNull();
    localStorage.clear();
    resetOnboardingMemory();
  });
});

describe("tile picture", () => {
  const render = (outPath: string, renderedAt: number) =>
    ({ outPath, durationSec: 40, renderedAt }) as never;
  const clip = (id: string, extra: Partial<Clip>) =>
    ({ id, storyOptionId: "s", title: id, ratios: ["9:16"], scenes: [], ...extra }) as Clip;

  it("takes the newest render first, then a cover, a poster and a scene picture", () => {
    const p = project("p", cafe.id, {
      footage: [{ id: "v1", media: { poster: "/f/poster.jpg" } } as never],
      clips: [
        clip("c1", { renders: { "9:16": render("/r/old.mp4", 1) }, cover: { files: { "4x5": "/c/45.jpg" } } as never }),
        clip("c2", { renders: { "16:9": render("/r/new.mp4", 5) }, cover: { files: { grid: "/c/grid.jpg" } } as never }),
      ],
    }); // prettier-ignore
    expect(thumbCandidates(p)).toEqual([
      { kind: "render", path: "/r/new.mp4", video: true, at: 3 },
      { kind: "cover", path: "/c/grid.jpg", video: false },
      { kind: "poster", path: "/f/poster.jpg", video: false },
    ]);
    // The sample's fetched video shows its own poster.
    const sample = sampleProject(cafe.id);
    const fetched = { outPath: "/d/sample/sample-finished.mp4", durationSec: 20, width: 360, height: 640, size: 1, captions: true, renderedAt: 0 }; // prettier-ignore
    sample.clips[0].renders = { "9:16": { ...fetched, poster: "/d/sample/poster.jpg" } };
    expect(thumbCandidates(sample)[0]).toEqual({
      kind: "render",
      path: "/d/sample/poster.jpg",
      video: false,
    });
    // The sample's pictures before their download are relative paths: never asked for.
    sample.clips[0].renders = {};
    expect(thumbCandidates(sample)).toEqual([]);
  });

  it("skips a candidate that fails, and refreshes the project's own picture without a render", async () => {
    const asked: unknown[][] = [];
    const failing = project("p", cafe.id, {
      footage: [{ id: "v1", media: { poster: "/f/gone.jpg" } } as never],
      clips: [clip("c1", { renders: { "9:16": render("/r/a.mp4", 1) }, cover: { files: { grid: "/c/g.jpg" } } as never })],
    }); // prettier-ignore
    const thumb = async (...args: unknown[]) => {
      asked.push(args);
      if (args[1]) throw new Error("no frame");
      return "/dir/thumb.jpg";
    };
    expect(await projectThumbnail(failing, "/dir", thumb)).toBe("/c/g.jpg");
    expect(asked).toEqual([["/dir", "/r/a.mp4", 3]]);

    asked.length = 0;
    const posterOnly = project("q", cafe.id, {
      footage: [{ id: "v1", media: { poster: "/f/gone.jpg" } } as never],
    });
    const shows = async (path: string) => path !== "/f/gone.jpg";
    expect(await projectThumbnail(posterOnly, "/dir", thumb, shows)).toBeNull();
    posterOnly.footage[0].media.poster = "/f/ok.jpg";
    expect(await projectThumbnail(posterOnly, "/dir", thumb, shows)).toBe("/f/ok.jpg");
    expect(asked).toEqual([["/dir", null, null]]);
  });
});
