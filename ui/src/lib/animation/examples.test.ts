// @vitest-environment node
import { describe, expect, it } from "vitest";
import { defaultChannel } from "../project/defaults";
import { editableTexts, extractSet } from "./blocks";
import { DEFAULT_KIT_CAST, defaultSet } from "./cast";
import {
  gantt,
  glowCard,
  iconChecklist,
  iconSvg,
  ICON_NAMES,
  mascotCard,
  notificationStack,
  RECIPE_EXAMPLES,
} from "./examples";
import { type AnimationRequest, prepareAnimation } from "./generate";
import { styleSample, styleSamples } from "./samples";
import { THEME_PRESETS } from "./theme";

const TALL = { width: 1080, height: 1920 };
const WIDE = { width: 1920, height: 1080 };

describe("the example pages of the remaining patterns", () => {
  it.each([
    ["gantt", gantt({ columns: ["ส.1", "ส.2"], tasks: [{ label: "ถ่าย", start: 0, span: 1 }] }), []],
    ["iconChecklist", iconChecklist({ items: [{ icon: "clock", text: "ตรงเวลา" }] }), []],
    ["notificationStack", notificationStack({ items: [{ title: "ออเดอร์", text: "1 ชิ้น" }] }), []],
    ["glowCard", glowCard({ quote: "เริ่มวันนี้", mark: "วันนี้" }), []],
    [
      "mascotCard",
      mascotCard({ source: "ผลสำรวจ", label: "คนดูวันละ 2 ชม.", note: "มากขึ้น" }),
      [
        { key: "label", text: "คนดูวันละ 2 ชม." },
        { key: "note", text: "มากขึ้น" },
      ],
    ],
  ])("%s marks only its own editable texts", (_name, source, texts) => {
    expect(editableTexts(source)).toEqual(texts);
  });

  it("draws the document icon for a name it does not know", () => {
    expect(ICON_NAMES).toEqual(expect.arrayContaining(["clock", "doc", "money"]));
    expect(iconSvg("no-such-icon")).toBe(iconSvg("doc"));
    expect(iconSvg("money")).not.toBe(iconSvg("doc"));
  });

  it("keeps every task of the plan on its grid", () => {
    const page = gantt({
      columns: ["ม.ค.", "ก.พ.", "มี.ค.", "เม.ย."],
      tasks: [
        { label: "เลยขอบ", start: 9, span: 3 },
        { label: "ยาวเกิน", start: 2, span: 5 },
        { label: "ติดลบ", start: -2, span: 0 },
      ],
      now: 7,
    });
    const bars = [...page.matchAll(/class="gt-bar" style="left:([\d.]+)%;width:([\d.]+)%"/g)].map(
      (m) => [Number(m[1]), Number(m[2])],
    );
    expect(bars).toEqual([
      [75, 25],
      [50, 50],
      [0, 25],
    ]);
    // The current column past the end marks the last one.
    expect(page).toContain('class="gt-now" style="left:87.5%"');
  });

  it("stacks at most four alerts", () => {
    const page = notificationStack({
      items: Array.from({ length: 6 }, (_, i) => ({ title: `แจ้ง ${i + 1}`, text: "ออเดอร์" })),
    });
    expect(page.match(/class="zv-card ns-c"/g)).toHaveLength(4);
    expect(page).not.toContain("แจ้ง 5");
  });
});

describe("the theme samples", () => {
  it("give one page per preset but the classic one, named by letter and preset", () => {
    const presets = THEME_PRESETS.map((p) => p.id).filter((id) => id !== "classic");
    expect(styleSamples(TALL).map((s) => s.id)).toEqual(
      presets.map((id, i) => `${"ABCDEFG"[i]}-${id}`),
    );
    expect(styleSample("classic", TALL)).toBeUndefined();
  });

  it("seat the meeting room's team for the frame's orientation", () => {
    for (const frame of [TALL, WIDE]) {
      const set = extractSet(styleSample("meeting-room", frame)!.source).value;
      expect(set).toEqual(defaultSet(DEFAULT_KIT_CAST, frame));
    }
    expect(extractSet(styleSample("desk-notes", TALL)!.source).value?.scene).toBe("desk");
  });
});

describe("the reference example of the prompt", () => {
  const request = (over: Partial<AnimationRequest>): AnimationRequest => ({
    context: { channel: defaultChannel("c1", "ช่อง", "ช", ["#111111", "#222222"]), project: null },
    line: "แผนงานไตรมาสนี้",
    durationSec: 4,
    ratio: "9:16",
    projectDir: "/p",
    ...over,
  });

  it("is the theme's sample for the frame, the hinted pattern's example, or none in free mode", () => {
    const tall = prepareAnimation(request({ themeId: "meeting-room" })).system;
    expect(tall).toContain("Reference example of the theme (A-meeting-room, pattern room-screen)");
    expect(tall).toContain(styleSample("meeting-room", TALL)!.source);

    const wide = prepareAnimation(request({ themeId: "meeting-room", ratio: "16:9" })).system;
    expect(wide).toContain(styleSample("meeting-room", WIDE)!.source);

    const hinted = prepareAnimation(request({ themeId: "meeting-room", recipe: "gantt" })).system;
    expect(hinted).toContain("Reference example (gantt)");
    expect(hinted).toContain(RECIPE_EXAMPLES.gantt!());
    expect(hinted).not.toContain("Reference example of the theme");

    const free = prepareAnimation(request({ themeId: "meeting-room", free: true })).system;
    expect(free).not.toContain("Reference example");
    expect(prepareAnimation(request({})).system).not.toContain("Reference example");
  });
});
