// The `cards` step: one motion-graphic card designed for one narration line, checked by the
// card description's own checker. A card that cannot be designed becomes a title card of the
// line, so a render never waits on the AI.
import { isErrorRecord } from "../../bridge";
import type { JsonTaskMeta } from "../ai/runner";
import { sanitizePromptText } from "../ai/sanitize";
import type { ParseResult } from "../ai/schema";
import {
  CARD_LIMITS,
  CARD_TEMPLATES,
  CARD_TEMPLATE_INFO,
  checkCardSpec,
  fallbackCardSpec,
  type CardSpec,
  type CardTemplate,
} from "../cards";
import { estimateSpeech } from "../edl/voiceover";
import { runStep, type StepOptions } from "../writing/common";

export const CARDS_TASK = { id: "cards", version: 1 } as const;

export interface CardLineRequest {
  context: string;
  line: string;
  before?: string;
  after?: string;
  beat?: string;
  /** Where the line sits: "first", "middle", "last" or a position text. */
  position?: string;
  durationSec?: number;
  allowed?: readonly CardTemplate[];
}

export interface DesignedCard {
  spec: CardSpec;
  fallback: boolean;
  reason?: string;
  usage?: JsonTaskMeta;
}

/** The fields of each template with their limits, as the schema text of the prompt. */
export const CARD_SCHEMA_TEXT = [
  `Common: template; durationSec ${CARD_LIMITS.minSec}–${CARD_LIMITS.maxSec}; emphasis 0–3 words (≤ 20 characters) that appear verbatim; tone auto | dark | light | brand.`,
  "title: kicker (≤ 24), title (≤ 60, required), subtitle (≤ 80)",
  "stat: value (number, required), decimals (0–2), prefix (≤ 6), suffix (≤ 12), label (≤ 60, required), note (≤ 60)",
  "bullets: title (≤ 50), items (2–5, each ≤ 50)",
  "quote: quote (≤ 140, required), author (≤ 40), role (≤ 50)",
  "compare: left and right { title (≤ 24, required), points (1–3, each ≤ 40) }, winner left | right, verdict (≤ 50)",
  "steps: title (≤ 50), steps (2–5, each ≤ 40)",
  "bar-chart: title (≤ 50, required), unit (≤ 10), bars (2–6 of { label ≤ 20, value ≥ 0 }), highlight (a bar index)",
  "cta: headline (≤ 50, required), action (≤ 24, required: the button text), handle (≤ 30), showLogo (boolean)",
  "lower-third: name (≤ 30, required), role (≤ 50)",
].join("\n");

export function cardInstructions(allowed: readonly CardTemplate[]): string {
  return [
    "Design ONE full-screen motion-graphic card for this narration line.",
    "- Pick the template that makes the line easiest to grasp:",
    ...allowed.map((template) => `  - ${template}: ${CARD_TEMPLATE_INFO[template].use}`),
    "- Use only facts, numbers and names in the line or its context. Never invent statistics: a line without a number gets no stat or bar-chart.",
    "- Short, punchy Thai, readable in 2–3 seconds. Keep the channel's English terms; never use a banned word.",
    "- durationSec: about the line's time, between 1.5 and 15. emphasis: at most 3 words that appear verbatim.",
    "- The first scene is usually a hook (title or stat), the last a cta.",
    "",
    CARD_SCHEMA_TEXT,
  ].join("\n");
}

export function cardUserMessage(
  request: CardLineRequest,
  allowed: readonly CardTemplate[],
  seconds: number,
): string {
  return [
    `Beat: ${sanitizePromptText(request.beat ?? "", 40) || "(none)"}`,
    `Position in clip: ${sanitizePromptText(request.position ?? "", 40) || "middle"}`,
    `Line duration: ${seconds} s`,
    `Allowed templates: ${allowed.join(", ")}`,
    `Before: ${sanitizePromptText(request.before ?? "", 300) || "(none)"}`,
    `Line: ${sanitizePromptText(request.line, 500)}`,
    `After: ${sanitizePromptText(request.after ?? "", 300) || "(none)"}`,
  ].join("\n");
}

/**
 * Designs the card of a line. An unusable answer (`invalid_output`) gives the title card of the
 * line; with `fallback` any failure does.
 */
export async function designCard(
  request: CardLineRequest,
  options: StepOptions & { fallback?: boolean } = {},
): Promise<DesignedCard> {
  const { fallback: anyFailure, ...run } = options;
  const line = request.line.trim();
  const allowed = request.allowed && request.allowed.length > 0 ? request.allowed : CARD_TEMPLATES;
  const seconds =
    request.durationSec !== undefined && request.durationSec > 0
      ? request.durationSec
      : Math.max(2.5, Math.round(estimateSpeech(line) * 100) / 100);
  const checker = {
    parse(value: unknown): ParseResult<CardSpec> {
      const checked = checkCardSpec(value, "$", allowed);
      return checked.ok ? { ok: true, value: checked.spec } : { ok: false, errors: checked.errors };
    },
    describe: () => "one card object (fields below)",
  };
  try {
    const result = await runStep(
      {
        task: CARDS_TASK,
        instructions: cardInstructions(allowed),
        context: request.context,
        user: cardUserMessage(request, allowed, seconds),
        checker,
        maxTokens: 900,
        role: "fast",
      },
      run,
    );
    return { spec: result.value, fallback: false, usage: result.meta };
  } catch (error) {
    const code = isErrorRecord(error) ? error.code : (error as { code?: string })?.code;
    if (code === "invalid_output" || (anyFailure && code !== "cancelled")) {
      const message =
        error instanceof Error || isErrorRecord(error) ? error.message : String(error);
      return { spec: fallbackCardSpec(line, seconds), fallback: true, reason: message };
    }
    throw error;
  }
}
