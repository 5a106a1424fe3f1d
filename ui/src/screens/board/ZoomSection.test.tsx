// The zoom section of a scene: a point on cut words is listed as unused, a point is added at the
// playhead, and the timeline shows only the placed points, ending with their scene.
import { afterEach, expect, it } from "vitest";
import { sampleChannel } from "../../lib/project";
import type { DisplayScene } from "../../lib/project/types";
import type { ScenePlan } from "../../lib/cut/types";
import { byText, click, draw, type Drawn } from "../../ui/testing";
import { timelineZooms, ZoomSection } from "./ZoomSection";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.body.innerHTML = "";
});

const point = (id: string, at: number, durationSec = 1.5) => ({
  id,
  source: "a",
  at,
  durationSec,
  kind: "punch",
  amount: 1.5,
  focus: { type: "face" },
});
// A 3-second scene playing source "a" from 10 to 13 s.
const plan = {
  sceneId: "s1",
  ranges: [{ source: "a", start: 10, end: 13 }],
  outStart: 4,
  outEnd: 7,
} as unknown as ScenePlan;
const scene = {
  id: "s1",
  options: {
    subtitles: true,
    broll: false,
    matte: false,
    zoom: true,
    zoomPoints: [point("cut", 2), point("late", 12, 5)],
  },
} as unknown as DisplayScene;

it("lists a point on cut words as unused and adds one at the playhead", async () => {
  let next: DisplayScene | null = null;
  drawn = await draw(
    <ZoomSection
      scene={scene}
      plan={plan}
      channel={sampleChannel()}
      sceneSec={3}
      playhead={1}
      picking={null}
      onScene={(change) => (next = change(scene))}
      onSeek={() => {}}
      onPick={() => {}}
    />,
  );
  const root = drawn.container;
  expect(root.textContent).toContain("1 จุดไม่ได้ใช้ เพราะช่วงนั้นถูกตัดออกแล้ว");
  expect(root.querySelector("select")?.value).toBe("auto");
  // Placed first: "late" plays from 2 s, capped at the scene's 3 s.
  expect(root.querySelector('[data-zoom-point="late"] legend')?.textContent).toContain(
    "จุดที่ 1 2.0–3.0 วิ · ซูมกระแทก 1.50×",
  );
  expect(root.querySelector('[data-zoom-point="cut"] legend')?.textContent).toContain("ถูกตัดออก");
  await click(byText(root, "button", "เพิ่มจุดซูม (ที่ 1.0 วิ)"));
  const added = (next!.options.zoomPoints as { source: string; at: number }[]).at(-1)!;
  expect(added).toMatchObject({ source: "a", at: 11 });

  expect(timelineZooms([scene], [plan])).toEqual({
    s1: [{ at: 2, length: 1, title: "ซูมกระแทก 1.50×" }],
  });
});
