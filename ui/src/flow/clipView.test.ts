import { describe, expect, it } from "vitest";
import { boardTimings } from "../lib/edl/voiceover";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, VoiceoverScene } from "../lib/project/types";
import { clipDigest, digestText } from "../lib/revise";
import { clipReviewView } from "./clipView";

const channel = sampleChannel();
const project = newProject(channel, "p1", "script", "ทดสอบ");

const line = (id: string, text: string, durationSec?: number) => ({
  id,
  beat: "POINT",
  text,
  ...(durationSec ? { voice: { path: `/p/voice/${id}.mp3`, durationSec } } : {}),
});

const voClip = (scenes: VoiceoverScene[]): Clip => ({
  id: "c1",
  storyOptionId: "voiceover",
  title: "กาแฟคั่วเอง",
  ratios: ["9:16"],
  scenes: [],
  voiceover: { scenes, gapSec: 0.25, tailSec: 0.6, warnings: [], createdAt: 1 },
});

describe("the review view of a voice-over clip", () => {
  it("gives each narration line its time on the voice-over timeline, voiced or estimated", () => {
    const scenes = [
      line("l1", "ร้านนี้คั่วเมล็ดเองทุกเช้า", 6.4),
      line("l2", "ลาเต้ส้มยูซุคือเมนูเด่น", 5.2),
      // Not voiced yet: its length is the estimate the render would use.
      line("l3", "แวะมาชิมกันได้ทุกวัน"),
    ];
    const clip = voClip(scenes);
    const view = clipReviewView({ project, channel, clip, ratio: "9:16", transcripts: {} });
    const timings = boardTimings(clip.voiceover!);
    const digest = clipDigest(view);
    const end = timings.at(-1)!.end;
    expect(end).toBeGreaterThan(12);
    expect(digest.totalSec).toBe(Math.round(end * 10) / 10);
    expect(digest.scenes.map((s) => [s.id, s.start, s.end])).toEqual(
      timings.map((t) => [t.sceneId, Math.round(t.start * 10) / 10, Math.round(t.end * 10) / 10]),
    );
    const text = digestText(digest);
    expect(text).toContain(`Length: ${Math.round(end)} s`);
    expect(text).toMatch(/1\. l1 · POINT · 0:00\.0–0:0\d\.\d · "ร้านนี้คั่วเมล็ดเองทุกเช้า"/);
    expect(text).not.toMatch(/2\. l2 · POINT · 0:00\.0–0:00\.0/);
    // The words spoken there time the finish (its pop-ups, sounds and hook) as the render does.
    expect(view.words.length).toBeGreaterThan(0);
    expect(view.words.at(-1)!.end).toBeLessThanOrEqual(end);
  });

  it("reads an empty narration as a clip of no length", () => {
    const view = clipReviewView({
      project,
      channel,
      clip: voClip([]),
      ratio: "9:16",
      transcripts: {},
    });
    expect(clipDigest(view)).toMatchObject({ totalSec: 0, scenes: [] });
  });
});
