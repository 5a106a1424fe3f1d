// How a tool call reads as a step of the panel: its Thai label (with the scenes it is about) and
// the cost note of a step that waits for the user's approval.
import { thAgent } from "../../i18n/thAgent";

const S = thAgent.steps;

/** The scenes a call names, as the label's tail: numbers of up to four known ones, else a count. */
function scenePart(args: Record<string, unknown>, sceneNumber: (id: string) => number | undefined) {
  const ids = [
    ...(typeof args.scene_id === "string" ? [args.scene_id] : []),
    ...(Array.isArray(args.scene_ids) ? args.scene_ids.filter((id) => typeof id === "string") : []),
  ] as string[];
  if (ids.length === 0) return "";
  const known = ids.map(sceneNumber).filter((n): n is number => n !== undefined);
  if (known.length === 0) return S.sceneCount(ids.length);
  return known.length > 4 ? S.sceneCount(known.length) : S.scenes(known);
}

export function stepLabel(
  tool: string,
  args: Record<string, unknown>,
  sceneNumber: (id: string) => number | undefined = () => undefined,
): string {
  const scenes = () => scenePart(args, sceneNumber) || (S.sceneFallbacks[tool] ?? "");
  switch (tool) {
    case "set_scene_text":
    case "synthesize_voice":
    case "find_visuals":
    case "animate_scenes":
      return S.labels[tool] + scenes();
    case "set_scene_visual": {
      const source = typeof args.source === "string" ? args.source : "";
      return (S.visualLabels[source] ?? S.visualLabels.other) + scenes();
    }
    case "render":
      return typeof args.ratio === "string" ? `${S.labels.render} ${args.ratio}` : S.labels.render!;
    case "save_video":
      return args.format === "srt" ? S.labels.save_srt! : S.labels.save_video!;
    default:
      return S.labels[tool] ?? tool;
  }
}

/** What a costly step will cost, as the approval shows it, and the answer's own note. */
export function costNote(answer: Record<string, unknown>): { cost: string; note: string } {
  const credits =
    typeof answer.estimated_credits === "number"
      ? answer.estimated_credits
      : typeof answer.credits === "number"
        ? answer.credits
        : undefined;
  const cost =
    answer.credits === 0
      ? thAgent.cost.free
      : credits !== undefined
        ? thAgent.cost.credits(credits)
        : thAgent.cost.own;
  const message = typeof answer.message === "string" ? answer.message : "";
  const end = message.indexOf(" — ");
  return { cost, note: end >= 0 ? message.slice(0, end) : message };
}

/** The text of a step as the panel shows it. */
export function stepText(step: { label: string; status: string }): string {
  if (step.status === "running") return S.running(step.label);
  if (step.status === "waiting") return S.waiting(step.label);
  return step.label;
}
