// The picture sources the voice-over flow adds to the registry: graphic cards the AI designs
// for a line (picked automatically, drawn into a video at render time), screen recordings
// (chosen by hand through the recording panel) and the AI's scene animations.
import { thVoiceover as T } from "../i18n/thVoiceover";
import { designCard } from "../lib/aimedia/cards";
import { registerAnimationSource } from "../lib/animation/source";
import {
  SCENE_CARD_MAX_SEC,
  cardTemplateText,
  type CardSpec,
  type CardTemplate,
} from "../lib/cards";
import { registerVisualSource, type SceneVisual, type VisualSource } from "../lib/visuals/sources";

/** The templates a scene's card may take: the ones that read at a glance over a narration. */
export const SCENE_CARD_TEMPLATES: readonly CardTemplate[] = [
  "title",
  "stat",
  "bullets",
  "quote",
  "compare",
  "steps",
  "bar-chart",
  "cta",
];

const POSITIONS = ["first", "middle", "last"] as const;

/** The scene's card as its visual: labelled by template, a fallback marked as basic. */
export function cardVisual(sceneId: string, spec: CardSpec, fallback = false): SceneVisual {
  const seconds = Math.min(SCENE_CARD_MAX_SEC, spec.durationSec);
  return {
    kind: "card",
    source: "card",
    label: T.cards.label(cardTemplateText(spec.template).label, fallback),
    key: `card-${sceneId}`,
    spec: { ...spec, durationSec: seconds },
    durationSec: seconds,
    ...(fallback ? { fallback: true } : {}),
  };
}

export const cardSource: VisualSource = {
  id: "card",
  label: T.cards.source,
  kinds: ["video"],
  async auto(scene, context) {
    const line = scene.text.trim();
    if (!line) return undefined;
    const position =
      context.position === undefined || context.count === undefined
        ? undefined
        : POSITIONS[context.position === 0 ? 0 : context.position === context.count - 1 ? 2 : 1];
    const designed = await designCard(
      {
        context: typeof context.aiContext === "string" ? context.aiContext : "",
        line,
        ...(typeof context.before === "string" ? { before: context.before } : {}),
        ...(typeof context.after === "string" ? { after: context.after } : {}),
        ...(scene.beat ? { beat: scene.beat } : {}),
        ...(position ? { position } : {}),
        durationSec: Math.min(SCENE_CARD_MAX_SEC, Math.max(2.5, context.neededSec)),
        allowed: SCENE_CARD_TEMPLATES,
      },
      context.signal instanceof AbortSignal ? { signal: context.signal } : {},
    );
    return cardVisual(scene.id, designed.spec, designed.fallback);
  },
};

export const screenSource: VisualSource = {
  id: "screen",
  label: T.screen.source,
  kinds: ["video"],
  manual: true,
};

for (const source of [cardSource, screenSource]) registerVisualSource(source);
registerAnimationSource();
