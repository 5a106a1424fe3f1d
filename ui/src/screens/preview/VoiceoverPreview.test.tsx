// The voice-over preview draws its cards as the render does: a card scene's long Thai line is
// laid out by the render's card layout, in the render's frame, and broken where the render breaks
// it; a scene without a picture plays the render's text card, not the page's own text.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { drawCardFrame, estimateMeasure, prepareCard, sceneCards } from "../../lib/cards";
import { boardScenes, boardTimings } from "../../lib/edl/voiceover";
import { channelBrandFonts } from "../../lib/fonts/brandFonts";
import { outputPlan } from "../../lib/output/plan";
import { voiceoverMontage } from "../../lib/preview/clipPreview";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip } from "../../lib/project/types";
import { cardTheme } from "../../lib/style/cardTheme";
import { memoryBackend, ProjectStore, StoreProvider } from "../../store";
import { draw, settle } from "../../ui/testing";
import { cardTimeAt } from "./voiceoverPlayerRules";
import { VoiceoverPreview } from "./VoiceoverPreview";

type Call = [font: string, text: string, x: number, y: number];

/** A 2D context that measures by the layout's estimate and records every text it fills. */
function recorder(calls: Call[]) {
  let font = "400 16px x";
  return new Proxy(
    {},
    {
      get(_target, key) {
        if (key === "measureText")
          return (text: string) => ({ width: estimateMeasure(text, font) });
        if (key === "setTransform") return (a: number) => calls.push(["transform", "", a, 0]);
        if (key === "fillText")
          return (text: string, x: number, y: number) => calls.push([font, text, x, y]);
        if (key === "createLinearGradient" || key === "createRadialGradient")
          return () => ({ addColorStop() {} });
        if (key === "getTransform") return () => ({ a: 1 });
        if (key === "font") return font;
        return () => undefined;
      },
      set(_target, key, value) {
        if (key === "font") font = value as string;
        return true;
      },
    },
  );
}

const drawnOn = new WeakMap<HTMLCanvasElement, Call[]>();

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (
    this: HTMLCanvasElement,
  ) {
    const calls: Call[] = [];
    drawnOn.set(this, calls);
    return recorder(calls) as never;
  });
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:image/png;base64,AA==");
});

afterEach(() => {
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

const LINE = "เมล็ดกาแฟที่คั่วเองทุกเช้าให้กลิ่นหอมเข้มถึงใจคนรักกาแฟ ดื่มแล้วสดชื่นไปทั้งวันจนอยากกลับมาอีก";

const clip: Clip = {
  id: "c1",
  storyOptionId: "voiceover",
  title: "กาแฟ",
  ratios: ["9:16"],
  export: { resolution: 720 },
  scenes: [],
  voiceover: {
    scenes: [
      {
        id: "q",
        beat: "POINT",
        text: "คำพูดของลูกค้า",
        voice: { path: "/v/q.mp3", durationSec: 4 },
        visual: {
          kind: "card",
          source: "card",
          label: "การ์ดคำพูด",
          key: "card-q",
          spec: { template: "quote", quote: LINE, durationSec: 6 },
        },
      },
      { id: "t", beat: "CLOSER", text: "แวะมาชิมกันนะ", voice: { path: "/v/t.mp3", durationSec: 2 } },
    ],
    gapSec: 0.25,
    tailSec: 0.6,
    warnings: [],
    createdAt: 1,
  },
};

describe("the voice-over preview's cards", () => {
  it("lays a card scene out as the render does and plays a pictureless scene's text card", async () => {
    const channel = sampleChannel();
    const project = { ...newProject(channel, "p-1", "voiceover", "กาแฟ"), clips: [clip] };
    const store = new ProjectStore({
      backend: memoryBackend(new Map()),
      inShell: false,
      storage: null,
    });
    await store.start();
    const [card, text] = voiceoverMontage(
      boardScenes(clip.voiceover!),
      boardTimings(clip.voiceover!),
    ).segments;
    const at = (t: number) => (
      <StoreProvider store={store}>
        <VoiceoverPreview
          project={project}
          channel={channel}
          clip={clip}
          ratio="9:16"
          seek={{ n: Math.round(t * 100), t }}
        />
      </StoreProvider>
    );
    const drawn = await draw(at(card!.start + 2));
    // The cards are prepared after the first drawing; the test waits until the card is shown.
    const card_ = () => document.querySelector<HTMLCanvasElement>(".vo-player__card")!;
    for (let i = 0; i < 2000 && card_().hidden; i++) await settle(5);
    await drawn.rerender(at(card!.start + 2.01));

    // The render's card: the same spec, theme, frame and faces through the same preparation.
    const plan = await outputPlan(project, channel, clip, "9:16", {
      probeFps: async () => 30,
      hasHevc: async () => true,
    });
    const frame = { width: plan.output.width, height: plan.output.height };
    const spec = sceneCards(boardScenes(clip.voiceover!))[0]!.spec;
    const theme = cardTheme(channel.style, { channelName: channel.name });
    const rendered = await prepareCard(spec, theme, frame, channelBrandFonts(channel));
    const expected: Call[] = [];
    const into = cardTimeAt(card!.end - card!.start, spec.durationSec, 2.01);
    drawCardFrame(recorder(expected) as never, rendered.scene, into, rendered.assets);

    const canvas = card_();
    expect(canvas.hidden).toBe(false);
    // Drawn at half the preview's frame, laid out in the render's 720 × 1280.
    expect([canvas.width, canvas.height]).toEqual([270, 480]);
    expect(document.querySelector(".vo-player__text")).toBeNull();
    const calls = drawnOn.get(canvas)!;
    const last = calls.slice(-expected.length);
    expect(last).toEqual([["transform", "", 270 / 720, 0], ...expected.slice(1)]);
    // The long line is wrapped onto lines that each fit the frame, not cut at its edge.
    const quoteLines = expected.filter(
      ([font, t]) => font !== "transform" && LINE.includes(t.trim()) && t.trim().length > 4,
    );
    expect(quoteLines.length).toBeGreaterThan(1);
    for (const [font, t, x] of quoteLines) expect(x + estimateMeasure(t, font)).toBeLessThan(720);

    await drawn.rerender(at(text!.start + 0.5));
    const image = document.querySelector<HTMLImageElement>(".vo-player__image")!;
    expect([image.hidden, image.getAttribute("src")]).toEqual([
      false,
      "data:image/png;base64,AA==",
    ]);
    expect(canvas.hidden).toBe(true);
    expect(document.querySelector(".vo-player__text")).toBeNull();
    await drawn.unmount();
  });
});
