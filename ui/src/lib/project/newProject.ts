// A new project as a channel starts it: the channel's default structure fitted to its default
// length, an empty script, and the first step of the chosen way of working.
import { fitBeatsToTarget } from "../length/fit";
import { briefTargetSec, presetFromSeconds } from "../length/presets";
import { scriptForBeats } from "./beats";
import { DEFAULT_TEMPLATE_ID, NEW_PROJECT_TITLE, fallbackBeats } from "./defaults";
import { makeId } from "./ids";
import type { Brief, Channel, Project, ProjectOverride, StartMode } from "./types";

const STATUS_BY_MODE: Partial<Record<StartMode, string>> = {
  script: "ร่างสคริปต์",
  voiceover: "ร่างสคริปต์",
  "pasted-script": "รอวางบท",
  longform: "รอคลิปยาว",
};
const WAITING_FOR_FOOTAGE = "รอฟุตเทจ";

function firstStep(mode: StartMode): number {
  if (mode === "script" || mode === "voiceover") return 1;
  return mode === "pasted-script" ? 4 : 2;
}

export function newProject(
  channel: Channel,
  id: string,
  startMode: StartMode,
  title?: string,
): Project {
  const templates = channel.structureTemplates ?? [];
  const template = templates.find((t) => t.id === channel.defaultTemplateId) ?? templates[0];
  const sourceBeats = template ? template.beats : fallbackBeats();
  const beats0 = sourceBeats.map((beat) => ({ ...beat, id: makeId("b") }));

  const voiced = startMode === "voiceover" || startMode === "pasted-script";
  const lengthSec = channel.style?.defaultLengthSec ?? 60;
  const preset = presetFromSeconds(lengthSec);
  const brief: Brief = {
    topic: "",
    note: "",
    lengthPreset: preset.lengthPreset,
    customLengthSec: lengthSec,
    ratio: channel.style?.defaultRatio ?? "9:16",
    speaker: voiced ? "ai-voice" : "self",
  };
  const override: ProjectOverride = voiced ? { speaker: "ai-voice" } : {};

  const target = briefTargetSec(brief);
  const beats = target === null ? beats0 : fitBeatsToTarget(beats0, target);

  const project: Project = {
    id,
    channelId: channel.id,
    title: NEW_PROJECT_TITLE,
    draft: true,
    step: firstStep(startMode),
    updated: "เมื่อสักครู่",
    status: { text: STATUS_BY_MODE[startMode] ?? WAITING_FOR_FOOTAGE, tone: "plain" },
    startMode,
    thumb: "draft",
    brief,
    override,
    templateId: channel.defaultTemplateId || template?.id || DEFAULT_TEMPLATE_ID,
    beats,
    script: scriptForBeats(beats),
    footage: [],
    storyOptions: [],
    clips: [],
  };
  if (startMode === "footage-vo") project.storyMode = "footage-vo";
  const named = title?.trim();
  if (named) {
    project.title = named;
    delete project.draft;
  }
  return project;
}
