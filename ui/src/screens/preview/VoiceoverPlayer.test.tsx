// The voice-over player in the page: a still moves along its motion, a scene without a picture
// shows its text on the brand colour, a screen recording sits cropped in its device frame, and
// the line under the bar names the song and says when timings are estimates.
import { afterEach, describe, expect, it } from "vitest";
import type { Montage } from "../../lib/preview/clipPreview";
import { draw } from "../../ui/testing";
import { VoiceoverPlayer } from "./VoiceoverPlayer";
import { screenPlacement } from "./voiceoverPlayerRules";
import { projectFileUrl } from "./VoiceoverPreview";

afterEach(() => {
  document.body.innerHTML = "";
});

const montage: Montage = {
  segments: [
    {
      sceneId: "a",
      index: 0,
      start: 0,
      end: 2,
      visual: { kind: "image", path: "pics/a.jpg", motion: "zoom-in", zoom: 1.5 },
    },
    { sceneId: "b", index: 1, start: 2, end: 4, visual: { kind: "none" } },
  ],
  markers: [
    { id: "a", label: "ฉาก 1", start: 0, end: 2 },
    { id: "b", label: "ฉาก 2", start: 2, end: 4 },
  ],
  total: 4,
};

describe("the voice-over player", () => {
  it("moves a still, shows a pictureless scene's text and reports the scene", async () => {
    const scenes: (string | null)[] = [];
    const at = (t: number) => (
      <VoiceoverPlayer
        montage={montage}
        ratio="9:16"
        resolve={(path) => `asset://p/${path}`}
        texts={{ b: "สรุปสั้น ๆ" }}
        brandColor="#112233"
        musicName="calm.mp3"
        estimated
        seek={{ n: t * 10, t }}
        onScene={(id) => scenes.push(id)}
      />
    );
    const drawn = await draw(at(1));
    const image = document.querySelector<HTMLImageElement>(".vo-player__image")!;
    expect([image.hidden, image.getAttribute("src")]).toEqual([false, "asset://p/pics/a.jpg"]);
    // Halfway through zoom 1.5: 1 + 0.5 × 0.5.
    expect(image.style.transform).toBe("translate(0%, 0%) scale(1.25)");
    expect(scenes.at(-1)).toBe("a");

    await drawn.rerender(at(3));
    expect(image.hidden).toBe(true);
    const text = document.querySelector<HTMLElement>(".vo-player__text")!;
    expect(text.textContent).toBe("สรุปสั้น ๆ");
    expect(text.style.background).toContain("linear-gradient");
    expect(scenes.at(-1)).toBe("b");
    const line = document.querySelector<HTMLElement>(".scene-player__music")!;
    expect(line.textContent).toBe("เพลง: calm · เวลาโดยประมาณ");
    expect(line.querySelector("span")!.title).toBe("เพลงเบาลงตอนพากย์");
  });

  it("crops a screen recording to its page inside a phone frame", () => {
    const placed = screenPlacement(
      {
        kind: "video",
        path: "rec.mp4",
        ranges: [],
        sound: 0,
        screen: { src: { w: 1080, h: 1920 } },
      },
      { width: 540, height: 960 },
      "auto",
    )!;
    expect(placed.device?.kind).toBe("phone");
    const screen = placed.device!.screen;
    // The recorded page (220, 180, 640 × 1386 of the file) covers the phone's screen.
    const s = (placed.video.width * 540) / 1080;
    expect(s).toBeCloseTo(Math.max(screen.w / 640, screen.h / 1386), 5);
    const left = placed.video.left * 540;
    const top = placed.video.top * 960;
    expect(left + 220 * s).toBeLessThanOrEqual(screen.x + 1e-6);
    expect(left + 860 * s).toBeGreaterThanOrEqual(screen.x + screen.w - 1e-6);
    expect(top + 180 * s).toBeLessThanOrEqual(screen.y + 1e-6);
    expect(top + 1566 * s).toBeGreaterThanOrEqual(screen.y + screen.h - 1e-6);
    expect(
      screenPlacement(
        {
          kind: "video",
          path: "rec.mp4",
          ranges: [],
          sound: 0,
          screen: { src: { w: 1920, h: 1080 } },
        },
        { width: 540, height: 960 },
        "none",
      )!.device,
    ).toBeNull();
  });

  it("puts a recording in the render's screen rectangle when the render's frame is known", () => {
    // A desktop page (192, 76, 1536 × 864 of the file) in the render's 720 × 1280 browser frame.
    const placed = screenPlacement(
      {
        kind: "video",
        path: "rec.mp4",
        ranges: [],
        sound: 0,
        screen: { src: { w: 1920, h: 1080 } },
      },
      { width: 540, height: 960 },
      "browser",
      { frame: { width: 720, height: 1280 }, screen: { x: 32, y: 400, w: 656, h: 369 } },
    )!;
    expect(placed.device).toBeNull();
    const s = (placed.video.width * 540) / 1920;
    expect(s).toBeCloseTo(Math.max((656 * 0.75) / 1536, (369 * 0.75) / 864), 5);
    expect(placed.video.left * 540 + 192 * s).toBeCloseTo(32 * 0.75, 5);
    expect(placed.video.top * 960 + 76 * s).toBeLessThanOrEqual(400 * 0.75 + 1e-6);
  });

  it.each([
    ["/p/one", "voice/a.mp3", "/p/one/voice/a.mp3"],
    ["/p/one/", "/voice/a.mp3", "/voice/a.mp3"],
    ["C:\\Users\\me\\p", "voice/a.mp3", "C:\\Users\\me\\p\\voice/a.mp3"],
    [null, "voice/a.mp3", "voice/a.mp3"],
  ])("finds %s + %s at %s", (folder, path, want) => {
    expect(projectFileUrl(folder, path)).toBe(want);
  });
});
