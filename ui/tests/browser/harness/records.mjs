// The stored records a browser test puts in a project before the page reads it: the transcript
// the back end keeps of a clip's speech and the board's plans of its scenes, in the shapes the
// page and the back end read (`lib/project/types.ts`).

/** The words the clips of the tests say. */
export const SAID = ["วันนี้", "มา", "ชิม", "กาแฟ", "ร้าน", "ใหม่", "กัน", "ครับ"];

/**
 * The transcript of a six-second clip saying `SAID`: word i from `starts[i]`, `wordSec` long (by
 * default a word every 0.6 s from 0.3 s, half a second each).
 */
export function saidTranscript({ starts = SAID.map((_, i) => 0.3 + i * 0.6), wordSec = 0.5 } = {}) {
  const words = SAID.map((text, i) => ({
    text,
    start: starts[i],
    end: starts[i] + wordSec,
    type: "word",
    speaker: null,
  }));
  return { words, language: "th", duration: 6, text: SAID.join(""), model: "scribe_v2", chunks: 1 };
}

/**
 * The plan of one scene of beat `beat` at `outStart` on the output: the stretches `[start, end]`
 * of footage item "f1" played one after the other, no highlights, no b-roll.
 */
export function scenePlan(sceneId, beat, outStart, ranges) {
  const list = ranges.map(([start, end]) => ({ source: "f1", start, end }));
  const length = list.reduce((sum, r) => sum + r.end - r.start, 0);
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

/**
 * Footage item "f1" as an import and a finished transcription leave it: `video`, a six-second
 * 360×640 clip at 30 frames a second with sound, stored under `hash`.
 */
export function transcribedFootage(video, hash) {
  return {
    id: "f1",
    name: "talk.mp4",
    duration: "0:06",
    note: "",
    beatTag: { text: "", tone: "plain" },
    media: {
      path: video,
      hash,
      width: 360,
      height: 640,
      durationSec: 6,
      fps: 30,
      hasAudio: true,
    },
    transcriptStatus: "done",
    transcriptModel: "scribe_v2",
    sourceState: "ok",
  };
}
