// The script step's edits by hand: the brief the writing follows (its text, length, size,
// speaker and hook style), the structure of beats and its template, each section's text, the
// project's own tone words, the montage settings, and a pasted script taken as the project's.
import { thScript } from "../i18n/thScript";
import { effectiveSettings } from "../lib/ai/effective";
import { fitBeatsToTarget } from "../lib/length/fit";
import { scriptForBeats } from "../lib/project/beats";
import { MAX_TITLE_CHARS } from "../lib/project/defaults";
import type {
  Beat,
  Channel,
  LengthPreset,
  Project,
  Ratio,
  ScriptLine,
  Speaker,
} from "../lib/project/types";
import { DEFAULT_MONTAGE } from "../lib/story/montage";
import { cutToLimit } from "../lib/thai/graphemes";

export type ScriptSource = "ai" | "paste";

export const setScriptSource = (project: Project, source: ScriptSource): Project => ({
  ...project,
  scriptSource: source,
});

/**
 * The brief typed in one field (its note folded into the topic). The title follows the brief's
 * first line while it still is the new project's or that line, as far as a title may run.
 */
export function setScriptBrief(project: Project, text: string): Project {
  const firstLine = (project.brief.topic.split("\n")[0] ?? "").trim();
  const follows =
    project.title === thScript.newProject ||
    project.title === cutToLimit(firstLine, MAX_TITLE_CHARS).trim();
  const override = { ...project.override };
  if (override.note !== undefined && override.note === project.brief.note) delete override.note;
  const nextFirst = cutToLimit(
    text
      .split("\n")
      .find((line) => line.trim() !== "")
      ?.trim() ?? "",
    MAX_TITLE_CHARS,
  ).trim();
  return {
    ...project,
    brief: { ...project.brief, topic: text, note: "" },
    override,
    ...(follows && nextFirst ? { title: nextFirst } : {}),
  };
}

/** A length preset, and the length the writing follows ("auto", the custom seconds, or it). */
export const setLengthPreset = (project: Project, preset: LengthPreset): Project => ({
  ...project,
  brief: { ...project.brief, lengthPreset: preset },
  override: {
    ...project.override,
    lengthSec:
      preset === "auto" ? "auto" : preset === "custom" ? project.brief.customLengthSec : preset,
  },
});

/** The custom length in seconds (0 while the field is empty: the writing follows none). */
export const setCustomSeconds = (project: Project, seconds: number): Project => ({
  ...project,
  brief: { ...project.brief, customLengthSec: seconds },
  override: { ...project.override, lengthSec: seconds > 0 ? seconds : "auto" },
});

export const setScriptRatio = (project: Project, ratio: Ratio): Project => ({
  ...project,
  brief: { ...project.brief, ratio },
  override: { ...project.override, ratios: [ratio] },
});

export const setScriptSpeaker = (project: Project, speaker: Speaker): Project => ({
  ...project,
  brief: { ...project.brief, speaker },
  override: { ...project.override, speaker },
});

/** The hook style; only a style other than the channel's is kept as the project's own. */
export function setHookStyle(project: Project, style: string, channelStyle: string): Project {
  const override = { ...project.override };
  if (style === channelStyle) delete override.hookType;
  else override.hookType = style;
  return { ...project, override };
}

/** The beats fitted to a length, the script's sections following them. */
export function fitScriptToTarget(project: Project, seconds: number): Project {
  const beats = fitBeatsToTarget(project.beats, seconds);
  return { ...project, beats, script: scriptForBeats(beats, project.script) };
}

/** A structure of the creator's (or a template's, by its id): no longer the AI's to make. */
export const setStructure = (
  project: Project,
  beats: Beat[],
  templateId: string = "custom",
): Project => ({
  ...project,
  beats,
  templateId,
  aiBeats: false,
  script: scriptForBeats(beats, project.script),
});

/** The AI makes the structure as it writes. */
export const letAiMakeStructure = (project: Project): Project => ({
  ...project,
  templateId: "ai",
  aiBeats: false,
});

export const setTemplateId = (project: Project, templateId: string): Project => ({
  ...project,
  templateId,
});

export const setSectionText = (project: Project, beatId: string, text: string): Project => ({
  ...project,
  script: project.script.map((line) => (line.beatId === beatId ? { ...line, text } : line)),
});

/** One tone word on or off, over the tone the project has now (the channel's, or its own). */
export function toggleToneWord(project: Project, channel: Channel, word: string): Project {
  const current = effectiveSettings(channel, project).tone.value;
  const next = current.includes(word)
    ? current.filter((entry) => entry !== word)
    : [...current, word];
  return { ...project, override: { ...project.override, tone: next } };
}

/** The project's own tone words dropped: the channel's hold again. */
export function clearToneWords(project: Project): Project {
  const override = { ...project.override };
  delete override.tone;
  return { ...project, override };
}

export type ScriptMontage = NonNullable<Project["scriptMontage"]>;

export const setScriptMontage = (project: Project, change: Partial<ScriptMontage>): Project => ({
  ...project,
  scriptMontage: { ...(project.scriptMontage ?? DEFAULT_MONTAGE), ...change },
});

/** A pasted script as it was split: its beats and sections, kept with the text itself. */
export interface PastedScript {
  beats: Beat[];
  script: ScriptLine[];
  pastedScript: string;
}

export const takePastedScript = (project: Project, made: PastedScript): Project => ({
  ...project,
  beats: made.beats,
  script: made.script,
  pastedScript: made.pastedScript,
  templateId: "custom",
});

/** The pasted script read over the creator's own footage: a footage voice-over project. */
export const takePastedScriptOverFootage = (project: Project, made: PastedScript): Project => ({
  ...takePastedScript(project, made),
  startMode: "footage-vo",
  storyMode: "footage-vo",
  scriptMontage: project.scriptMontage ?? DEFAULT_MONTAGE,
});

/** The project's own pace of the AI voice. */
export const setVoiceSpeed = (project: Project, speed: string): Project => ({
  ...project,
  override: { ...project.override, voiceSpeed: speed },
});
