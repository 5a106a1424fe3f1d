// The storyboard's word editor over a project in the page's own store (kept in memory) and the
// real cut tools: `window.storyboard.mountWords(sentences)` draws it for a clip with one scene
// per sentence; the test selects, deletes and undoes with the keyboard and mouse as a user does.
import { useSyncExternalStore } from "react";
import type { Root } from "react-dom/client";
import { createCutTools } from "../../../src/lib/cut/tools";
import type { PlanSpeech } from "../../../src/lib/cut/types";
import type { Clip, Word } from "../../../src/lib/project/types";
import { buildPhrases } from "../../../src/lib/thai";
import { memoryBackend } from "../../../src/store/backends";
import { ProjectStore } from "../../../src/store/core";
import { WordEditor } from "../../../src/screens/board/WordEditor";

/** Words said back to back, 0.4 s each, with a pause between sentences. */
function talk(sentences: string[][]): Word[] {
  const out: Word[] = [];
  let t = 0.5;
  for (const s of sentences) {
    for (const text of s) {
      out.push({
        text,
        start: Math.round(t * 1000) / 1000,
        end: Math.round((t + 0.4) * 1000) / 1000,
      });
      t += 0.45;
    }
    t += 0.75;
  }
  return out;
}

export async function mountWords(root: Root, sentences: string[][]): Promise<ProjectStore> {
  const store = new ProjectStore({
    inShell: false,
    storage: null,
    backend: memoryBackend(new Map()),
  });
  await store.start();
  const words = talk(sentences);
  const speech: PlanSpeech = {
    transcripts: { v1: { language: "th", duration: words.at(-1)!.end + 1, words } },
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
    trimStep: () => Promise.reject(new Error("no AI here")),
    smoothStep: () => Promise.reject(new Error("no AI here")),
  });
  await tools.arrange(projectId, "clip-a", (c) => c);

  function Editor() {
    const view = useSyncExternalStore(store.subscribe, store.getView);
    const project = view.state.projects.find((p) => p.id === projectId)!;
    return (
      <WordEditor
        projectId={projectId}
        channel={store.channelById(project.channelId) ?? null}
        clip={project.clips[0]!}
        speech={speech}
        clock={null}
        onSeek={() => {}}
        onPlayFrom={() => {}}
        setTightness={(t, label) => tools.set(projectId, "clip-a", t, label)}
        canUndo={(view.state.history[projectId]?.undo.length ?? 0) > 0}
        onUndo={() => store.undo(projectId)}
      />
    );
  }
  root.render(<Editor />);
  return store;
}
