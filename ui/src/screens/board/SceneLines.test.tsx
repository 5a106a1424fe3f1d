// The scene's subtitle lines through the real store and cut tools: two pressed words lifted to
// open the clip become a re-planned cold open in one labelled step, and a retyped line is kept
// as a caption edit that offers its new word to the channel's vocabulary.
import { afterEach, describe, expect, it } from "vitest";
import { act, useState, useSyncExternalStore } from "react";
import { createCutTools } from "../../lib/cut/tools";
import { talk, transcript } from "../../lib/cut/testFixtures";
import type { PlanSpeech, ScenePlan } from "../../lib/cut/types";
import { rememberWord } from "../../lib/board/sceneLines";
import type { Clip } from "../../lib/project/types";
import { buildPhrases } from "../../lib/thai";
import { ProjectStore } from "../../store/core";
import { memoryBackend } from "../../store/backends";
import { byText, click, draw, press, settle } from "../../ui/testing";
import { SceneLines } from "./SceneLines";

const stores: ProjectStore[] = [];
afterEach(async () => {
  await Promise.all(stores.splice(0).map((s) => s.stop()));
  document.body.innerHTML = "";
});

async function setUp() {
  const store = new ProjectStore({
    inShell: false,
    storage: null,
    backend: memoryBackend(new Map()),
  });
  await store.start();
  stores.push(store);
  const words = talk([
    ["สวัสดี", "ครับ", "วันนี้"],
    ["มา", "ดู", "ร้าน"],
  ]);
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
    smoothStep: () => Promise.reject(new Error("no")),
  });
  await tools.arrange(projectId, "clip-a", (c) => c);
  const picked: string[] = [];

  function Lines({ sceneId }: { sceneId: string }) {
    const view = useSyncExternalStore(store.subscribe, store.getView);
    const project = view.state.projects.find((p) => p.id === projectId)!;
    const current = project.clips[0]!;
    const [scene] = useState(sceneId);
    const plan = (current.board!.plans as ScenePlan[]).find((p) => p.sceneId === scene);
    return (
      <SceneLines
        clip={current}
        channel={store.channelById(project.channelId)!}
        sceneId={scene}
        plan={plan}
        speech={speech}
        isHook={scene === "s1"}
        disabled={false}
        arrange={(change, label, then) =>
          void tools.arrange(projectId, "clip-a", change, label).then(then)
        }
        onClip={(change) =>
          store.updateProject(projectId, (p) => ({ ...p, clips: p.clips.map(change) }))
        }
        onVocabulary={(word) =>
          store.updateChannel(project.channelId, (ch) => rememberWord(ch, word))
        }
        onSelectScene={(id) => picked.push(id)}
      />
    );
  }
  const clipNow = () => store.state.projects.find((p) => p.id === projectId)!.clips[0]!;
  return { store, projectId, Lines, clipNow, picked };
}

describe("subtitle lines of a scene", () => {
  it("lifts two pressed words to open the clip in one step and selects the new opening", async () => {
    const { store, projectId, Lines, clipNow, picked } = await setUp();
    const drawn = await draw(<Lines sceneId="s2" />);
    const root = drawn.container;
    await click(byText(root, "button.sb-line__word", "ดู"));
    expect(root.textContent).toContain("“ดู” · 0.4 วิ · แตะคำสุดท้ายเพื่อเลือกต่อ");
    await click(byText(root, "button.sb-line__word", "ร้าน"));
    expect(root.textContent).toContain("“ดูร้าน” · 0.9 วิ");
    await click(byText(root, "button", "ยกมาเปิดคลิป"));
    await settle();

    const board = clipNow().board!;
    const cold = board.scenes[0]!;
    expect(cold.coldOpenOf).toBe("s2");
    expect(clipNow().topUp?.coldOpen).toBe(true);
    // The cut tools planned it: the opening plays exactly the two words.
    const plan = (board.plans as ScenePlan[]).find((p) => p.sceneId === cold.id)!;
    const words = talk([
      ["สวัสดี", "ครับ", "วันนี้"],
      ["มา", "ดู", "ร้าน"],
    ]);
    expect(plan.ranges[0]!.start).toBeLessThanOrEqual(words[4]!.start);
    expect(plan.ranges.at(-1)!.end).toBeGreaterThanOrEqual(words[5]!.end);
    expect(plan.outEnd - plan.outStart).toBeLessThan(words[5]!.end - words[3]!.start);
    expect(store.state.history[projectId]?.undo.at(-1)?.label).toBe(
      "ยกคำที่เลือกมาเปิดคลิปแล้ว · ประโยคเดิมยังเล่นที่ฉากของมัน",
    );
    expect(picked).toEqual([cold.id]);
  });

  it("keeps a retyped line as a caption edit, offers its new word once and reverts", async () => {
    const { store, Lines, clipNow } = await setUp();
    const drawn = await draw(<Lines sceneId="s1" />);
    const root = drawn.container;
    await click(root.querySelector("[aria-label='แก้ซับบรรทัดที่ 1']")!);
    const area = root.querySelector("textarea")!;
    expect(area.value).toBe("สวัสดีครับวันนี้");
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(
        area,
        "สวัสดีครับ Zorvik วันนี้",
      );
      area.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await press(area, "Enter");
    expect(clipNow().captionEdits).toEqual([
      { sourceId: "v1", firstWord: 0, lastWord: 2, text: "สวัสดีครับ Zorvik วันนี้", was: "สวัสดีครับวันนี้" },
    ]);
    expect(root.textContent).toContain("ซับที่แก้ สวัสดีครับ Zorvik วันนี้");
    await click(byText(root, "button", "จำคำว่า “Zorvik” ไว้ใช้ครั้งหน้า"));
    const channel = store.state.channels.find((c) => c.id === store.state.activeChannelId)!;
    expect((channel.rules as { vocabulary?: string[] }).vocabulary).toContain("Zorvik");
    expect(root.textContent).toContain("จำคำว่า “Zorvik” ไว้ในคำเฉพาะของช่องแล้ว");

    // The same word again (in other letters) is already known: nothing is offered.
    await click(root.querySelector("[aria-label='แก้ซับบรรทัดที่ 1']")!);
    const again = root.querySelector("textarea")!;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(
        again,
        "สวัสดีครับ zorvik วันนี้",
      );
      again.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await press(again, "Enter");
    expect(root.textContent).not.toContain("ไว้ใช้ครั้งหน้า");

    await click(byText(root, "button", "คืนค่าเดิม"));
    expect(clipNow().captionEdits).toBeUndefined();
  });
});
