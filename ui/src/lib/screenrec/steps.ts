// The steps of a screen recording as the page edits them: their labels, the checks a step must
// pass before it reaches the browser, the tidying that sends only what each action uses, and the
// length estimate that follows the narration (the recorder paces the video the same way).
import type { ScreenAction, ScreenStep, ScreenTarget } from "../../bridge/screenrec";
import { thScreenrec } from "../../i18n/thScreenrec";

const T = thScreenrec;

/** The roles offered by the target editor, in their menu order. */
export const TARGET_ROLES = [
  "button",
  "link",
  "textbox",
  "combobox",
  "checkbox",
  "radio",
  "tab",
  "menuitem",
  "option",
  "heading",
  "searchbox",
  "switch",
] as const;

export const KEYS = [
  "Enter",
  "Tab",
  "Escape",
  "ArrowDown",
  "ArrowUp",
  "ArrowLeft",
  "ArrowRight",
  "Space",
  "Backspace",
] as const;

export const SAY_MAX = 600;
export const VALUE_MAX = 500;
export const WAIT_MAX_MS = 15000;
export const DEFAULT_DY = 600;
export const DEFAULT_WAIT_MS = 1000;
export const DEFAULT_PAD_MS = 400;

const EMPTY_SPEECH_MS = 800;
const MIN_SPEECH_MS = 1200;
const LETTERS_PER_SECOND = 14;
const PAUSE_MS = 120;
const BETWEEN_STEPS_MS = 300;
const RECORDING_TAIL_MS = 1500;

/** Eight base-36 characters. */
export function newStepId(): string {
  let id = "";
  while (id.length < 8) id += Math.floor(Math.random() * 36).toString(36);
  return id;
}

/** A new step: an empty line and a click on a button not named yet. */
export function blankStep(): ScreenStep {
  return { id: newStepId(), say: "", action: { type: "click", target: { role: "button" } } };
}

const nonBlank = (text: string | undefined): text is string =>
  typeof text === "string" && text.trim() !== "";

/** "ปุ่ม "บันทึก"", "ข้อความ "ยืนยัน"", with the match number when several share it. */
export function targetLabel(target: ScreenTarget | undefined): string {
  if (!target) return "";
  let label = "";
  if (nonBlank(target.name)) {
    const role = target.role ? (T.roles[target.role] ?? target.role) : "";
    label = `${role ? `${role} ` : ""}"${target.name.trim()}"`;
  } else if (nonBlank(target.text)) label = T.label.textTarget(target.text.trim());
  else if (target.role) label = T.roles[target.role] ?? target.role;
  if (label && typeof target.nth === "number" && target.nth > 0)
    label += T.label.nth(target.nth + 1);
  return label;
}

/** The action in a few Thai words: what it does and to what. */
export function actionLabel(action: ScreenAction): string {
  const name = T.actions[action.type];
  const target = targetLabel(action.target);
  switch (action.type) {
    case "click":
      return target ? `${name} ${target}` : name;
    case "fill":
      return `${name} ${target}${nonBlank(action.value) ? ` "${action.value.trim()}"` : ""}`.trim();
    case "press":
      return `${name} ${action.key ?? ""}`.trim();
    case "scroll":
      return target ? `${name} ${T.label.scrollTo(target)}` : `${name} ${action.dy ?? DEFAULT_DY}`;
    case "navigate":
      return `${name} ${action.url?.trim() ?? ""}`.trim();
    case "wait":
      return target
        ? `${name} ${T.label.waitFor(target)}`
        : `${name} ${T.steps.seconds((action.ms ?? DEFAULT_WAIT_MS) / 1000)}`;
    default:
      return name;
  }
}

function targetProblem(target: ScreenTarget | undefined): string | null {
  if (!target) return T.problems.noTarget;
  if (!nonBlank(target.name) && !nonBlank(target.text)) return T.problems.noName;
  return null;
}

/** The first check the step fails, or null. */
export function stepProblem(step: ScreenStep): string | null {
  if ([...(step.say ?? "")].length > SAY_MAX) return T.problems.sayTooLong;
  const action = step.action;
  switch (action.type) {
    case "click":
      return targetProblem(action.target);
    case "fill":
      return (
        targetProblem(action.target) ??
        ([...(action.value ?? "")].length > VALUE_MAX ? T.problems.valueTooLong : null)
      );
    case "scroll":
      return action.target ? targetProblem(action.target) : null;
    case "press":
      return (KEYS as readonly string[]).includes(action.key ?? "") ? null : T.problems.badKey;
    case "navigate": {
      const url = action.url?.trim() ?? "";
      if (url === "") return T.problems.noUrl;
      const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(url)?.[1]?.toLowerCase();
      return scheme && scheme !== "http" && scheme !== "https" ? T.problems.badScheme : null;
    }
    case "wait":
      return (action.ms ?? 0) > WAIT_MAX_MS ? T.problems.waitTooLong : null;
    default:
      return null;
  }
}

/**
 * Only the non-empty, trimmed members; a role without a name says nothing and is dropped. A
 * target left empty stays a target, so that its check asks for the name rather than for a target.
 */
export function tidyTarget(target: ScreenTarget): ScreenTarget {
  const out: ScreenTarget = {};
  const name = target.name?.trim();
  const text = target.text?.trim();
  const role = target.role?.trim();
  if (name) out.name = name;
  if (text) out.text = text;
  if (role && name) out.role = role;
  if (typeof target.nth === "number" && Number.isInteger(target.nth) && target.nth >= 0) {
    out.nth = target.nth;
  }
  return out;
}

/** The action with only the members its type uses (the recorder refuses any other). */
function tidyAction(action: ScreenAction): ScreenAction {
  const target = action.target ? tidyTarget(action.target) : undefined;
  switch (action.type) {
    case "click":
      return target ? { type: "click", target } : { type: "click" };
    case "fill":
      return target
        ? { type: "fill", target, value: action.value ?? "" }
        : { type: "fill", value: action.value ?? "" };
    case "press":
      return { type: "press", key: action.key ?? "" };
    case "scroll":
      return target ? { type: "scroll", target } : { type: "scroll", dy: action.dy ?? DEFAULT_DY };
    case "navigate":
      return { type: "navigate", url: action.url?.trim() ?? "" };
    case "wait":
      return target ? { type: "wait", target } : { type: "wait", ms: action.ms ?? DEFAULT_WAIT_MS };
    default:
      return { type: "none" };
  }
}

/** The step as it is sent: trimmed line, tidied action and highlight, timing kept. */
export function tidyStep(step: ScreenStep): ScreenStep {
  const out: ScreenStep = { say: (step.say ?? "").trim(), action: tidyAction(step.action) };
  if (step.id) out.id = step.id;
  if (typeof step.highlight === "boolean") out.highlight = step.highlight;
  else if (step.highlight) {
    const ring = tidyTarget(step.highlight);
    if (ring.name || ring.text) out.highlight = ring;
  }
  if (typeof step.durationMs === "number") out.durationMs = step.durationMs;
  if (typeof step.padMs === "number") out.padMs = step.padMs;
  return out;
}

/**
 * The tidied steps, or the first failure as "ขั้นที่ N: <problem>" (N from 1); no steps at all
 * is a failure of its own.
 */
export function readySteps(
  steps: readonly ScreenStep[],
): { ok: true; steps: ScreenStep[] } | { ok: false; message: string } {
  if (steps.length === 0) return { ok: false, message: T.record.noSteps };
  const tidied = steps.map(tidyStep);
  for (let index = 0; index < tidied.length; index += 1) {
    const problem = stepProblem(tidied[index]!);
    if (problem) return { ok: false, message: T.record.stepProblem(index + 1, problem) };
  }
  return { ok: true, steps: tidied };
}

// Thai vowel and tone marks are said with the letter they sit on.
const THAI_MARK = /[\u0E31\u0E34-\u0E3A\u0E47-\u0E4E]/u;
// The recorder's own sets: its spaces and the marks where the voice pauses. The page and the
// recorder must agree, or the steps' lengths would drift from the recording's.
const SPACE = /[\u0009-\u000D\u0020\u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000]/u;
const PAUSE_MARK = /[!,.:;?\u2026]/u;
const EDGE_SPACES = new RegExp(`^${SPACE.source}+|${SPACE.source}+$`, "gu");

/** How long the line takes to say, in milliseconds. */
export function speechMs(say: string): number {
  const text = say.replace(EDGE_SPACES, "");
  if (text === "") return EMPTY_SPEECH_MS;
  let pauses = 0;
  let letters = 0;
  for (const char of text) {
    if (SPACE.test(char) || PAUSE_MARK.test(char)) pauses += 1;
    else if (!THAI_MARK.test(char)) letters += 1;
  }
  return Math.max(
    MIN_SPEECH_MS,
    Math.round((letters / LETTERS_PER_SECOND) * 1000 + pauses * PAUSE_MS),
  );
}

/** A step lasts its narration (the voice length when known) plus its pause. */
export function stepMs(step: ScreenStep): number {
  return (step.durationMs ?? speechMs(step.say ?? "")) + (step.padMs ?? DEFAULT_PAD_MS);
}

/** The recording's length in seconds, one decimal. */
export function recordingSeconds(steps: readonly ScreenStep[]): number {
  const ms = steps.reduce((sum, step) => sum + stepMs(step) + BETWEEN_STEPS_MS, RECORDING_TAIL_MS);
  return Math.round(ms / 100) / 10;
}
