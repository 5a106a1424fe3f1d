// The AI task that picks a picture transition for each scene change of a clip, and the checks its
// answer passes before the creator sees it: only real cuts, only known kinds, the ending fades
// only at the last cut, at most two of the loud kinds, never the same kind on neighbouring cuts.
import {
  runTask,
  sanitizePromptText,
  schema,
  type AiTask,
  type JsonTaskOptions,
} from "../../../lib/ai";
import {
  TRANSITION_KINDS,
  isTransitionKind,
  transitionText,
  type TransitionKind,
  type TransitionStyle,
} from "../../../lib/motion";
import { withFormat } from "./popupAi";
import { thFinish } from "../../../i18n/thFinish";
import { cutToLimit } from "../../../lib/thai/graphemes";

export const TRANSITIONS_TASK = { id: "transitions", version: 3 } as const;

/** Kinds that suit a calm scene, and kinds only for the last scene change. */
export const CALM_KINDS: ReadonlySet<TransitionKind> = new Set(["fade", "blur", "dip", "leak"]);
export const END_KINDS: ReadonlySet<TransitionKind> = new Set(["fadeblack", "fadewhite"]);
const LOUD_KINDS: ReadonlySet<TransitionKind> = new Set(["flash", "shake", "glitch", "burn"]);

const INSTRUCTIONS = [
  "Pick the picture transition for each scene change of this short vertical talking-head video. The transition plays exactly on the cut, together with the whoosh sound when the channel has one.",
  "Match the mood of the scene that STARTS at the cut and of the speech around it:",
  '- energetic moments (a hook, a surprising claim, a reveal, a punchline, a fast list, a big number): whip, flash, shake, zoom, zoomblur, spin, burn or glitch (glitch: tech / error / "plot twist" moments; zoomblur: speed, rushing into the point; burn: a retro / vlog peak moment);',
  "- normal explaining: punch (a short zoom kick) or slide (the next point coming up);",
  "- warm, personal, lifestyle, food, travel, beauty or nostalgic moments: leak (a warm light sweep);",
  '- calm, emotional, sad or serious scenes (health, money loss, apology, a personal story, safety): fade, blur, dip, leak, or "none" — never whip / flash / shake / spin / glitch / burn / zoomblur there;',
  "- a change of topic or chapter: dip, fade or whip.",
  "- the LAST scene change, when it leads into the ending / summary / call to action (follow, comment, buy): fadeblack (serious or calm endings) or fadewhite (bright, happy endings). fadeblack / fadewhite are ONLY for that last scene change, never in the middle.",
  "Rules:",
  '- Never the same transition on two neighbouring cuts. At most 2 flash + shake + glitch + burn in the whole clip. "none" is a good answer for a quiet cut.',
  "- Use only the ids listed. reason: why, in short natural Thai.",
].join("\n");

const ANSWER_FORMAT = [
  '{ "suggestions": [ { "scene": string (id of the scene that STARTS at the cut), "kind": one of the transition ids or "none", "reason": string (≤ 60 chars, Thai) } ] }',
  "One entry per scene change listed; leave a scene change out to keep the style's default.",
].join("\n");

const STYLE_LINES: Record<TransitionStyle, string> = {
  energetic: "จัดเต็ม (lively)",
  subtle: "เบา ๆ (soft)",
  off: "ไม่ใส่ by default (only add where it really helps)",
};

export interface TransitionScene {
  id: string;
  beat: string;
  text: string;
  lengthSec: number;
}

export interface TransitionsRequest {
  context: string;
  scenes: readonly TransitionScene[];
  /** Scene ids that start at a cut, in order. */
  cuts: readonly string[];
  style: TransitionStyle;
  whoosh: boolean;
}

export function transitionsUserMessage(request: TransitionsRequest): string {
  const cuts = new Set(request.cuts);
  const lines = [
    `Transition style of this clip: ${STYLE_LINES[request.style]}`,
    request.whoosh
      ? "The channel plays a whoosh sound on every scene change."
      : "No whoosh sound on scene changes.",
    "Transition ids:",
    ...TRANSITION_KINDS.map((kind) => {
      const { label, hint } = transitionText(kind);
      const calm = CALM_KINDS.has(kind) ? " (ok for calm scenes)" : "";
      const end = END_KINDS.has(kind) ? " (last scene change only)" : "";
      return `- ${kind}: ${label} — ${hint}${calm}${end}`;
    }),
    "- none: straight cut",
    "",
    "Scenes in order (id · beat · length · text); ⟶ = a scene change starts this scene:",
  ];
  for (const s of request.scenes) {
    const text = cutToLimit(sanitizePromptText(s.text).replace(/\s+/g, " ").trim(), 300);
    lines.push(
      `- ${cuts.has(s.id) ? "⟶ " : ""}${s.id} · ${s.beat} · ${s.lengthSec.toFixed(1)} s · ${text}`,
    );
  }
  return lines.join("\n");
}

interface RawSuggestion {
  scene: string;
  kind: string;
  reason?: string;
}

const answerSchema = schema.object({
  suggestions: schema.list(
    schema.object({
      scene: schema.string({ min: 1, max: 60 }),
      kind: schema.string({ min: 1, max: 20 }),
      reason: schema.optional(schema.string({ max: 80, fit: true })),
    }),
    { max: 40 },
  ),
});

function transitionsTask(): AiTask<TransitionsRequest, { suggestions: RawSuggestion[] }> {
  return {
    ...TRANSITIONS_TASK,
    instructions: INSTRUCTIONS,
    user: transitionsUserMessage,
    schema: withFormat(answerSchema, ANSWER_FORMAT),
  };
}

export interface TransitionSuggestion {
  sceneId: string;
  kind: TransitionKind | "none";
  reason: string;
}

/** The answer's usable suggestions in cut order. */
export function acceptTransitions(
  suggestions: readonly RawSuggestion[],
  cuts: readonly string[],
): TransitionSuggestion[] {
  const last = cuts[cuts.length - 1];
  const taken = new Map<string, TransitionSuggestion>();
  let loud = 0;
  for (const s of suggestions) {
    const sceneId = s.scene.trim();
    if (!cuts.includes(sceneId) || taken.has(sceneId)) continue;
    const kind = s.kind.trim().toLowerCase();
    if (kind !== "none" && !isTransitionKind(kind)) continue;
    if (kind !== "none" && END_KINDS.has(kind) && sceneId !== last) continue;
    if (kind !== "none" && LOUD_KINDS.has(kind)) {
      if (loud >= 2) continue;
      loud += 1;
    }
    const reason =
      s.reason?.trim() ||
      (kind === "none" ? thFinish.transitions.straight : transitionText(kind).label);
    taken.set(sceneId, { sceneId, kind: kind as TransitionKind | "none", reason });
  }
  const out: TransitionSuggestion[] = [];
  let previous: string | undefined;
  for (const cut of cuts) {
    const s = taken.get(cut);
    if (!s) {
      previous = undefined;
      continue;
    }
    if (s.kind === "none" || s.kind !== previous) {
      out.push(s);
      previous = s.kind;
    } else previous = undefined;
  }
  return out;
}

/** The AI's transitions for the clip's cuts; no cuts, no call. */
export async function suggestTransitions(
  request: TransitionsRequest,
  options: Pick<JsonTaskOptions, "llm" | "signal"> = {},
): Promise<TransitionSuggestion[]> {
  if (request.cuts.length === 0) return [];
  const { value } = await runTask(transitionsTask(), request, {
    ...options,
    context: request.context,
    maxTokens: 900,
  });
  return acceptTransitions(value.suggestions, request.cuts);
}
