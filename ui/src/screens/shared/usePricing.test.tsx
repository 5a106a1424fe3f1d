// The story proposal's estimate for a creator on their own key, from the project's transcripts
// as the flow reads them: the footage step prices the voice mode the creator picked, so a change
// of mode is priced anew, not answered with the other mode's estimate.
import { afterEach, describe, expect, it } from "vitest";
import { FlowProvider } from "../../app/flow";
import { aiSettingsAnswer } from "../../bridge/aiSettings.test-util";
import { FakeShell, forgetDevFlags, uninstallShell } from "../../bridge/testing";
import { newProject, sampleChannel } from "../../lib/project";
import type { Project, StoryMode } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { draw, settle, type Drawn } from "../../ui/testing";
import { answeringModels, useAiFacts } from "./aiFacts";
import { useProposalEstimate } from "./usePricing";

const channel = sampleChannel();
const words = ["วันนี้", "จะ", "พา", "ไป", "ดู", "ร้าน", "กาแฟ", "เปิด", "ใหม่", "ครับ"].map((text, i) => ({
  text,
  start: 0.5 + i * 0.4,
  end: 0.85 + i * 0.4,
  type: "word",
  speaker: null,
}));
const project: Project = {
  ...newProject(channel, "p1", "footage", "ร้านกาแฟ"),
  footage: [
    {
      id: "v1",
      name: "talk.mp4",
      duration: "0:10",
      note: "",
      beatTag: { text: "", tone: "plain" },
      media: {
        path: "/p/talk.mp4",
        hash: "h1",
        width: 1080,
        height: 1920,
        durationSec: 10,
        hasAudio: true,
      },
      transcriptStatus: "done",
      sourceState: "ok",
      visual: { kind: "speech", speechSec: 4, words: words.length },
    },
  ],
};

let drawn: Drawn | undefined;
let store: ProjectStore | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store?.stop();
  uninstallShell();
  forgetDevFlags();
});

function Probe({ mode }: { mode: StoryMode }) {
  const ai = useAiFacts();
  const estimate = useProposalEstimate(
    { ...project, storyMode: mode },
    channel,
    answeringModels(ai),
  );
  return <output>{estimate ? String(estimate.inputTokens) : ""}</output>;
}

describe("the story proposal's estimate", () => {
  it("prices the picked voice mode again when it changes", async () => {
    new FakeShell({
      answer: ({ cmd }) =>
        aiSettingsAnswer(cmd, { mode: "custom" }) ??
        (cmd === "media_transcribe"
          ? { words, language: "th", duration: 10, text: "", model: "scribe_v1", chunks: 1 }
          : null),
    }).install();
    const map = new Map<string, string>();
    map.set(
      "zorvik.channels",
      JSON.stringify({
        schemaVersion: 4,
        savedAt: 1,
        data: { channels: [channel], activeChannelId: channel.id },
      }),
    );
    map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: project }));
    // The project's folder, where the shell keeps the transcripts.
    const backend = { ...memoryBackend(map), projectDir: async () => "/data/projects/p1" };
    store = new ProjectStore({ backend, inShell: false, storage: null });
    await store.start();
    const view = (mode: StoryMode) => (
      <StoreProvider store={store!}>
        <FlowProvider>
          <Probe mode={mode} />
        </FlowProvider>
      </StoreProvider>
    );
    const tokens = async () => {
      for (let i = 0; i < 200 && !drawn!.container.textContent; i++) await settle(20);
      return drawn!.container.textContent;
    };

    drawn = await draw(view("speech"));
    const speech = await tokens();
    expect(Number(speech)).toBeGreaterThan(0);
    await drawn.rerender(view("footage-vo"));
    await settle(20);
    const footageVo = await tokens();
    expect(Number(footageVo)).toBeGreaterThan(0);
    expect(footageVo).not.toBe(speech);
  });
});
