// The finish step's music section over a stored project: the no-music switch gives back the
// chosen track, and a render made with other music says so.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { newProject, sampleChannel } from "../../lib/project";
import type { Channel, Clip } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider, useStore } from "../../store";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { MusicPanel } from "./MusicPanel";

const channel: Channel = {
  ...sampleChannel(),
  audio: {
    musicEnabled: true,
    customTracks: [
      { id: "trk-a", file: "Calm Piano.mp3", path: "/m/Calm Piano.mp3" },
      { id: "trk-b", file: "Sunny.mp3", path: "/m/Sunny.mp3" },
    ],
  },
} as Channel;
const clip = {
  id: "clip-a",
  storyOptionId: "a",
  title: "ร้านกาแฟ",
  ratios: ["9:16"],
  scenes: [],
  music: { mode: "track", trackId: "trk-b" },
  renders: {
    "9:16": {
      outPath: "/r/a.mp4",
      durationSec: 30,
      width: 1080,
      height: 1920,
      size: 1,
      music: "/m/Calm Piano.mp3",
    },
  },
} as unknown as Clip;

let store: ProjectStore;
let drawn: Drawn | undefined;

function Panel() {
  const { state } = useStore();
  const project = state.projects[0]!;
  return (
    <MusicPanel
      project={project}
      channel={state.channels[0]!}
      clip={project.clips[0]!}
      ratio="9:16"
      flash={() => {}}
    />
  );
}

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
  const p = { ...newProject(channel, "p-1", "footage", "ร้าน"), step: 5, clips: [clip] };
  map.set("zorvik.project.p-1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  drawn = await draw(
    <StoreProvider store={store}>
      <MemoryRouter>
        <Panel />
      </MemoryRouter>
    </StoreProvider>,
  );
  await settle();
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store.stop();
});

const music = () => store.getView().state.projects[0]!.clips[0]!.music;

describe("clip music section", () => {
  it("says the render used other music, and the no-music switch gives the track back", async () => {
    const root = drawn!.container;
    expect(root.textContent).toContain("Sunny");
    expect(root.textContent).toContain('ไฟล์ที่ตัดแล้วใช้เพลง "Calm Piano" · มีผลเมื่อตัดต่อใหม่');
    const toggle = byText(root, "label", "ไม่ใส่เพลง").querySelector("input")!;
    await click(toggle);
    expect(music()).toEqual({ mode: "none" });
    expect(root.textContent).toContain("ไม่มีเพลง");
    await click(toggle);
    expect(music()).toEqual({ mode: "track", trackId: "trk-b" });
  });
});
