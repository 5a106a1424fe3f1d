// A clip's cover panel through the real store, outside the app: saving stays off until a full
// picture is in; the headline fields write the clip's cover; the profile mock-up shows this
// cover beside the channel's other saved ones.
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { StoreProvider, useStore } from "../../store";
import { ProjectStore } from "../../store/core";
import { memoryBackend } from "../../store/backends";
import { templateFromPreset } from "../../lib/cover/templates";
import type { Clip } from "../../lib/project/types";
import { byText, draw, settle, typeInto, type Drawn } from "../../ui/testing";
import ClipCoverPanel from "./ClipCoverPanel";

let store: ProjectStore | undefined;
let drawn: Drawn | undefined;

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store?.stop();
  store = undefined;
  document.body.innerHTML = "";
});

const clip = (id: string, cover?: object): Clip =>
  ({
    id,
    storyOptionId: "o",
    title: "ทีมใช้ AI แต่ไม่คิดต่อ",
    ratios: ["9:16"],
    scenes: [],
    board: {
      scenes: [{ id: "s1", beat: "HOOK", keepPhraseIds: [] }],
      plans: [
        {
          sceneId: "s1",
          beat: "HOOK",
          ranges: [{ source: "f1", start: 0, end: 5 }],
          outStart: 0,
          outEnd: 5,
          highlights: [],
          brollSlots: [],
        },
      ],
      totalSec: 5,
      warnings: [],
    },
    ...(cover ? { cover } : {}),
  }) as unknown as Clip;

function Panel() {
  const api = useStore();
  const project = api.state.projects.find((p) => p.clips.some((c) => c.id === "c1"))!;
  const channel = api.channelById(project.channelId)!;
  return (
    <ClipCoverPanel
      project={project}
      channel={channel}
      clip={project.clips.find((c) => c.id === "c1")!}
      ratio="9:16"
      flash={() => undefined}
    />
  );
}

async function mount() {
  store = new ProjectStore({ inShell: false, storage: null, backend: memoryBackend(new Map()) });
  await store.start();
  const channelId = store.state.activeChannelId;
  store.updateChannel(channelId, (c) => ({
    ...c,
    style: { ...c.style, cover: templateFromPreset("talk") },
  }));
  const other = store.createProject(channelId, "footage");
  store.updateProject(
    other,
    (p) => ({
      ...p,
      clips: [clip("c9", { line1: "a", line2: "", savedAt: 5, files: { grid: "/p/c9/grid.jpg" } })],
    }),
    { history: false },
  );
  const id = store.createProject(channelId, "footage");
  store.updateProject(
    id,
    (p) => ({
      ...p,
      footage: [{ id: "f1", media: { path: "/gone/f1.mp4" } }] as never,
      clips: [clip("c1")],
    }),
    { history: false },
  );
  drawn = await draw(
    <StoreProvider store={store}>
      <Panel />
    </StoreProvider>,
  );
  await settle();
  await settle(300);
}

const saved = () =>
  store!.state.projects.flatMap((p) => p.clips).find((c) => c.id === "c1")!.cover as
    Record<string, unknown> | undefined;

describe("a clip's cover panel outside the app", () => {
  it("keeps saving off without a picture and writes the headline into the clip", async () => {
    await mount();
    const root = drawn!.container;
    expect(byText(root, "button", "บันทึกปก (JPG)").hasAttribute("disabled")).toBe(true);
    const line2 = [...root.querySelectorAll("label")]
      .find((l) => l.textContent?.startsWith("บรรทัดที่ 2"))!
      .querySelector("input")!;
    await typeInto(line2, "ทำยังไงดี?");
    expect(saved()).toMatchObject({ line2: "ทำยังไงดี?" });
  });

  it("mocks the profile grid with this cover first, the channel's others, then empty cells", async () => {
    await mount();
    const root = drawn!.container;
    const grid = [...root.querySelectorAll("details")].find((d) =>
      d.querySelector("summary")?.textContent?.includes("ดูบนหน้าโปรไฟล์"),
    )!;
    await act(async () => {
      grid.open = true;
      grid.dispatchEvent(new Event("toggle"));
    });
    const cells = [...grid.querySelectorAll("[role=listitem]")];
    expect(cells).toHaveLength(6);
    expect(cells[0]!.querySelector("canvas")?.getAttribute("aria-label")).toBe("ปกคลิปนี้");
    expect(cells[1]!.querySelector("img")?.getAttribute("src")).toContain("grid.jpg");
    expect(cells.slice(2).every((c) => c.childElementCount === 0)).toBe(true);
  });
});
