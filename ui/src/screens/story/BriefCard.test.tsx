// The brief card of a music cut asks only for the length, in the music cut's words; an ordinary
// project's card asks for the topic and kind too.
import { afterEach, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { newProject, sampleChannel } from "../../lib/project";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { draw, type Drawn } from "../../ui/testing";
import { BriefCard } from "./BriefCard";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.body.innerHTML = "";
});

it.each([
  ["music", "ความยาวคลิปที่ตัดตามเพลง", "ตัดภาพตามจังหวะเพลงให้ได้ความยาวประมาณนี้", false],
  ["speech", "บอก AI สั้น ๆ ก่อนเสนอเรื่อง", "AI เลือกช่วงจากฟุตเทจ", true],
] as const)("a %s project's brief card", async (mode, heading, tip, asksTopic) => {
  const channel = sampleChannel();
  const store = new ProjectStore({
    backend: memoryBackend(new Map()),
    inShell: false,
    storage: null,
  });
  await store.start();
  const project = { ...newProject(channel, "p-1", "footage", "ร้าน"), storyMode: mode };
  drawn = await draw(
    <StoreProvider store={store}>
      <MemoryRouter>
        <BriefCard project={project} channel={channel} open />
      </MemoryRouter>
    </StoreProvider>,
  );
  const root = drawn.container;
  expect(root.querySelector("h3")?.textContent).toContain(heading);
  expect(root.textContent).toContain(tip);
  expect(root.querySelector("textarea") !== null).toBe(asksTopic);
  expect(root.querySelector("select")).not.toBeNull();
  await store.stop();
});
