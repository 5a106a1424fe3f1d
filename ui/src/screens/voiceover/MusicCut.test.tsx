// The music-cut screen over a stored beat cut: the clip's music panel, the tempo and shot lines,
// and the song changed since the cut asking for a new cut.
import { afterEach, beforeAll, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { AppRoutes } from "../../root/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../root/screens";
import { ThemeProvider } from "../../app/theme";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { byText, draw, type Drawn, settle } from "../../ui/testing";

const channel = sampleChannel();
let store: ProjectStore;
let drawn: Drawn | undefined;

beforeAll(async () => {
  await Promise.all([stepScreen("storyboard").preload(), import("../voiceover")]);
}, 60_000);

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store.stop();
  document.body.innerHTML = "";
});

const shot = (label: string, startSec: number, sec: number) => ({
  visual: { kind: "video", source: "own", label, path: `/f/${label}`, startSec },
  sec,
});

it("shows the clip's music panel, the tempo and its shots, and asks for a new cut when the song changed", async () => {
  const clip: Clip = {
    id: "clip-beat",
    storyOptionId: "voiceover",
    title: "ตัดตามจังหวะเพลง",
    ratios: ["9:16"],
    scenes: [],
    music: { mode: "none" },
    voiceover: {
      scenes: [{ id: "b1", text: "", shots: [shot("a.mp4", 1.25, 0.5), shot("b.mp4", 0, 0.5)] }],
      gapSec: 0,
      tailSec: 0,
      warnings: [],
      createdAt: 1,
      beatCut: {
        track: { path: "/m/song.mp3" },
        bpm: 119.6,
        beatsPerShot: 1,
        shots: [],
        totalSec: 1,
      },
    },
  };
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const p = {
    ...newProject(channel, "p-1", "footage", "ร้าน"),
    step: 4,
    storyMode: "music",
    footage: [
      {
        id: "f1",
        name: "a.mp4",
        transcriptStatus: "no-audio",
        media: {
          path: "/f/a.mp4",
          hash: "h",
          width: 1080,
          height: 1920,
          durationSec: 8,
          hasAudio: false,
        },
      },
    ],
    clips: [clip],
  };
  map.set("zorvik.project.p-1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider>
        <ThemeProvider>
          <MemoryRouter initialEntries={["/project/p-1/storyboard?clip=clip-beat"]}>
            <AppRoutes />
          </MemoryRouter>
        </ThemeProvider>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
  await settle();
  const root = drawn.container;
  expect(root.querySelector("section[aria-label='เพลงของคลิปนี้']")).not.toBeNull();
  expect(root.textContent).toContain("120 BPM · ตัดทุก 1 จังหวะ");
  expect([...root.querySelectorAll(".music-cut__shots li")].map((li) => li.textContent)).toEqual([
    "1. a.mp4 · 0:01.3 · 0.5 วิ",
    "2. b.mp4 · 0:00.0 · 0.5 วิ",
  ]);
  expect(root.textContent).toContain("เพลงเปลี่ยนแล้ว");
  expect(byText(root, "button", "ตัดใหม่ตามเพลง").className).toContain("primary");
});
