// The one-click run's records: its steps in order, their labels and pages, and the summary it
// leaves on the project.
import type { Project, WizardStep } from "../../lib/project/types";
import { isJsonRecord } from "../../lib/json/record";

export const STEP_IDS = [
  "transcribe",
  "stories",
  "storyboard",
  "media",
  "decorate",
  "render",
] as const;
export type StepId = (typeof STEP_IDS)[number];
export type StepState = "waiting" | "running" | "done" | "failed" | "skipped";
export type RunStatus = "running" | "failed" | "cancelled" | "done";
export type MagicMode = "speech" | "footage-vo";

export interface RunStep {
  id: StepId;
  state: StepState;
  note?: string;
  startedAt?: number;
  finishedAt?: number;
}

export interface MagicRecord {
  at: number;
  notes: Partial<Record<StepId, string>>;
  story?: { optionId: string; title: string; others: number; reused: boolean };
  mode?: MagicMode;
  clipId?: string;
  clipIds?: string[];
  dismissed?: boolean;
}

export interface RunError {
  code: string;
  message: string;
  hint?: string;
  link?: { to: string; label: string };
  step: StepId;
}

export interface Run {
  id: string;
  projectId: string;
  status: RunStatus;
  steps: RunStep[];
  startedAt: number;
  finishedAt?: number;
  allStories: boolean;
  storyPicked: boolean;
  record: MagicRecord;
  error?: RunError;
}

export const STATUS_LABELS: Record<RunStatus, string> = {
  running: "กำลังทำคลิป",
  failed: "หยุดที่ขั้นนี้",
  cancelled: "หยุดแล้ว",
  done: "เสร็จแล้ว",
};

export function stepLabel(id: StepId, mode: MagicMode | undefined, reused: boolean): string {
  switch (id) {
    case "transcribe":
      return "ถอดเสียง";
    case "stories":
      return reused ? "ใช้เรื่องที่เลือกไว้" : "เลือกเรื่อง";
    case "storyboard":
      return "Storyboard";
    case "media":
      return mode === "footage-vo"
        ? "เสียงพากย์ AI + ภาพ"
        : mode === "speech"
          ? "B-roll"
          : "B-roll / เสียงพากย์";
    case "decorate":
      return "ตกแต่ง";
    case "render":
      return "ตัดต่อ";
  }
}

const STEP_PAGES: Record<StepId, WizardStep> = {
  transcribe: "footage",
  stories: "story",
  storyboard: "storyboard",
  media: "storyboard",
  decorate: "finish",
  render: "render",
};

/** The page where a step can be done by hand; the later steps name their clip. */
export function stepPage(
  projectId: string,
  id: StepId,
  clipId: string | undefined,
  path: (projectId: string, step: WizardStep, search?: string) => string,
): string {
  const withClip = id !== "transcribe" && id !== "stories" && clipId;
  return path(projectId, STEP_PAGES[id], withClip ? `?clip=${encodeURIComponent(clipId)}` : "");
}

/** The stored summary of the project's last run, when readable. */
export function magicRecordOf(project: Project): MagicRecord | null {
  const m = project.magic;
  if (!isJsonRecord(m) || typeof m.at !== "number" || !isJsonRecord(m.notes)) return null;
  const notes: MagicRecord["notes"] = {};
  for (const id of STEP_IDS) if (typeof m.notes[id] === "string") notes[id] = m.notes[id] as string;
  const record: MagicRecord = { at: m.at, notes };
  if (isJsonRecord(m.story) && typeof m.story.optionId === "string") {
    record.story = {
      optionId: m.story.optionId,
      title: typeof m.story.title === "string" ? m.story.title : "",
      others: typeof m.story.others === "number" ? m.story.others : 0,
      reused: m.story.reused === true,
    };
  }
  if (m.mode === "speech" || m.mode === "footage-vo") record.mode = m.mode;
  if (typeof m.clipId === "string") record.clipId = m.clipId;
  if (Array.isArray(m.clipIds)) {
    record.clipIds = m.clipIds.filter((c): c is string => typeof c === "string");
  }
  if (m.dismissed === true) record.dismissed = true;
  return record;
}

/** "m:ss". */
export function elapsedText(ms: number): string {
  const whole = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}
