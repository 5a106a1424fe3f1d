// The dub versions panel on the export step, drawn through the app's routes outside the app (the
// fake back end answers): a translation made before the storyboard changed cannot be dubbed;
// without ElevenLabs a dub speaks with Gemini's Kore; its lines, captions and original voice are
// edited in place; its ElevenLabs voice is picked in the voice picker; and a dub rendered from the
// panel becomes its own file with its actions.
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { aiSetMode } from "../../bridge/ai";
import { resetAiSettingsMock } from "../../bridge/testing";
import { AppRoutes } from "../../root/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../root/screens";
import { ThemeProvider } from "../../app/theme";
import { JobBoard } from "../../flow/board";
import { storyboardFingerprint } from "../../lib/dub";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, FootageItem } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { byText, click, draw, type Drawn, settle, typeInto } from "../../ui/testing";

const channel = sampleChannel();
const plans = [
  {
    sceneId: "s1",
    beat: "HOOK",
    ranges: [{ source: "v1", start: 0, end: 6 }],
    outStart: 0,
    outEnd: 6,
    highlights: [],
    brollSlots: [],
  },
];
const footage = {
  id: "v1",
  name: "talk.mp4",
  duration: "0:06",
  note: "",
  beatTag: { text: "", tone: "plain" },
  media: { path: "/p/talk.mp4", hash: "h1", width: 1080, height: 1920, durationSec: 6 },
  transcriptStatus: "done",
  sourceState: "ok",
} as unknown as FootageItem;

const dub = (change: Record<string, unknown> = {}) => ({
  lang: "en",
  captions: "off",
  originalGain: 0,
  segments: [
    { id: "s1", start: 0, end: 1.4, source: "กาแฟคั่วสด", text: "Fresh coffee", budget: 18 },
    { id: "s2", start: 2.4, end: 3.4, source: "ทุกเช้า", text: "Mornings", budget: 12 },
  ],
  basis: storyboardFingerprint(plans),
  ...change,
});

let store: ProjectStore;
let board: JobBoard;
let drawn: Drawn | undefined;

beforeAll(async () => {
  await stepScreen("export").preload();
}, 60_000);

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store.stop();
  resetAiSettingsMock();
  document.body.innerHTML = "";
});

async function open(
  dubs: unknown[],
  running: (board: JobBoard) => void = () => undefined,
): Promise<HTMLElement> {
  const clip = {
    id: "clip-a",
    storyOptionId: "a",
    title: "กาแฟ",
    ratios: ["9:16"],
    scenes: [],
    board: { scenes: [], plans, totalSec: 6, warnings: [] },
    // The export step opens once the clip has been rendered.
    renders: {
      "9:16": {
        outPath: "projects/p-1/render/clip-a/clip-a_9x16.mp4",
        durationSec: 6,
        width: 1080,
        height: 1920,
        size: 600_000,
        captions: 0,
        renderedAt: 1,
      },
    },
    dubs,
  } as unknown as Clip;
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const p = { ...newProject(channel, "p-1", "footage", "กาแฟ"), step: 7, footage: [footage] };
  map.set(
    "zorvik.project.p-1",
    JSON.stringify({ schemaVersion: 4, savedAt: 1, data: { ...p, clips: [clip] } }),
  );
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  board = new JobBoard({ observe: () => undefined });
  running(board);
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider board={board}>
        <ThemeProvider>
          <MemoryRouter initialEntries={["/project/p-1/export?clip=clip-a"]}>
            <AppRoutes />
          </MemoryRouter>
        </ThemeProvider>
      </FlowProvider>
    </StoreProvider>,
  );
  const root = drawn.container;
  await until(() => Boolean(root.textContent?.includes("พากย์เป็นภาษาอื่น")));
  return root;
}

/** Lets the page work (inside act) until `done` holds, for at most a few hundred turns. */
async function until(done: () => boolean): Promise<void> {
  for (let turn = 0; turn < 300 && !done(); turn++) await settle(10);
}

const storedDub = () => (store.state.projects[0]!.clips[0]!.dubs as Record<string, unknown>[])[0]!;
const button = (root: HTMLElement, text: string) =>
  byText(root, "button", text) as HTMLButtonElement;

describe("the dub versions panel", () => {
  it("asks for a new translation once the storyboard changed, and will not dub the old one", async () => {
    const root = await open([dub({ basis: "old-1" })]);
    expect(root.textContent).toContain("Storyboard เปลี่ยน ต้องแปลใหม่");
    expect(root.textContent).not.toContain("แปลแล้ว 2 ท่อน");
    expect(button(root, "แปลบทใหม่").disabled).toBe(false);
    expect(button(root, "พากย์ + ตัดต่อ (9:16)").disabled).toBe(true);
  });

  it("shows the running work of this project's clip, not of a clip of the same id elsewhere", async () => {
    const start = (projectId: string) => (b: JobBoard) => {
      b.start({ kind: "dub", projectId, label: "แปล", target: "clip-a:en" });
      b.start({ kind: "render", projectId, label: "พากย์", target: "clip-a:9:16:en" });
    };
    let root = await open([dub()], start("p-2"));
    expect(root.textContent).not.toContain("AI กำลังแปล…");
    expect(button(root, "แปลบทใหม่")).toBeTruthy();
    expect(button(root, "พากย์ + ตัดต่อ (9:16)")).toBeTruthy();
    await drawn?.unmount();
    await store.stop();

    root = await open([dub()], start("p-1"));
    expect(root.textContent).toContain("AI กำลังแปล…");
    expect(() => button(root, "พากย์ + ตัดต่อ (9:16)")).toThrow();
  });

  it("without ElevenLabs speaks with Kore, and keeps the edits of lines, captions and voice level", async () => {
    await aiSetMode("custom");
    const root = await open([dub({ voice: { provider: "gemini" } })]);
    await until(() => Boolean(root.textContent?.includes("เลือกแล้ว: Kore")));
    expect(storedDub().voice).toEqual({ provider: "gemini", voiceId: "Kore", voiceName: "Kore" });
    expect(root.textContent).toContain("แปลแล้ว 2 ท่อน");
    expect(button(root, "พากย์ + ตัดต่อ (9:16)").disabled).toBe(false);

    const line = root.querySelector<HTMLInputElement>('input[aria-label="ท่อน 2"]')!;
    await typeInto(line, "Every single morning, without fail");
    const row = line.closest(".export-step__dub-line")!;
    expect(row.classList).toContain("export-step__dub-line--long");
    expect(row.textContent).toContain("33/12");
    expect(line.title).toBe("ยาวกว่าเวลาเดิม: จะเร่งเสียงหรือเลื่อนเข้าช่วงเงียบ");
    expect((storedDub().segments as { text: string }[])[1]!.text).toBe(
      "Every single morning, without fail",
    );

    await click(button(root, "EN + ไทย"));
    await click(button(root, "เบา"));
    expect(storedDub()).toMatchObject({ captions: "dual", originalGain: 0.15 });
    expect(button(root, "EN + ไทย").getAttribute("aria-pressed")).toBe("true");
  });

  it("picks the dub's ElevenLabs voice in the voice picker, open until one is chosen", async () => {
    await aiSetMode("rorov");
    const root = await open([dub()]);
    await until(() => Boolean(root.querySelector(".export-step__voice .vp-row")));
    const voice = root.querySelector<HTMLDetailsElement>(".export-step__voice")!;
    expect(voice.open).toBe(true);
    expect(voice.querySelector("summary")?.textContent).toContain("ยังไม่ได้เลือกเสียง");
    const malee = [...voice.querySelectorAll("label")].find((l) =>
      l.textContent?.includes("Malee"),
    );
    await click(malee!.querySelector("input")!);
    expect(storedDub().voice).toEqual({
      provider: "elevenlabs",
      voiceId: "el-malee",
      voiceName: "Malee",
    });
    expect(voice.querySelector("summary")?.textContent).toContain("เลือกแล้ว: Malee");
    expect(voice.open).toBe(false);
  });

  it("renders the dub as a file of its own, then offers its saves and exports", async () => {
    await aiSetMode("custom");
    const root = await open([dub()]);
    await until(() => !button(root, "พากย์ + ตัดต่อ (9:16)").disabled);
    await click(button(root, "พากย์ + ตัดต่อ (9:16)"));
    await until(() => Boolean(root.textContent?.includes("พากย์ + ตัดต่อใหม่ (9:16)")));
    expect(storedDub()).toMatchObject({
      renders: { "9:16": { outPath: "projects/p-1/render/clip-a/clip-a_9x16_en.mp4" } },
    });
    expect(button(root, "อังกฤษ ✓")).toBeTruthy();
    for (const action of ["บันทึก MP4", "SRT", "CapCut", "XML", "FCPXML"]) {
      expect(root.querySelector(".export-step__dub-render")!.textContent).toContain(action);
    }
  });
});
