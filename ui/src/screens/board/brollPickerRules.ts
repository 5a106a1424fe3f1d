// The b-roll picker's rules without React: a catalogue's name, the AI's checked hits the grid
// lists under the chosen chips, and the catalogues' key failures shown once each.
import type { PageError } from "../../bridge";
import type { BrollResult } from "../../bridge/broll";
import type { PickerAiHit } from "../../lib/aimedia/pickerAi";
import { thPicker as T } from "../../i18n/thPicker";
import type { PickerFilter, PickerResults } from "../../lib/visuals/picker";
import { stockSearchSource } from "../../lib/visuals/stockSources";

/** What the AI's search left for the grid, with its texts settled. */
export interface AiShown {
  hits: PickerAiHit[];
  line: string;
  modeText: string;
  modeTitle?: string;
  note: string;
  verdictTitle: string;
  pickKey?: string;
  found?: string;
}

const AUTH_CODES = new Set(["no_key", "unauthorized"]);

export const sourceLabel = (id: string) => stockSearchSource(id)?.label ?? id;

/** The AI's hits that pass the source and kind chips, by key, in the AI's order. */
export function aiGridHits(aiView: AiShown | null, filter: PickerFilter): Map<string, PickerAiHit> {
  return new Map(
    (aiView?.hits ?? [])
      .filter(
        (hit) =>
          (filter.source === "all" || hit.result.provider === filter.source) &&
          (filter.kind === "all" || (hit.result.kind ?? "video") === filter.kind),
      )
      .map((hit) => [hit.key, hit]),
  );
}

/** The grid's hits: the AI's checked ones while its answer shows, else the search's. */
export function gridResults(
  aiView: AiShown | null,
  aiHits: ReadonlyMap<string, PickerAiHit>,
  shown: PickerResults | null,
): BrollResult[] {
  return aiView ? [...aiHits.values()].map((hit) => hit.result) : (shown?.results ?? []);
}

/** The catalogues refused for their key and the AI's own failures, each text once. */
export function sourceErrorTexts(
  shown: PickerResults | null,
  aiErrors: readonly PageError[],
): string[] {
  const authFailures = (shown?.failures ?? []).filter((f) => AUTH_CODES.has(f.code));
  return [
    ...authFailures.map((f) => T.sourceError(sourceLabel(f.source), f.message)),
    ...aiErrors.map((e) => e.message),
  ].filter((text, i, all) => all.indexOf(text) === i);
}
