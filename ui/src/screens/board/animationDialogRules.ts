// The scene animation dialog's rules without React: the request its choices make, the label and
// notes of a version, and the name a saved style gets.
import { thAnim } from "../../i18n/thAnim";
import type { AnimationRequest, MakeResult, SavedStyle } from "../../lib/animation";
import type { AnimationDialogProps } from "./animationDialogProps";
import { cutToLimit } from "../../lib/thai/graphemes";

const T = thAnim.dialog;

export const MAX_GUIDANCE = 600;
export const MAX_PICTURES = 3;
export const MAX_STYLE_NAME = 40;

/** The creator's guidance as it is sent to the AI and kept with a saved style. */
export const guidanceOf = (guidance: string): string => cutToLimit(guidance.trim(), MAX_GUIDANCE);

/** What the creator chose in the dialog, besides the scene itself. */
export interface DialogChoices {
  guidance: string;
  pictures: readonly string[];
  /** Whether the AI's source sees pictures; without it the pictures are not sent. */
  canSee: boolean;
  free: boolean;
  noTheme: boolean;
  themeId: string;
  /** A recipe id, `saved:<style id>` for a saved style, or empty for the automatic choice. */
  pattern: string;
}

/** The request of a run: the scene, and only the choices that say something. */
export function dialogRequest(
  props: AnimationDialogProps,
  projectDir: string,
  choices: DialogChoices,
  savedStyles: readonly SavedStyle[],
): AnimationRequest {
  const { guidance, pictures, free, noTheme, themeId, pattern } = choices;
  const saved = pattern.startsWith("saved:")
    ? savedStyles.find((s) => `saved:${s.id}` === pattern)
    : undefined;
  return {
    context: props.context,
    line: props.line,
    ...(props.before ? { before: props.before } : {}),
    ...(props.after ? { after: props.after } : {}),
    ...(props.beat ? { beat: props.beat } : {}),
    durationSec: props.durationSec,
    ratio: props.ratio,
    projectDir,
    ...(props.clip ? { clip: props.clip } : {}),
    ...(props.neighbours ? { neighbours: props.neighbours } : {}),
    ...(props.motionLead !== undefined ? { motionLead: props.motionLead } : {}),
    ...(guidance.trim() ? { guidance: guidanceOf(guidance) } : {}),
    ...(choices.canSee && pictures.length > 0 ? { images: [...pictures] } : {}),
    ...(free ? { free: true } : {}),
    ...(free && noTheme ? { noTheme: true } : {}),
    ...(themeId && !(free && noTheme) ? { themeId } : {}),
    ...(saved ? { styleRef: { name: saved.name, source: saved.source } } : {}),
    ...(pattern && !saved ? { recipe: pattern } : {}),
  };
}

/** The concept's title of a result, for its version label. */
export const titleOf = (made: MakeResult) =>
  made.draft.concept?.concepts[made.draft.concept.pick]?.title ?? "";

/** The notes of a version: a fallback or a failed revision first, then the AI's own notes. */
export function notesOf(made: MakeResult, revising: boolean): string {
  const notes: string[] = [];
  if (made.draft.fallback)
    notes.push(T.fallbackNote(made.draft.reason && cutToLimit(made.draft.reason, 160)));
  else if (revising && made.draft.reason) notes.push(T.revisionFailed(made.draft.reason));
  if (made.reviewed === "fixed") notes.push(T.reviewFixed);
  notes.push(...made.draft.notes);
  return notes.join(" · ");
}

/** A saved style's name: the typed one, else the default with the date, cut to 40 characters. */
export function styleNameOf(typed: string, today: string): string {
  return cutToLimit(typed.trim() || T.styleDefaultName(today), MAX_STYLE_NAME);
}
