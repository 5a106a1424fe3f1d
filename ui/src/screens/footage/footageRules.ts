// The footage step's rules that need no screen: which voice mode is current and recommended,
// whether the mode cards show, the transcription pill and the heading's counts.
import { thFootage } from "../../i18n/thFootage";
import type { FootageItem, Project, StoryMode } from "../../lib/project/types";
import { isJsonRecord } from "../../lib/json/record";

export const FOOTAGE_TEXTS = thFootage;

/** Picture clips and speech clips by their detected (or chosen) kind. */
function kindCounts(footage: readonly FootageItem[]) {
  let pictures = 0;
  let speech = 0;
  let speechSec = 0;
  for (const item of footage) {
    const kind = item.visual?.kind;
    if (kind === "visual") pictures += 1;
    else if (kind === "speech") {
      speech += 1;
      speechSec += item.visual?.speechSec ?? 0;
    }
  }
  return { pictures, speech, speechSec };
}

/**
 * Voice-over suits footage of at least three picture clips with little speech: under 20 s of
 * it, or three picture clips (at least) for every speech clip.
 */
export function voiceOverRecommended(footage: readonly FootageItem[]): boolean {
  const { pictures, speech, speechSec } = kindCounts(footage);
  if (pictures < 3) return false;
  return speechSec < 20 || pictures >= 3 * Math.max(1, speech);
}

const conceptKind = (concept: unknown): string | undefined =>
  isJsonRecord(concept) ? (concept.kind as string | undefined) : undefined;

/** The voice mode the project uses now. */
export function currentVoiceMode(project: Project): StoryMode {
  if (project.storyMode) return project.storyMode;
  const concepts = project.storyOptions.map((option) => option.concept).filter(Boolean);
  if (concepts.some((concept) => conceptKind(concept) === "footage-vo")) return "footage-vo";
  if (concepts.length > 0) return "speech";
  return voiceOverRecommended(project.footage) ? "footage-vo" : "speech";
}

/** Whether the voice-mode cards show. */
export function showVoiceCards(project: Project, mode: StoryMode): boolean {
  if (project.startMode === "longform") return false;
  return (
    project.startMode === "footage" ||
    project.startMode === "footage-vo" ||
    project.footage.some((item) => item.visual?.kind === "visual") ||
    mode === "music"
  );
}

/** The transcription pill over imported media. */
export function transcriptionPill(
  footage: readonly FootageItem[],
  paused: boolean,
): { text: string; busy: boolean } {
  const media = footage.filter((item) => item.media?.hash);
  if (media.length === 0) return { text: FOOTAGE_TEXTS.pill.none, busy: false };
  const finished = media.filter(
    (item) => item.transcriptStatus === "done" || item.transcriptStatus === "no-audio",
  ).length;
  const busy = media.some(
    (item) => item.transcriptStatus === "queued" || item.transcriptStatus === "running",
  );
  if (busy) {
    const text = paused
      ? FOOTAGE_TEXTS.pill.paused(finished, media.length)
      : FOOTAGE_TEXTS.pill.running(finished, media.length);
    return { text, busy };
  }
  // A failed clip is said beside the finished ones, never hidden under "all done".
  const failed = media.filter((item) => item.transcriptStatus === "error").length;
  if (failed > 0) return { text: FOOTAGE_TEXTS.pill.doneFailed(finished, failed), busy: false };
  return { text: FOOTAGE_TEXTS.pill.done(finished), busy: false };
}

export const clockOf = (sec: number): string => {
  const whole = Math.max(0, Math.round(sec));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
};

const secondsOfClock = (text: string | undefined): number => {
  const match = /^(\d+):(\d{2})$/.exec((text ?? "").trim());
  return match ? Number(match[1]) * 60 + Number(match[2]) : 0;
};

/** The grid's heading and kinds line. */
export function gridHeading(footage: readonly FootageItem[]): { heading: string; kinds: string } {
  const total = footage.reduce(
    (sum, item) =>
      sum + (item.media?.hash ? (item.media.durationSec ?? 0) : secondsOfClock(item.duration)),
    0,
  );
  const { pictures, speech } = kindCounts(footage);
  const unchecked = footage.filter((item) => !item.visual?.kind).length;
  const kinds =
    FOOTAGE_TEXTS.grid.kinds(footage.length, speech, pictures) +
    (unchecked > 0 ? FOOTAGE_TEXTS.grid.unchecked(unchecked) : "");
  return { heading: FOOTAGE_TEXTS.grid.heading(footage.length, clockOf(total)), kinds };
}

/** Picture clips whose description came neither from the AI nor from the creator. */
export function undescribedPictures(footage: readonly FootageItem[]): number {
  return footage.filter(
    (item) =>
      item.media?.hash &&
      item.visual?.kind === "visual" &&
      item.visual.source !== "ai" &&
      item.visual.source !== "user",
  ).length;
}

/**
 * What the automatic look would add: transcribed or silent clips without a picture record, and
 * picture clips without their steady stretch or a description. Null while anything is queued or
 * being transcribed, or when nothing is missing.
 */
export function lookNeeded(footage: readonly FootageItem[]): string | null {
  const media = footage.filter((item) => item.media?.hash);
  if (
    media.some((item) => item.transcriptStatus === "queued" || item.transcriptStatus === "running")
  ) {
    return null;
  }
  const unrecorded = media.filter(
    (item) =>
      !item.visual && (item.transcriptStatus === "done" || item.transcriptStatus === "no-audio"),
  ).length;
  const unfinished = media.filter(
    (item) => item.visual?.kind === "visual" && (!item.visual.best || !item.visual.description),
  ).length;
  return unrecorded + unfinished > 0 ? `${unrecorded}:${unfinished}` : null;
}

/** Sections of the script the footage covers: the beats, at most one per transcribed clip. */
export function scriptCovered(project: Project): number {
  const transcribed = project.footage.filter((item) => item.transcriptStatus === "done").length;
  return Math.min(project.beats.length, transcribed);
}

/** The next step needs a transcribed clip or a picture clip once media are in. */
export function readyForStories(project: Project): boolean {
  return project.footage.some(
    (item) =>
      item.media?.hash &&
      (item.transcriptStatus === "done" ||
        item.transcriptStatus === "no-audio" ||
        item.visual?.kind === "visual"),
  );
}
