// The word editor through the real store and cut tools: cutting words is one step of the
// project's history and undo brings them back; selecting every word of a one-scene clip and
// pressing Delete cuts nothing and says why.
import { afterEach, describe, expect, it } from "vitest";
import { useSyncExternalStore } from "react";
import { clock } from "../../lib/cut/replan";
import { createCutTools, type CutToolDeps } from "../../lib/cut/tools";
import { talk, transcript } from "../../lib/cut/testFixtures";
import type { PlanSpeech } from "../../lib/cut/types";
import type { Clip } from "../../lib/project/types";
import { buildPhrases } from "../../lib/thai";
import { ProjectStore } from "../../store/core";
import { memoryBackend } from "../../store/backends";
import { byText, click, draw, press, settle } from "../../ui/testing";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import { aiSettingsAnswer } from "../../bridge/aiSettings.test-util";
import { WordEditor } from "./WordEditor";

const stores: ProjectStore[] = [];
afterEach(async () => {
  uninstallShell();
  await Promise.all(stores.splice(0).map((s) => s.stop()));
  document.body.innerHTML = "";
});

async function setUp(
  sentences: string[][],
  smoothStep: CutToolDeps["smoothStep"] = () => Promise.reject(new Error("no")),
) {
  const store = new ProjectStore({
    inShell: false,
    storage: null,
    backend: memoryBackend(new Map()),
  });
  await store.start();
  stores.push(store);
  const words = talk(sentences);
  const speech: PlanSpeech = {
    transcripts: { v1: transcript(words, words.at(-1)!.end + 1) },
    phrases: buildPhrases(words, "v1"),
  };
  const projectId = store.createProject(store.state.activeChannelId, "footage");
  const clip = {
    id: "clip-a",
    storyOptionId: "a",
    title: "ร้าน",
    ratios: ["9:16"],
    scenes: [],
    tightness: { level: 1 },
    board: {
      scenes: speech.phrases.map((p, i) => ({
        id: `s${i + 1}`,
        beat: "POINT",
        keepPhraseIds: [p.id],
      })),
      plans: [],
      totalSec: 0,
      warnings: [],
    },
  } as unknown as Clip;
  store.updateProject(projectId, (p) => ({ ...p, clips: [clip] }), { history: false });
  const tools = createCutTools({
    updateProject: (id, change, options) => store.updateProject(id, change, options),
    getProject: (id) => store.state.projects.find((p) => p.id === id),
    getChannel: (p) => store.channelById(p.channelId),
    speech: () => speech,
    runJob: (_k, _l, _p, work) => work({}),
    trimStep: () => Promise.reject(new Error("no")),
    smoothStep,
  });
  // Plan the board once, as building the storyboard does.
  await tools.arrange(projectId, "clip-a", (c) => c);
  store.updateProject(projectId, (p) => p, { history: false });

  function Editor() {
    const view = useSyncExternalStore(store.subscribe, store.getView);
    const project = view.state.projects.find((p) => p.id === projectId)!;
    const current = project.clips[0]!;
    return (
      <WordEditor
        projectId={projectId}
        channel={store.channelById(project.channelId) ?? null}
        clip={current}
        speech={speech}
        clock={null}
        onSeek={() => {}}
        onPlayFrom={() => {}}
        setTightness={(t, label) => tools.set(projectId, "clip-a", t, label)}
        canUndo={(view.state.history[projectId]?.undo.length ?? 0) > 0}
        onUndo={() => store.undo(projectId)}
        aiDelete={() => tools.aiDelete(projectId, "clip-a")}
      />
    );
  }
  const drawn = await draw(<Editor />);
  const word = (text: string) => byText(drawn.container, "button.te-word", text);
  const area = drawn.container.querySelector(".word-editor__words")!;
  return { store, projectId, drawn, word, area };
}

describe("word editor", () => {
  it("cuts selected words as one history step and undo restores them", async () => {
    const { word, area, drawn, store, projectId } = await setUp([
      ["สวัสดี", "ครับ", "วันนี้"],
      ["มา", "ดู", "ร้าน"],
    ]);
    await click(word("ครับ"));
    await press(area, "ArrowRight", { shiftKey: true });
    await press(area, "Delete");
    expect(word("ครับ").dataset.cut).toBe("manual");
    expect(word("วันนี้").dataset.cut).toBe("manual");
    expect(drawn.container.querySelector("[role=status]")?.textContent).toContain(
      "✓ ลบ “ครับวันนี้” แล้ว (0.8 วิ) · คลิปยาว",
    );
    expect(store.state.history[projectId]?.undo.at(-1)?.label).toBe("ลบ “ครับวันนี้” แล้ว");
    // The length is the re-planned clip's, not the one before the cut.
    const total = store.state.projects[0]!.clips[0]!.board!.totalSec;
    expect(drawn.container.querySelector("[role=status]")?.textContent).toContain(
      `คลิปยาว ${clock(total)}`,
    );
    await click(byText(drawn.container, "button", "เลิกทำ"));
    expect(word("ครับ").dataset.cut).toBeUndefined();
    expect(store.state.projects[0]!.clips[0]!.tightness?.manual).toBeUndefined();
  });

  it("shows a Thai word written in pieces as one word, and cuts all of its pieces", async () => {
    // A speech engine wrote "กาแฟ" as กา + แฟ and "มากๆ" with its ๆ apart.
    const { word, area, drawn, store } = await setUp([
      ["ร้าน", "กา", "แฟ", "นี้", "อร่อย", "มาก", "ๆ"],
    ]);
    const shown = [...drawn.container.querySelectorAll<HTMLElement>("button.te-word")];
    expect(shown.map((b) => b.textContent)).toEqual(["ร้าน", "กาแฟ", "นี้", "อร่อย", "มากๆ"]);
    await click(word("กาแฟ"));
    await press(area, "Delete");
    expect(word("กาแฟ").dataset.cut).toBe("manual");
    expect(word("กาแฟ").getAttribute("aria-label")).toBe("กาแฟ (ลบในข้อความ)");
    expect(word("นี้").dataset.cut).toBeUndefined();
    expect(drawn.container.querySelector("[role=status]")?.textContent).toContain(
      "✓ ลบ “กาแฟ” แล้ว",
    );
    const manual = store.state.projects[0]!.clips[0]!.tightness?.manual as unknown[];
    expect(manual).toEqual([{ sourceId: "v1", firstWord: 1, lastWord: 2, text: "กาแฟ", by: "me" }]);
  });

  it("selecting every word of a one-scene clip and pressing Delete cuts nothing and warns", async () => {
    const { word, area, drawn, store } = await setUp([["สวัสดี", "ครับ", "วันนี้"]]);
    await click(word("สวัสดี"));
    await press(area, "ArrowRight", { shiftKey: true });
    await press(area, "ArrowRight", { shiftKey: true });
    await press(area, "Delete");
    expect(drawn.container.querySelector("[role=status]")?.textContent).toBe(
      "ลบทุกคำในฉาก 1 ไม่ได้ · ถ้าไม่อยากได้ทั้งฉาก ให้ลบฉากที่รายการฉาก",
    );
    expect(drawn.container.querySelectorAll("[data-cut]")).toHaveLength(0);
    expect(store.state.projects[0]!.clips[0]!.tightness?.manual).toBeUndefined();
  });

  it("offers the AI look only for context words still heard, and keeps what it cuts as one step", async () => {
    const asked: number[] = [];
    const { drawn, word, store, projectId } = await setUp(
      [
        ["ร้าน", "นี้", "แบบ", "อร่อย"],
        ["มา", "ดู", "กัน"],
      ],
      async (req) => {
        asked.push(req.scenes.length);
        return { dropped: [{ sourceId: "v1", firstWord: 2, lastWord: 2, text: "แบบ" }], reply: "" };
      },
    );
    const look = drawn.container.querySelector<HTMLButtonElement>(
      "[aria-label='ให้ AI ดูคำอย่าง แบบ / คือ (1 จุด)']",
    )!;
    expect(look.textContent).toBe("AI ดู แบบ/คือ 1");
    await click(look);
    await settle();
    expect(asked).toEqual([2]);
    expect(word("แบบ").dataset.cut).toBe("manual");
    expect(store.state.history[projectId]?.undo.at(-1)?.label).toBe("AI ลบ 1 จุดแล้ว");
    expect(drawn.container.querySelector("[role=status]")?.textContent).toContain(
      "✓ AI ลบ 1 จุดแล้ว · คลิปยาว",
    );
    // The word is no longer heard: nothing is left for the AI to look at.
    expect(drawn.container.textContent).not.toContain("AI ดู แบบ/คือ");
  });

  it("prices the AI look with the model the source answers it with", async () => {
    const shell = new FakeShell({ answer: ({ cmd }) => aiSettingsAnswer(cmd) ?? null }).install();
    const { drawn } = await setUp([
      ["ร้าน", "นี้", "แบบ", "อร่อย"],
      ["มา", "ดู", "กัน"],
    ]);
    await settle();
    expect(shell.calls.filter((c) => c.cmd === "ai_get_models")).toHaveLength(1);
    expect(drawn.container.querySelector(".word-editor__tools .cost-line")?.textContent).toMatch(
      /^ใช้โควต้าประมาณ (< ฿0\.01|฿\d+\.\d\d) \(≈ [\d,]+ โทเคน\)$/,
    );
  });

  it("says why a retake that is a whole scene is left in", async () => {
    const { drawn } = await setUp([
      ["ร้าน", "นี้", "อร่อย", "มาก"],
      ["ร้าน", "นี้", "อร่อย", "มาก"],
      ["มา", "ดู", "กัน"],
    ]);
    await click(drawn.container.querySelector("[aria-label='ไม่มีเทคซ้ำ']")!);
    expect(drawn.container.querySelector(".word-editor__warn")?.textContent).toBe(
      "เทคซ้ำ 1 จุดเป็นทั้งฉาก ไม่ได้ลบให้ · ถ้าไม่อยากได้ ให้ลบฉากนั้นที่รายการฉาก",
    );
    expect(drawn.container.querySelectorAll("[data-cut]")).toHaveLength(0);
  });
});
