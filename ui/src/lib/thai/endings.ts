// Whether a phrase ends a thought, and keeping selected thoughts whole.

import { endsSentence, isConjunction, isContinuationStart, isEndingParticle } from "./lists";
import { lastWordToken } from "./tokenize";
import type { Phrase, PhraseEnding } from "./types";

/** Below this gap a comma or a conjunction at the end carries on into the next phrase. */
const OPEN_GAP_SEC = 2.5;
/** Below this gap a next phrase that opens with a continuation word carries on. */
const OPENER_GAP_SEC = 1.2;
/** From this gap on, a phrase counts as finished. */
const COMPLETE_GAP_SEC = 0.8;

const TRAILING_COMMA = /[,，、]\s*$/;

function sameSpeaker(a: Phrase, b: Phrase): boolean {
  return a.speakerId === undefined || b.speakerId === undefined || a.speakerId === b.speakerId;
}

/**
 * `open` when the thought goes on in `next`, `complete` when it ends here, `weak` when it may
 * go on. `next` is the phrase that follows in the transcript (absent at the end).
 */
export function phraseEnding(phrase: Phrase, next?: Phrase | null): PhraseEnding {
  const text = phrase.text.trim();
  const last = lastWordToken(text);
  const continues = !!next && next.sourceId === phrase.sourceId && sameSpeaker(phrase, next);
  if (next && continues) {
    const gap = next.start - phrase.end;
    if (gap < OPEN_GAP_SEC) {
      if (TRAILING_COMMA.test(text)) return "open";
      if ((last !== undefined && isConjunction(last)) || /จะ\s*เป็น$/.test(text)) return "open";
    }
    if (gap < OPENER_GAP_SEC && isContinuationStart(next.text)) return "open";
    if (gap < COMPLETE_GAP_SEC && !endsSentence(text) && !(last && isEndingParticle(last))) {
      return "weak";
    }
  }
  return "complete";
}

/** Endings of phrases listed in transcript order, by phrase id. */
export function phraseEndings(phrases: readonly Phrase[]): Map<string, PhraseEnding> {
  const out = new Map<string, PhraseEnding>();
  phrases.forEach((p, i) => out.set(p.id, phraseEnding(p, phrases[i + 1])));
  return out;
}

/** The mark after a phrase in AI text: " …(cont.)" when open, " …(cont.?)" when weak. */
export function endingMark(ending: PhraseEnding): string {
  return ending === "open" ? " …(cont.)" : ending === "weak" ? " …(cont.?)" : "";
}

export interface CompleteOptions {
  /** Phrases that may not be added (for example, kept by another scene). */
  exclude?: Iterable<string>;
  /** Known endings; computed from `phrases` when absent. */
  endings?: ReadonlyMap<string, PhraseEnding>;
}

const FOLLOW = {
  open: { count: 3, withinSec: 6 },
  weak: { count: 1, withinSec: 4 },
} as const;
const BRIDGE_MAX_PHRASES = 3;
const BRIDGE_MAX_SEC = 8;

/**
 * Keeps the thoughts of a selection whole. `ids` are the kept phrases of one scene in playing
 * order, `phrases` every phrase of the sources in transcript order. Small gaps after an open
 * phrase are bridged; when the last phrase is open (or weak) the following phrases are added until
 * one ends the thought, and when that fails for an open ending the trailing open phrases go.
 */
export function completeSelection(
  ids: readonly string[],
  phrases: readonly Phrase[],
  opts: CompleteOptions = {},
): string[] {
  const bySource = new Map<string, Phrase[]>();
  for (const p of phrases) {
    const list = bySource.get(p.sourceId) ?? [];
    list.push(p);
    bySource.set(p.sourceId, list);
  }
  const pos = new Map<string, { list: Phrase[]; at: number }>();
  for (const list of bySource.values()) {
    list.sort((a, b) => a.start - b.start);
    list.forEach((p, at) => pos.set(p.id, { list, at }));
  }
  let endings = opts.endings;
  if (!endings) {
    const m = new Map<string, PhraseEnding>();
    for (const list of bySource.values()) for (const [k, v] of phraseEndings(list)) m.set(k, v);
    endings = m;
  }
  const ending = (id: string): PhraseEnding => endings.get(id) ?? "complete";
  const excluded = new Set(opts.exclude ?? []);
  const known = ids.filter((id) => pos.has(id));
  const chosen = new Set(known);
  const blocked = (id: string): boolean => excluded.has(id) || chosen.has(id);

  // Bridge small gaps that an open phrase leaves between two kept phrases.
  const out: string[] = [];
  known.forEach((id, i) => {
    out.push(id);
    const next = known[i + 1];
    if (next === undefined || ending(id) !== "open") return;
    const a = pos.get(id)!;
    const b = pos.get(next)!;
    if (a.list !== b.list || b.at <= a.at + 1 || b.at - a.at - 1 > BRIDGE_MAX_PHRASES) return;
    if (b.list[b.at]!.start - a.list[a.at]!.end > BRIDGE_MAX_SEC) return;
    const between = a.list.slice(a.at + 1, b.at);
    if (between.some((p) => blocked(p.id))) return;
    for (const p of between) {
      out.push(p.id);
      chosen.add(p.id);
    }
  });

  const lastId = out[out.length - 1];
  if (lastId === undefined) return out;
  const e = ending(lastId);
  if (e === "complete") return out;
  const { list, at } = pos.get(lastId)!;
  const lastEnd = list[at]!.end;
  const rule = FOLLOW[e];
  const added: string[] = [];
  let done = false;
  for (let k = at + 1; k < list.length && added.length < rule.count; k++) {
    const p = list[k]!;
    if (blocked(p.id) || p.end - lastEnd > rule.withinSec) break;
    added.push(p.id);
    if (ending(p.id) !== "open") {
      done = true;
      break;
    }
  }
  if (done) return [...out, ...added];
  if (e === "open") {
    while (out.length > 1 && ending(out[out.length - 1]!) === "open") out.pop();
  }
  return out;
}
