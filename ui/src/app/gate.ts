// Whether a wizard step may open for a project, and when not, why and which step fixes it.
// Steps build on each other: a story needs footage, a storyboard needs a chosen story, an
// export needs a finished render. Pure: the project route and the gate screen both ask it.
import type { Clip, Project, WizardStep } from "../lib/project/types";
import { projectSteps, recordedStep, stepNumber } from "./steps";
import { stepName } from "./vocabulary";

export type GateDecision = { open: true } | { open: false; reason: string; fix: WizardStep };

const MUSIC_HINT = 'กด "ตัดตามจังหวะเพลง" ในขั้นฟุตเทจก่อน';

export const GATE_TEXTS = {
  addFootage: "เพิ่มฟุตเทจก่อน",
  musicHint: MUSIC_HINT,
  musicNoStory: `แบบตัดตามจังหวะเพลงไม่ต้องเลือกเรื่อง · ${MUSIC_HINT}`,
  pickHighlights: "ให้ AI หาช่วงเด็ดและเลือกช่วงก่อน",
  pickStory: "ให้ AI เสนอเรื่องและเลือกเรื่องก่อน",
  buildStoryboard: "สร้าง Storyboard ก่อน",
  renderFirst: "ตัดต่อก่อน",
  title: "ยังทำขั้นนี้ไม่ได้",
  highlightsStep: "หาช่วงเด็ด",
} as const;

const OPEN: GateDecision = { open: true };
const closed = (reason: string, fix: WizardStep): GateDecision => ({ open: false, reason, fix });

type GateProject = Pick<
  Project,
  "startMode" | "storyMode" | "brief" | "override" | "footage" | "clips"
>;

function speaker(project: GateProject): string | undefined {
  return project.override?.speaker ?? project.brief?.speaker;
}

/** The creator films the talking: nothing can be cut before their footage is in. */
function speakerNeedsFootage(project: GateProject): boolean {
  const who = speaker(project);
  return who !== "ai-voice" && who !== "mixed" && project.startMode !== "pasted-script";
}

/**
 * Projects whose clips are cut from the creator's footage: a story has to be chosen from it
 * before there is anything to storyboard.
 */
function needsFootage(project: GateProject): boolean {
  return (
    project.startMode === "footage" ||
    project.startMode === "footage-vo" ||
    project.startMode === "longform" ||
    speakerNeedsFootage(project)
  );
}

function hasStoryboard(clip: Clip): boolean {
  return clip.board != null || clip.voiceover != null || (clip.scenes?.length ?? 0) > 0;
}

/** A clip has a render when any of its sizes has a render record. */
export function clipHasRender(clip: Pick<Clip, "renders">): boolean {
  return Object.values(clip.renders ?? {}).some(
    (record) => record != null && typeof record === "object" && Object.keys(record).length > 0,
  );
}

export function stepGate(project: GateProject, step: WizardStep): GateDecision {
  if (step === "script" || step === "footage") return OPEN;
  const footage = project.footage ?? [];
  const clips = project.clips ?? [];
  if (footage.length === 0 && speakerNeedsFootage(project)) {
    return closed(GATE_TEXTS.addFootage, "footage");
  }
  if (project.storyMode === "music") {
    if (step === "story") return closed(GATE_TEXTS.musicNoStory, "footage");
    if (clips.length === 0) return closed(GATE_TEXTS.musicHint, "footage");
  }
  if (step === "story") return OPEN;
  if (clips.length === 0 && needsFootage(project)) {
    const reason =
      project.startMode === "longform" ? GATE_TEXTS.pickHighlights : GATE_TEXTS.pickStory;
    return closed(reason, "story");
  }
  if (step === "storyboard") return OPEN;
  if (!clips.some(hasStoryboard)) return closed(GATE_TEXTS.buildStoryboard, "storyboard");
  if (step !== "export") return OPEN;
  return clips.some(clipHasRender) ? OPEN : closed(GATE_TEXTS.renderFirst, "render");
}

/**
 * Whether the step list ticks `step` as done while `current` is open: a step before the
 * furthest one reached, except the open one. A project that needs no footage (the voice-over
 * road) goes from its script straight to the storyboard, passing the footage and story steps
 * by: those count as done only for what the project really holds there, footage of its own or
 * a chosen story, so the list never ticks a step whose page says nothing was done.
 */
export function stepDone(
  project: GateProject & Pick<Project, "step" | "storyOptions">,
  step: WizardStep,
  current: WizardStep | null,
): boolean {
  if (step === current || stepNumber(step) >= recordedStep(project.step)) return false;
  if (needsFootage(project)) return true;
  if (step === "footage") return (project.footage ?? []).length > 0;
  if (step === "story") return (project.storyOptions ?? []).some((option) => option.selected);
  return true;
}

/**
 * The label of the gate screen's way out: "← ไปขั้นที่ n: <name>" when the fixing step is one
 * of the project's steps, else "← ไปขั้น <name>".
 */
export function gateFixLabel(
  project: Pick<Project, "startMode" | "storyMode">,
  fix: WizardStep,
): string {
  const name =
    fix === "story" && project.startMode === "longform" ? GATE_TEXTS.highlightsStep : stepName(fix);
  const at = projectSteps(project).indexOf(fix);
  return at < 0 ? `← ไปขั้น ${name}` : `← ไปขั้นที่ ${at + 1}: ${name}`;
}

/**
 * The step to record as reached when `step` opens: the export of a clip that still needs a
 * render counts as the render step, so the project is not marked finished too early. `clipId`
 * is the route's `clip`; without it the project needs a render when no clip has one.
 */
export function reachedStep(
  project: Pick<Project, "clips">,
  step: WizardStep,
  clipId?: string | null,
): WizardStep {
  if (step !== "export") return step;
  const clips = project.clips ?? [];
  const named = clipId ? clips.find((clip) => clip.id === clipId) : undefined;
  const needsRender = named ? !clipHasRender(named) : !clips.some(clipHasRender);
  return needsRender ? "render" : step;
}

/**
 * The project's new `step` when the route opens `step`, or null when it stays: only raised,
 * and only for a step the gate lets open.
 */
export function raisedStep(
  project: GateProject & Pick<Project, "step">,
  step: WizardStep,
  clipId?: string | null,
): number | null {
  if (!stepGate(project, step).open) return null;
  const reached = stepNumber(reachedStep(project, step, clipId));
  // A damaged `step` counts as nothing reached, so opening a step repairs it.
  return reached > recordedStep(project.step) ? reached : null;
}

/** The project with its `step` raised as opening `step` raises it (`raisedStep`), or as it was. */
export function withRaisedStep<P extends GateProject & Pick<Project, "step">>(
  project: P,
  step: WizardStep,
  clipId?: string | null,
): P {
  const next = raisedStep(project, step, clipId);
  return next === null ? project : { ...project, step: next };
}
