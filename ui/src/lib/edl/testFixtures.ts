// A small footage project for the edit-list builders' tests: one clip of two scenes cut from one
// imported source.

import type { ScenePlan } from "../cut";
import { defaultChannel } from "../project/defaults";
import type {
  Channel,
  Clip,
  FootageItem,
  Project,
  VoiceoverBoard,
  VoiceoverScene,
} from "../project/types";

export function footageItem(id = "f1", path = "/p/footage/a.mp4"): FootageItem {
  return {
    id,
    name: "a.mp4",
    duration: "0:20",
    note: "",
    beatTag: { text: "", tone: "plain" },
    transcriptStatus: "done",
    sourceState: "ok",
    media: { path, hash: `h-${id}`, width: 1080, height: 1920, durationSec: 20, hasAudio: true },
  };
}

export function plan(
  sceneId: string,
  outStart: number,
  ranges: [string, number, number][],
  beat = "POINT",
): ScenePlan {
  const list = ranges.map(([source, start, end]) => ({ source, start, end }));
  const length = list.reduce((s, r) => s + r.end - r.start, 0);
  return {
    sceneId,
    beat,
    ranges: list,
    outStart,
    outEnd: outStart + length,
    highlights: [],
    brollSlots: [],
  };
}

export function footageClip(plans: ScenePlan[]): Clip {
  return {
    id: "clip-1",
    storyOptionId: "s",
    title: "คลิปทดสอบ",
    ratios: ["9:16"],
    scenes: plans.map((p) => ({
      id: p.sceneId,
      kind: p.beat,
      tone: "plain",
      start: "0:00",
      end: "0:00",
      text: "",
      status: "review",
      tags: [],
      framing: "face",
      options: { subtitles: true, broll: true, matte: false, zoom: true },
      chat: [],
    })),
    board: {
      scenes: plans.map((p) => ({ id: p.sceneId, beat: p.beat, keepPhraseIds: [] })),
      plans,
      totalSec: plans.reduce((s, p) => s + p.outEnd - p.outStart, 0),
      warnings: [],
    },
  };
}

export function footageProject(clip: Clip, footage = [footageItem()]): Project {
  // The edit-list builders read only these fields of a project.
  const project: Partial<Project> = {
    id: "p1",
    channelId: "c1",
    footage,
    clips: [clip],
    override: {},
  };
  return project as Project;
}

export function channel(): Channel {
  return defaultChannel("c1", "ช่องทดสอบ", "ท", ["#111111", "#222222"]);
}

export function voiceoverBoard(scenes: VoiceoverScene[]): VoiceoverBoard {
  return { scenes, gapSec: 0.25, tailSec: 0.6, warnings: [], createdAt: 0 };
}
