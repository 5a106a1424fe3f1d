// The voice-over storyboard drawn through the app's routes over a stored clip: its clip tabs,
// the selection toolbar skipping scenes without words, the creator's own voice for a scene of
// their clip, the frame and the web recording of screen scenes, and pasted screenshots.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter } from "react-router";
import { AppRoutes } from "../../root/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../root/screens";
import { ThemeProvider } from "../../app/theme";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, VoiceoverScene } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { probeInfo } from "../../bridge/fake/media";

const channel = {
  ...sampleChannel(),
  voice: { ...sampleChannel().voice, voiceId: "EXAVITQu4vr4xnSDxMaL", provider: "elevenlabs" },
};
const own = {
  kind: "video",
  source: "own",
  label: "cafe.mp4",
  path: "/f/cafe.mp4",
  startSec: 1,
  durationSec: 8,
  data: { sourceId: "f1", end: 4.5 },
};
const screen = {
  kind: "video",
  source: "screen",
  label: "อัดหน้าจอ shop.example · ขั้นที่ 1",
  path: "/f/rec.mp4",
  width: 1920,
  height: 1080,
  durationSec: 6,
  startSec: 0,
  screen: { x: 192, y: 76, w: 1536, h: 864 },
};
const voClip = (id: string, title: string, scenes: VoiceoverScene[]): Clip => ({
  id,
  storyOptionId: "voiceover",
  title,
  ratios: ["9:16"],
  scenes: [],
  voiceover: { scenes, gapSec: 0.25, tailSec: 0.6, warnings: [], createdAt: 1 },
});

let store: ProjectStore;
let drawn: Drawn | undefined;
let shell: FakeShell | undefined;

beforeAll(async () => {
  await Promise.all([
    stepScreen("storyboard").preload(),
    import("../../flow/operations"),
    import("../voiceover"),
    import("../../flow/voiceover"),
    import("./BoardDialogs"),
    import("../screenrec/ScreenRecPanel"),
    import("../voice"),
  ]);
}, 60_000);

async function start(voiceId = "EXAVITQu4vr4xnSDxMaL") {
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: {
        channels: [{ ...channel, voice: { ...channel.voice, voiceId } }],
        activeChannelId: channel.id,
      },
    }),
  );
  const base = newProject(channel, "p-1", "voiceover", "ร้าน");
  const p = {
    ...base,
    step: 4,
    brief: { ...base.brief, speaker: "mixed" as const },
    override: { ...base.override, speaker: "mixed" as const },
    clips: [
      voClip("c1", "คลิปแรก", [
        { id: "a", beat: "HOOK", text: "ร้านเปิดเช้า", visual: own },
        { id: "b", beat: "POINT", text: "" },
        { id: "c", beat: "CLOSER", text: "กดสั่งได้เลย", visual: screen },
      ]),
      voClip("c2", "คลิปสอง", [{ id: "x", text: "อีกคลิป" }]),
    ],
  };
  map.set("zorvik.project.p-1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider>
        <ThemeProvider>
          <MemoryRouter initialEntries={["/project/p-1/storyboard?clip=c1"]}>
            <AppRoutes />
          </MemoryRouter>
        </ThemeProvider>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
  await settle();
}

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store.stop();
  uninstallShell();
  shell = undefined;
  document.body.innerHTML = "";
});

const scenes = () => store.getView().state.projects[0]!.clips[0]!.voiceover!.scenes;
const card = (id: string) => drawn!.container.querySelector(`[data-scene="${id}"]`)!;

describe("voice-over storyboard", () => {
  beforeEach(() => start());

  it("shows the project's voice-over clips as tabs, the one open marked", () => {
    const tabs = [...drawn!.container.querySelectorAll(".vo-board__tab")];
    expect(tabs.map((t) => [t.textContent, t.getAttribute("aria-current")])).toEqual([
      ["คลิปแรก", "page"],
      ["คลิปสอง", null],
    ]);
  });

  it("skips chosen scenes without words for the AI's cards", async () => {
    const root = drawn!.container;
    for (const id of ["a", "b"]) await click(card(id).querySelector("input[type=checkbox]")!);
    const toolbar = root.querySelector("[role=toolbar]")!;
    expect(toolbar.textContent).toContain("เลือก 2 ฉาก");
    await click(byText(toolbar, "button", "การ์ดกราฟิก (AI)"));
    await settle();
    expect(root.textContent).toContain("ข้าม 1 ฉากที่ยังไม่มีข้อความ");
  });

  it("lets the creator speak a scene of their own clip, for as long as the clip runs", async () => {
    const select = card("a").querySelector<HTMLSelectElement>("select[aria-label='ใครพูดฉากนี้']")!;
    select.value = "self";
    select.dispatchEvent(new Event("change", { bubbles: true }));
    await settle();
    expect(scenes()[0]).toMatchObject({ selfVoice: true, holdSec: 3.5 });
    expect(card("a").textContent).toContain("เสียงจากคลิป");
    select.value = "ai";
    select.dispatchEvent(new Event("change", { bubbles: true }));
    await settle();
    expect(scenes()[0]!.selfVoice).toBeUndefined();
    expect(scenes()[0]!.holdSec).toBeUndefined();
  });

  it("picks the frame of the screen recordings for the clip, after the channel's", async () => {
    const root = drawn!.container;
    const frame = root.querySelector<HTMLSelectElement>("select[aria-label='กรอบภาพอัดหน้าจอ']")!;
    expect(frame.value).toBe("none");
    expect(frame.parentElement!.textContent).toContain("ตามค่าของช่อง");
    frame.value = "phone";
    frame.dispatchEvent(new Event("change", { bubbles: true }));
    await settle();
    expect(store.getView().state.projects[0]!.clips[0]!.voiceover!.screenFrame).toBe("phone");
    expect(root.textContent).not.toContain("ตามค่าของช่อง");
  });

  it("records the web page with the scenes' lines as its steps", async () => {
    await click(byText(drawn!.container, "button", "เพิ่มเติม"));
    await click(byText(document.body, "[role=menuitem]", "อัดหน้าจอเว็บ (ทุกฉาก)"));
    await settle();
    await settle();
    const dialog = document.querySelector<HTMLElement>("[role=dialog]")!;
    expect(dialog.textContent).toContain("อัดหน้าจอเว็บเป็นฉาก");
    expect(dialog.textContent).toContain("ซูมไปที่ปุ่ม / ช่องที่กด");
    // One step per scene, in order, each saying the scene's line.
    expect(dialog.textContent).toContain("3 ขั้น");
    for (const line of ["ร้านเปิดเช้า", "กดสั่งได้เลย"]) expect(dialog.textContent).toContain(line);
  });

  it("says a screenshot is pasted only in the app", async () => {
    await click(byText(card("b"), "button", "เลือกภาพ"));
    await click(byText(document.body, "[role=menuitem]", "วางภาพหน้าจอ"));
    await settle();
    expect(drawn!.container.textContent).toContain("วางภาพได้เฉพาะในแอป Zorvik");
    expect(scenes()[1]!.visual).toBeUndefined();
  });
});

describe("a screenshot pasted in the app", () => {
  it("becomes the scene's picture, kept in the project", async () => {
    shell = new FakeShell().install();
    const written: { relPath: string; base64: string }[] = [];
    shell.answer = async (call) => {
      if (call.cmd === "files_write_png") {
        const args = call.args as { projectDir: string; relPath: string; base64: string };
        written.push(args);
        return `${args.projectDir}/${args.relPath}`;
      }
      if (call.cmd === "media_probe")
        return { ...probeInfo("/shot.png"), duration: 0, width: 1280, height: 720, hasVideo: true };
      return null;
    };
    await start();
    vi.spyOn(store, "projectDir").mockResolvedValue("/p");
    const png = new File([new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10])], "shot.png", {
      type: "image/png",
    });
    const paste = new Event("paste", { bubbles: true, cancelable: true });
    Object.defineProperty(paste, "clipboardData", {
      value: {
        getData: () => "",
        items: [{ kind: "file", type: "image/png", getAsFile: () => png }],
      },
    });
    card("b").querySelector("textarea")!.dispatchEvent(paste);
    await settle(10);
    await settle(10);
    expect(paste.defaultPrevented).toBe(true);
    expect(written).toHaveLength(1);
    expect(written[0]!.relPath).toMatch(/^assets\/pasted\/scene_b_\d+\.png$/u);
    expect(written[0]!.base64).toMatch(/^data:image\/png;base64,/u);
    expect(scenes()[1]!.visual).toMatchObject({
      kind: "image",
      source: "image",
      label: "ภาพหน้าจอที่วาง",
      path: `/p/${written[0]!.relPath}`,
      width: 1280,
    });
    expect(store.getView().state.history["p-1"]?.undo.at(-1)?.label).toBe("ใส่ภาพหน้าจอแล้ว");
  });
});

describe("a channel without a voice", () => {
  it("chooses its voice in the dialog, for every clip of the channel", async () => {
    await start("");
    const root = drawn!.container;
    const banner = root.querySelector<HTMLElement>(".vo-board__voice-error")!;
    expect(banner.textContent).toContain("ช่องนี้ยังไม่ได้เลือกเสียงพากย์ ElevenLabs");
    await click(byText(banner, "button", "เลือกเสียงพากย์"));
    await settle(10);
    await settle(10);
    const dialog = document.querySelector<HTMLElement>("[role=dialog]")!;
    expect(dialog.textContent).toContain("เลือกเสียงพากย์ของช่องนี้");
    expect(dialog.textContent).toContain("เสียงที่เลือก: ยังไม่ได้เลือก");
    // The list comes from the voice client (outside the app, its sample voices).
    for (let i = 0; i < 50 && !dialog.querySelector(".vp-row"); i++) await settle(10);
    await click(byText(dialog, "label", "Malee").querySelector("input")!);
    expect(dialog.textContent).toContain("เสียงที่เลือก: Malee");
    await click(byText(dialog, "button", "ใช้เสียงนี้"));
    await settle();
    expect(store.getView().state.channels[0]!.voice).toMatchObject({
      provider: "elevenlabs",
      voiceId: "el-malee",
      voiceName: "Malee",
    });
    expect(document.querySelector("[role=dialog]")).toBeNull();
  });
});
