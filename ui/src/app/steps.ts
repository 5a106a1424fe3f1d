// The wizard's steps as a project sees them: which steps its kind of project goes through, how
// each is labelled, where a new project starts and how far a project has come.
import { WIZARD_STEPS, type Project, type StartMode, type WizardStep } from "../lib/project/types";

export { WIZARD_STEPS, type WizardStep };

const STEP_COUNT = WIZARD_STEPS.length;

export const STEP_TEXTS = {
  optional: "ไม่บังคับ",
  position: (n: number, of: number) => `ขั้นที่ ${n} จาก ${of}`,
} as const;

export function isWizardStep(value: string | undefined): value is WizardStep {
  return (WIZARD_STEPS as readonly string[]).includes(value ?? "");
}

/** 1-based number of a step in the full list (`script` is 1, `export` is 7). */
export function stepNumber(step: WizardStep): number {
  return WIZARD_STEPS.indexOf(step) + 1;
}

/** The project's `step` when it is a step number (1..7), else 0: the value cannot be trusted. */
export function recordedStep(step: unknown): number {
  if (typeof step !== "number" || !Number.isFinite(step)) return 0;
  const whole = Math.trunc(step);
  return whole >= 1 && whole <= STEP_COUNT ? whole : 0;
}

/**
 * The project's `step` as a step number 1..7. A value outside that range is not a step the
 * project reached (a damaged or foreign document), so the project starts over at the first.
 */
export function clampStep(step: unknown): number {
  return recordedStep(step) || 1;
}

/** The furthest step the project has reached, as a route segment. */
export function furthestStep(project: Pick<Project, "step">): WizardStep {
  return WIZARD_STEPS[clampStep(project.step) - 1];
}

/** Pictures cut to the beat of a song: there is no script and no story to choose. */
export function isMusicCut(project: Pick<Project, "storyMode">): boolean {
  return project.storyMode === "music";
}

const FOOTAGE_FIRST: readonly StartMode[] = ["footage", "footage-vo", "longform"];

/** The steps this project goes through, in order. */
export function projectSteps(project: Pick<Project, "startMode" | "storyMode">): WizardStep[] {
  if (isMusicCut(project)) return WIZARD_STEPS.filter((s) => s !== "script" && s !== "story");
  if (FOOTAGE_FIRST.includes(project.startMode)) return WIZARD_STEPS.filter((s) => s !== "script");
  return [...WIZARD_STEPS];
}

/** "ขั้นที่ n จาก m" within the project's own steps, "ไม่บังคับ" for a step outside them. */
export function stepLabel(
  project: Pick<Project, "startMode" | "storyMode">,
  step: WizardStep,
): string {
  const steps = projectSteps(project);
  const at = steps.indexOf(step);
  return at < 0 ? STEP_TEXTS.optional : STEP_TEXTS.position(at + 1, steps.length);
}

/** The step a new project opens at. */
export function startStep(mode: StartMode): WizardStep {
  if (mode === "script" || mode === "voiceover") return "script";
  if (mode === "pasted-script") return "storyboard";
  return "footage";
}
