// The single-step coach marks: one short hint per wizard step, pinned to the control that step
// starts with. A target is a CSS selector or the beginning of a control's text; the step's own
// `data-coach` anchor inside `main` wins over both.
import type { WizardStep } from "../project/types";
import { thOnboarding } from "../../i18n/thOnboarding";

export type CoachTarget = { selector: string } | { text: string };

export interface CoachMark {
  step: WizardStep;
  text: string;
  targets: CoachTarget[];
  helpSlug: string;
}

const C = thOnboarding.coach;

export const COACH_MARKS: Readonly<Record<WizardStep, CoachMark>> = {
  script: mark("script", [{ selector: "textarea" }]),
  footage: mark("footage", [{ text: C.targets.dropHere }, { text: C.targets.pickFile }]),
  story: mark("story", [{ text: C.targets.proposeStory }, { text: C.targets.makeStoryboard }]),
  storyboard: mark("storyboard", [{ text: C.targets.next }, { text: C.targets.aiStoryboard }]),
  finish: mark("finish", [{ text: C.targets.toRender }]),
  render: mark("render", [{ text: C.targets.startRender }, { text: C.targets.toExport }]),
  export: mark("export", [{ text: C.targets.saveMp4 }]),
};

function mark(step: WizardStep, targets: CoachTarget[]): CoachMark {
  return { step, text: C.texts[step], targets, helpSlug: `step-${step}` };
}

export function coachMarkOf(step: string | null | undefined): CoachMark | undefined {
  return step && Object.hasOwn(COACH_MARKS, step) ? COACH_MARKS[step as WizardStep] : undefined;
}

const squeeze = (text: string | null | undefined) => (text ?? "").replace(/\s+/g, " ").trim();

function startsWith(element: Element, text: string): boolean {
  return (
    squeeze(element.textContent).startsWith(text) ||
    squeeze(element.getAttribute("aria-label")).startsWith(text)
  );
}

function byText(root: ParentNode, wanted: string): HTMLElement | null {
  const text = squeeze(wanted);
  const controls = root.querySelectorAll<HTMLElement>('button, a, [role="button"]');
  for (const element of controls) if (startsWith(element, text)) return element;
  for (const element of root.querySelectorAll<HTMLElement>("div, span, p, label")) {
    if (element.childElementCount === 0 && squeeze(element.textContent).startsWith(text)) {
      return element;
    }
  }
  return null;
}

function bySelector(root: ParentNode, selector: string): HTMLElement | null {
  try {
    return root.querySelector<HTMLElement>(selector);
  } catch {
    return null;
  }
}

/** The element a coach mark points at on the page now, or null. */
export function findCoachTarget(mark: CoachMark, doc: Document = document): HTMLElement | null {
  const main = doc.querySelector("main");
  const anchor = main?.querySelector<HTMLElement>(`[data-coach="${mark.step}"]`);
  if (anchor) return anchor;
  for (const target of mark.targets) {
    const found =
      "selector" in target ? bySelector(doc, target.selector) : byText(doc, target.text);
    if (found) return found;
  }
  return null;
}

/** The first of the tour's targets that exists; a selector that does not parse counts as absent. */
export function findFirst(selectors: readonly string[], doc: Document = document) {
  for (const selector of selectors) {
    const found = bySelector(doc, selector);
    if (found) return found;
  }
  return null;
}
