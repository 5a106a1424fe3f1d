// The highlight search's choice on the story step of a long recording (100 s long): a choice
// that fails its checks shows its message, blocks the search and never reaches the project; a
// valid one is stored at once.
import { afterEach, beforeAll, beforeEach, expect, it } from "vitest";
import { MemoryRouter } from "react-router";
import { AppRoutes } from "../../root/AppRoutes";
import { FlowProvider } from "../../app/flow";
import { stepScreen } from "../../root/screens";
import { ThemeProvider } from "../../app/theme";
import { newProject, sampleChannel } from "../../lib/project";
import type { FootageItem } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { act } from "react";
import { byText, draw, type Drawn, settle, typeInto } from "../../ui/testing";

const channel = { ...sampleChannel(), style: { ...sampleChannel().style, defaultLengthSec: 45 } };
let store: ProjectStore;
let drawn: Drawn | undefined;

beforeAll(async () => {
  await stepScreen("story").preload();
}, 60_000);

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
  const footage = [
    {
      id: "live",
      name: "live.mp4",
      transcriptStatus: "done",
      media: {
        path: "/f/live.mp4",
        hash: "h",
        width: 1920,
        height: 1080,
        durationSec: 100,
        hasAudio: true,
      },
    } as FootageItem,
  ];
  const p = { ...newProject(channel, "p-1", "longform", "ไลฟ์"), step: 3, footage };
  map.set("zorvik.project.p-1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  drawn = await draw(
    <StoreProvider store={store}>
      <FlowProvider>
        <ThemeProvider>
          <MemoryRouter initialEntries={["/project/p-1/story"]}>
            <AppRoutes />
          </MemoryRouter>
        </ThemeProvider>
      </FlowProvider>
    </StoreProvider>,
  );
  await settle();
});

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store.stop();
  document.body.innerHTML = "";
});

const stored = () => store.getView().state.projects[0]!.highlightChoice;
const field = (label: string) =>
  [...drawn!.container.querySelectorAll("label")]
    .find((l) => l.textContent?.includes(label))!
    .querySelector("select, input") as HTMLSelectElement & HTMLInputElement;
async function choose(select: HTMLSelectElement, value: string) {
  await act(async () => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

it("refuses a preset longer than the recording and a blank custom end, keeps valid ones", async () => {
  const root = drawn!.container;
  const search = () => byText(root, "button", "ให้ AI หาช่วงเด็ด");
  // Nothing stored: the channel's 45 s makes the 30-60 s preset the default.
  expect(root.textContent).toContain("AI จะอ่านทั้งหมด แล้วหา5 ช่วงที่ดีที่สุด ยาว 30 วิ – 1 นาที");
  expect(root.textContent).toContain("(ตามความยาวคลิปของช่อง)");

  await choose(field("ความยาวแต่ละช่วง"), "xl");
  expect(root.querySelector(".form-error")?.textContent).toBe(
    "คลิปยาวที่มียาวแค่ 1 นาที 40 วิ สั้นกว่าความยาวที่เลือก เลือกช่วงที่สั้นลง",
  );
  expect(search().hasAttribute("disabled")).toBe(true);
  expect(stored()).toBeUndefined();

  // 60-180 s reaches past the recording: it ends at 100 s.
  await choose(field("ความยาวแต่ละช่วง"), "long");
  expect(root.querySelector(".form-error")).toBeNull();
  expect(stored()).toEqual({ count: 5, length: "long" });
  expect(root.textContent).toContain("ยาว 1 นาที – 1 นาที 40 วิ");

  // A custom range starts from the stored one (none: the 1-3 minute preset), in minutes.
  await choose(field("ความยาวแต่ละช่วง"), "custom");
  expect(stored()).toEqual({ count: 5, length: "custom", minSec: 60, maxSec: 180 });
  await typeInto(field("ยาวสุด"), "");
  expect(root.querySelector(".form-error")?.textContent).toBe("ใส่ความยาวสั้นสุดและยาวสุดเป็นตัวเลข");
  expect(search().hasAttribute("disabled")).toBe(true);
  expect(stored()).toEqual({ count: 5, length: "custom", minSec: 60, maxSec: 180 });
  await typeInto(field("ยาวสุด"), "1.5");
  expect(root.querySelector(".form-error")).toBeNull();
  expect(stored()).toEqual({ count: 5, length: "custom", minSec: 60, maxSec: 90 });
  expect(search().hasAttribute("disabled")).toBe(false);
});
