// Retakes: the same line said several times. Finds the takes, picks the clean one and writes
// notes that tell the AI which take to use.

import { textLength } from "./chars";
import { findFillers, findRedoMarker, isRedoMarker, removeFillers } from "./fillers";
import { DEFAULT_FILLERS, GIVE_UP_EXPRESSIONS, SELF_CORRECTIONS } from "./lists";
import { joinTokens, tokenize } from "./tokenize";
import type { Phrase, RetakeGroup, RetakeOptions, RetakeResult, RetakeTake, Word } from "./types";
import { wordType } from "./words";

const PREFIX_SHARE = 0.8;
const LENGTH_FLOOR = 0.6;
const LCS_SHARE = 0.45;
const LCS_MIN = 8;
const COMPLETE_SHARE = 0.85;
const MIN_DOUBLED_LETTERS = 5;
const FRAGMENT_MAX_SEC = 6;
const FRAGMENT_SPAN_SEC = 40;
const RESTART_PREFIX = 12;
const RESTART_MIN = 8;
/** Shortest overlap worth mentioning between the end of one take and the start of the next. */
const OVERLAP_MIN = 4;

/** Particles that may follow a give-up expression ("ช่างมันเถอะครับ"). */
const TRAILING_POLITE = ["ครับ", "คับ", "ค่ะ", "คะ", "นะ", "น่ะ", "เลย", "ละ", "ล่ะ", "แล้ว"];
const GIVE_UPS = [...GIVE_UP_EXPRESSIONS].sort((a, b) => b.length - a.length);
const CORRECTIONS = [...SELF_CORRECTIONS].sort((a, b) => b.length - a.length);

function compact(text: string): string {
  return text
    .toLowerCase()
    .replace(/\([^)]*\)|\[[^\]]*\]/g, "")
    .replace(/[^\p{L}\p{M}\p{N}]/gu, "");
}

/** A take's text for comparing: no fillers, lower case, no parenthesised parts, blanks or punctuation. */
export function normalizeTake(text: string, fillers: readonly string[] = DEFAULT_FILLERS): string {
  return compact(removeFillers(text, { fillers }));
}

function codePoints(s: string): string[] {
  return [...s];
}

/** Dice coefficient of the character pairs of two texts (0..1). */
export function bigramDice(a: string, b: string): number {
  const ca = codePoints(a);
  const cb = codePoints(b);
  if (ca.length < 2 || cb.length < 2) return a === b && a !== "" ? 1 : 0;
  const counts = new Map<string, number>();
  for (let i = 0; i < ca.length - 1; i++) {
    const g = ca[i]! + ca[i + 1]!;
    counts.set(g, (counts.get(g) ?? 0) + 1);
  }
  let shared = 0;
  for (let i = 0; i < cb.length - 1; i++) {
    const g = cb[i]! + cb[i + 1]!;
    const c = counts.get(g) ?? 0;
    if (c > 0) {
      shared++;
      counts.set(g, c - 1);
    }
  }
  return (2 * shared) / (ca.length - 1 + cb.length - 1);
}

/** The longest text that both contain. */
export function longestCommonSubstring(a: string, b: string): string {
  const ca = codePoints(a);
  const cb = codePoints(b);
  let best = 0;
  let bestEnd = 0;
  let prev = new Array<number>(cb.length + 1).fill(0);
  for (let i = 1; i <= ca.length; i++) {
    const row = new Array<number>(cb.length + 1).fill(0);
    for (let j = 1; j <= cb.length; j++) {
      if (ca[i - 1] === cb[j - 1]) {
        row[j] = prev[j - 1]! + 1;
        if (row[j]! > best) {
          best = row[j]!;
          bestEnd = i;
        }
      }
    }
    prev = row;
  }
  return ca.slice(bestEnd - best, bestEnd).join("");
}

function commonPrefix(a: string, b: string): string {
  const ca = codePoints(a);
  const cb = codePoints(b);
  let n = 0;
  while (n < ca.length && n < cb.length && ca[n] === cb[n]) n++;
  return ca.slice(0, n).join("");
}

/**
 * Whether two normalised texts are takes of one line: a long common start says yes, very
 * different lengths say no, otherwise enough shared character pairs or a long shared stretch.
 */
export function isSameLine(a: string, b: string, similarity = 0.6): boolean {
  const la = textLength(a);
  const lb = textLength(b);
  const short = Math.min(la, lb);
  const long = Math.max(la, lb);
  if (short === 0) return false;
  if (textLength(commonPrefix(a, b)) >= PREFIX_SHARE * short) return true;
  if (short < LENGTH_FLOOR * long) return false;
  if (bigramDice(a, b) >= similarity) return true;
  return textLength(longestCommonSubstring(a, b)) >= Math.max(LCS_MIN, LCS_SHARE * short);
}

/** The give-up expression a text ends with ("…ช่างมัน"), if any. */
export function giveUpEnding(text: string): string | null {
  let c = compact(text);
  for (let round = 0; round < 3; round++) {
    const hit = GIVE_UPS.find((g) => c.endsWith(g) && c.length >= g.length);
    if (hit) return hit;
    const p = TRAILING_POLITE.find((x) => c.endsWith(x) && c.length > x.length);
    if (!p) return null;
    c = c.slice(0, c.length - p.length);
  }
  return null;
}

/** Normalised text without a trailing give-up expression (and the particles after it). */
function withoutGiveUp(norm: string): string {
  let c = norm;
  for (let round = 0; round < 3; round++) {
    const hit = GIVE_UPS.find((g) => c.endsWith(g));
    if (hit) return c.slice(0, c.length - hit.length);
    const p = TRAILING_POLITE.find((x) => c.endsWith(x) && c.length > x.length);
    if (!p) return norm;
    c = c.slice(0, c.length - p.length);
  }
  return norm;
}

const MARK = /^[\u0E31\u0E34-\u0E3A\u0E47-\u0E4E]$/;

function doubledSequence(norm: string): string | null {
  const cp = codePoints(norm);
  for (let i = 0; i < cp.length; i++) {
    if (MARK.test(cp[i]!)) continue;
    for (let len = Math.floor((cp.length - i) / 2); len >= 1; len--) {
      const seq = cp.slice(i, i + len).join("");
      // Letters are counted as a reader sees them: marks above and below take no place.
      if (textLength(seq) < MIN_DOUBLED_LETTERS) break;
      let same = true;
      for (let k = 0; k < len && same; k++) same = cp[i + k] === cp[i + len + k];
      // A sequence must end on a whole character, and "5555555" is laughter, not a stumble.
      if (same && !MARK.test(cp[i + 2 * len] ?? "") && !/^(?:\d+|(.)\1*)$/u.test(seq)) {
        return seq;
      }
    }
  }
  return null;
}

/** Thai labels of what went wrong in a take. */
export function takeStumbles(text: string, fillers: readonly string[] = DEFAULT_FILLERS): string[] {
  const out: string[] = [];
  if (findRedoMarker(text)) out.push("พูดว่าขอเริ่มใหม่");
  const giveUp = giveUpEnding(text);
  if (giveUp) out.push("ทิ้งท้ายว่า" + giveUp);
  const body = giveUp ? withoutGiveUp(compact(text)) : compact(text);
  let rest = body;
  for (const c of CORRECTIONS) {
    if (rest.includes(c)) {
      out.push("แก้คำพูด" + c);
      rest = rest.split(c).join(" ");
    }
  }
  const doubled = doubledSequence(withoutGiveUp(normalizeTake(text, fillers)));
  if (doubled) out.push("พูดซ้ำ" + doubled);
  return out;
}

class UnionFind {
  private readonly parent = new Map<string, string>();
  find(x: string): string {
    let p = this.parent.get(x) ?? x;
    if (p !== x) {
      p = this.find(p);
      this.parent.set(x, p);
    }
    return p;
  }
  union(a: string, b: string): void {
    const ra = this.find(a);
    const rb = this.find(b);
    if (ra !== rb) this.parent.set(rb, ra);
  }
}

function bySourceInTime(phrases: readonly Phrase[]): Phrase[][] {
  const m = new Map<string, Phrase[]>();
  for (const p of phrases) {
    const list = m.get(p.sourceId) ?? [];
    list.push(p);
    m.set(p.sourceId, list);
  }
  return [...m.values()].map((l) => l.slice().sort((a, b) => a.start - b.start));
}

/** The start of a text holding `n` characters as counted by `textLength` (with their marks). */
function prefixOfLength(text: string, n: number): string {
  let out = "";
  for (const ch of text) {
    if (textLength(out + ch) > n) break;
    out += ch;
  }
  return out;
}

function overlapOfEndAndStart(prev: string, next: string): number {
  const a = codePoints(prev);
  const b = codePoints(next);
  // A whole take repeated is just the retake itself, not an overlap worth noting.
  for (let k = Math.min(a.length, b.length) - 1; k > 0; k--) {
    const start = b.slice(0, k).join("");
    if (textLength(start) < OVERLAP_MIN) break;
    if (a.slice(a.length - k).join("") === start) return k;
  }
  return 0;
}

/**
 * Finds the lines said more than once (per source, in time order), picks the take to keep and
 * writes a note for the AI on every phrase involved.
 */
export function findRetakes(phrases: readonly Phrase[], opts: RetakeOptions = {}): RetakeResult {
  const fillers = opts.fillers ?? DEFAULT_FILLERS;
  const minChars = opts.minChars ?? 8;
  const similarity = opts.similarity ?? 0.6;
  const window = opts.window ?? 8;
  const sources = bySourceInTime(phrases);
  const norm = new Map<string, string>();
  const marker = new Map<string, boolean>();
  for (const p of phrases) {
    norm.set(p.id, normalizeTake(p.text, fillers));
    marker.set(p.id, isRedoMarker(p.text));
  }
  const usable = (p: Phrase): boolean =>
    !marker.get(p.id) && textLength(norm.get(p.id)!) >= minChars;

  const uf = new UnionFind();
  for (const list of sources) {
    list.forEach((p, i) => {
      if (!usable(p)) return;
      for (let j = i + 1; j <= i + window && j < list.length; j++) {
        const q = list[j]!;
        if (usable(q) && isSameLine(norm.get(p.id)!, norm.get(q.id)!, similarity))
          uf.union(p.id, q.id);
      }
    });
  }

  const groups: RetakeGroup[] = [];
  const groupOf = new Map<string, RetakeGroup>();
  const members = new Map<string, Phrase[]>();
  for (const list of sources) {
    for (const p of list) {
      const root = uf.find(p.id);
      const m = members.get(root) ?? [];
      m.push(p);
      members.set(root, m);
    }
  }
  const phraseOf = new Map(phrases.map((p) => [p.id, p]));
  for (const takes of members.values()) {
    if (takes.length < 2) continue;
    const lengths = takes.map((p) => textLength(withoutGiveUp(norm.get(p.id)!)));
    const longest = Math.max(...lengths);
    const records: RetakeTake[] = takes.map((p, i) => ({
      id: p.id,
      fillers: findFillers(p.text, { fillers }).length,
      stumbles: takeStumbles(p.text, fillers),
      complete: lengths[i]! >= COMPLETE_SHARE * longest,
    }));
    let pool = records.filter((t) => t.complete && t.stumbles.length === 0);
    if (pool.length === 0) pool = records.filter((t) => t.complete);
    let keep = pool[0]!;
    for (const t of pool) {
      // Later takes win ties: a speaker usually gets it right the last time.
      if (t.fillers + 2 * t.stumbles.length <= keep.fillers + 2 * keep.stumbles.length) keep = t;
    }
    const dropIds = records.filter((t) => t !== keep).map((t) => t.id);
    const group: RetakeGroup = {
      phraseIds: records.map((t) => t.id),
      keepId: keep.id,
      dropIds,
      takes: records,
      reason: `พูดซ้ำ ${dropIds.length} รอบ`,
    };
    groups.push(group);
    for (const t of records) groupOf.set(t.id, group);
  }
  groups.sort((a, b) => {
    const pa = phraseOf.get(a.phraseIds[0]!)!;
    const pb = phraseOf.get(b.phraseIds[0]!)!;
    return pa.sourceId === pb.sourceId ? pa.start - pb.start : pa.sourceId < pb.sourceId ? -1 : 1;
  });

  const notes: Record<string, string> = {};
  for (const g of groups) {
    const n = g.phraseIds.length;
    const head = (i: number) => `take ${i + 1}/${n} of a repeated line (${g.phraseIds.join(", ")})`;
    g.takes.forEach((t, i) => {
      if (t.id === g.keepId) {
        // Always the CLEAN TAKE mark: the story prompts tell the AI to use only the take so marked.
        let note = `${head(i)} · CLEAN TAKE (complete, fluent) — use this take for the line`;
        if (i > 0) {
          const prevId = g.takes[i - 1]!.id;
          if (overlapOfEndAndStart(norm.get(prevId)!, norm.get(t.id)!) > 0) {
            note += ` · its first words repeat the end of the previous take (${prevId})`;
          }
        }
        notes[t.id] = note;
        return;
      }
      const parts = [head(i)];
      if (!t.complete) parts.push("false start / incomplete");
      if (t.stumbles.length) parts.push(`stumbled: ${t.stumbles.join(", ")}`);
      if (t.fillers) parts.push(`${t.fillers} filler(s)`);
      parts.push(`do NOT use — use ${g.keepId}`);
      notes[t.id] = parts.join(" · ");
    });
  }

  for (const p of phrases) {
    if (marker.get(p.id) && !notes[p.id]) {
      notes[p.id] =
        `"let me redo that" marker — the speaker asks to start again; never use this phrase`;
    }
  }

  for (const g of groups) {
    const first = phraseOf.get(g.phraseIds[0]!)!;
    const last = phraseOf.get(g.phraseIds[g.phraseIds.length - 1]!)!;
    if (last.end - first.start > FRAGMENT_SPAN_SEC) continue;
    for (const p of phrases) {
      if (p.sourceId !== first.sourceId || notes[p.id] || groupOf.has(p.id)) continue;
      if (p.start < first.end || p.end > last.start || p.end - p.start > FRAGMENT_MAX_SEC) continue;
      notes[p.id] =
        `fragment of an abandoned take between the takes of ${g.phraseIds.join(", ")} — do NOT use; use ${g.keepId}`;
    }
  }

  for (const list of sources) {
    list.forEach((p, i) => {
      const next = list[i + 1];
      if (!next || notes[p.id]) return;
      const a = norm.get(p.id)!;
      if (textLength(a) < RESTART_MIN) return;
      const start = prefixOfLength(a, RESTART_PREFIX);
      if (norm.get(next.id)!.startsWith(start)) {
        notes[p.id] = `abandoned — the speaker starts this again in ${next.id}; prefer that one`;
      }
    });
  }

  return { groups, notes };
}

function splitGiveUpLead(parts: readonly string[]): number {
  // Returns how many leading parts form a give-up expression (0 when none).
  let acc = "";
  for (let k = 0; k < parts.length; k++) {
    acc += compact(parts[k]!);
    if (acc.length > GIVE_UPS[0]!.length + 6) return 0;
    const hit = GIVE_UPS.some((g) => acc === g || TRAILING_POLITE.some((p) => acc === g + p));
    if (hit) return k + 1;
  }
  return 0;
}

/** A text that opens with a give-up expression ("ไม่ใช่ ผมหมายถึง…") without it. */
export function trimGiveUpLead(text: string): string {
  const tokens = tokenize(text).filter((t) => t.kind !== "space" && t.kind !== "punct");
  const n = splitGiveUpLead(tokens.map((t) => t.text));
  if (n === 0 || n >= tokens.length) return text;
  const cut = tokens[n]!.index;
  return joinTokens(tokenize(text.slice(cut)));
}

/**
 * Index of the first word after a give-up expression that opens words `first`..`last`, or
 * `first` when there is none (or nothing would be left).
 */
export function giveUpLeadWords(words: readonly Word[], first: number, last: number): number {
  const spoken: number[] = [];
  for (let i = Math.max(0, first); i <= last && i < words.length; i++) {
    if (wordType(words[i]!) === "word" && words[i]!.text.trim()) spoken.push(i);
  }
  const n = splitGiveUpLead(spoken.map((i) => words[i]!.text));
  if (n === 0 || n >= spoken.length) return first;
  return spoken[n]!;
}
