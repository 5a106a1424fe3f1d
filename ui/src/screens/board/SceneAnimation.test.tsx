// A talking-head scene's animation as b-roll: where a result goes among the scene's slots, and
// the dialog outside the app, which cannot render and says so.
import { afterEach, describe, expect, it } from "vitest";
import type { BrollEntry } from "../../lib/broll/layers";
import type { AnimationResult } from "../../lib/animation/jobs";
import { sampleChannel } from "../../lib/project";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { byText, draw, settle } from "../../ui/testing";
import { AnimationDialog } from "./AnimationDialog";
import { slotAnimation, withAnimationSlot } from "./SceneAnimation";

const result = (durationSec: number, fallback = false): AnimationResult => ({
  draft: {
    source: "<div></div>",
    set: { scene: "none", cast: [] },
    concept: undefined,
    fallback,
    meta: { attempts: 1, promptVersion: "p", model: "m", inputTokens: 0, outputTokens: 0 },
    notes: [],
  },
  video: {
    key: "abc123",
    path: "/p/animations/abc123.mp4",
    relPath: "animations/abc123.mp4",
    htmlRelPath: "animations/abc123.html",
    cached: false,
    frames: 1,
    durationSec,
    width: 1080,
    height: 1920,
    fps: 30,
    blocked: 0,
    size: 10,
    elapsedMs: 1,
  },
});

const slot = (over: Partial<BrollEntry>): BrollEntry => ({
  id: "s1:user-1",
  sceneId: "s1",
  keyword: "กาแฟ",
  query: "coffee",
  offsetSec: 1,
  durationSec: 2,
  zoom: 1.15,
  ...over,
});

describe("an animation result among the scene's slots", () => {
  it("fills the chosen slot, longer when the video is, but never past the scene's end", () => {
    const entries = [slot({}), slot({ id: "s2:user-1", sceneId: "s2" })];
    const longer = withAnimationSlot(entries, "s1", 4, "s1:user-1", result(5));
    expect(longer[0]).toMatchObject({ offsetSec: 1, durationSec: 3, keyword: "กาแฟ" });
    expect(slotAnimation(longer[0]!)?.animation).toEqual({
      key: "abc123",
      htmlRelPath: "animations/abc123.html",
    });
    expect(longer[1]).toBe(entries[1]);
    const shorter = withAnimationSlot(entries, "s1", 4, "s1:user-1", result(1.5));
    expect(shorter[0]!.durationSec).toBe(2);
  });

  it("adds a slot at the scene's start, as long as the video fits, matte off", () => {
    const added = withAnimationSlot([slot({ matte: true })], "s1", 3, null, result(8, true));
    expect(added).toHaveLength(2);
    expect(added[1]).toMatchObject({
      id: "s1:anim-1",
      keyword: "แอนิเมชัน (AI)",
      offsetSec: 0,
      durationSec: 3,
      matte: false,
      asset: { kind: "local", label: "แอนิเมชัน (AI) · แบบพื้นฐาน" },
    });
    expect(slotAnimation(added[0]!)).toBeUndefined();
  });
});

describe("the animation dialog outside the app", () => {
  let store: ProjectStore | undefined;
  afterEach(async () => {
    await store?.stop();
    document.body.innerHTML = "";
  });

  it("explains that animations are made in the app and offers nothing to run", async () => {
    store = new ProjectStore({ backend: memoryBackend(new Map()), inShell: false, storage: null });
    await store.start();
    const channel = sampleChannel();
    await draw(
      <StoreProvider store={store}>
        <AnimationDialog
          open
          onClose={() => {}}
          jobKey="p:c:s1:broll"
          label="ฉาก 1"
          context={{ channel, project: null }}
          line="ยอดขายโต 35%"
          durationSec={4}
          ratio="9:16"
          projectId="p"
          onUse={() => {}}
        />
      </StoreProvider>,
    );
    await settle();
    const body = document.body;
    expect(body.textContent).toContain("ฉากนี้: ยอดขายโต 35%");
    expect(body.textContent).toContain("สร้างแอนิเมชันได้เฉพาะในแอป Zorvik บนเครื่อง");
    expect(body.textContent).toContain("9:16 · 4.0 วิ · ธีม แบบเดิม (ตามสีช่อง)");
    expect(byText(body, "button", "สร้างแอนิเมชัน").hasAttribute("disabled")).toBe(true);
  });
});
