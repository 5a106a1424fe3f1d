// The checks the back end applies to an edit list, run by the page first: short English problem
// texts ("ranges[3]: bad time"), and the one Thai-headed message they make together.

import type { Edl, Overlay, Range, RangeZoom } from "../../bridge/commands.gen";
import { BUILTIN_SOUNDS } from "../sound";
import { TRANSITION_KINDS } from "../motion";
import { thEdit } from "../../i18n/thEdit";

export const OVERLAY_KINDS = ["caption", "broll", "hook", "logo", "keyword"] as const;
export const VOICE_EFFECT_NAMES = [
  "echo",
  "hall",
  "phone",
  "megaphone",
  "chipmunk",
  "deep",
  "robot",
  "whisper",
  "underwater",
] as const;
const IMAGE = /\.(png|jpe?g|webp|bmp)$/i;
const fin = (x: unknown): x is number => typeof x === "number" && Number.isFinite(x);
const outside = (x: number | null | undefined, lo: number, hi: number) =>
  x !== undefined && x !== null && (!fin(x) || x < lo || x > hi);

/** The output length of a list: the sum of its ranges' lengths. */
export function edlTotal(edl: Pick<Edl, "ranges">): number {
  return edl.ranges.reduce(
    (sum, r) => sum + (fin(r.end) && fin(r.start) ? Math.max(0, r.end - r.start) : 0),
    0,
  );
}

function zoomProblems(zoom: RangeZoom, length: number): string[] {
  const out: string[] = [];
  const keys = zoom.keys ?? [];
  if (keys.length === 0 || keys.length > 32) return ["zoom needs 1–32 keys"];
  let previous = -Infinity;
  let order = false;
  let z = false;
  let focus = outside(zoom.x, 0, 1) || outside(zoom.y, 0, 1);
  for (const k of keys) {
    if (!fin(k.t) || k.t < previous || k.t < 0 || k.t > length + 0.05) order = true;
    previous = k.t;
    if (!fin(k.z) || k.z < 1 || k.z > 2.5) z = true;
    if (outside(k.x, 0, 1) || outside(k.y, 0, 1)) focus = true;
  }
  if (order) out.push("zoom key time out of order / outside the range");
  if (z) out.push("zoom outside 1.0–2.5");
  if (focus) out.push("zoom focus outside the frame");
  return out;
}

function rangeProblems(r: Range, edl: Edl): string[] {
  const out: string[] = [];
  if (!(r.source in edl.sources)) out.push(`unknown source ${r.source}`);
  if (!fin(r.start) || !fin(r.end) || r.start < 0) out.push("bad time");
  else if (r.end <= r.start) out.push("end ≤ start");
  if (outside(r.gain, 0, 1)) out.push("gain outside 0–1");
  if (r.zoom) out.push(...zoomProblems(r.zoom, fin(r.end) && fin(r.start) ? r.end - r.start : 0));
  if (r.crop && (r.crop.x < 0 || r.crop.y < 0 || r.crop.w < 16 || r.crop.h < 16))
    out.push("bad crop");
  if (r.frame) {
    const s = r.frame.screen;
    const { width, height } = edl.output;
    const bad =
      !r.frame.image ||
      !s ||
      s.w < 16 ||
      s.h < 16 ||
      s.x < -0.5 ||
      s.y < -0.5 ||
      s.x + s.w > width + 0.5 ||
      s.y + s.h > height + 0.5;
    if (bad) out.push("bad frame");
  }
  return out;
}

function overlayProblems(o: Overlay, edl: Edl, total: number): string[] {
  const out: string[] = [];
  if (!o.file) out.push("no file");
  if (!OVERLAY_KINDS.includes(o.kind)) {
    out.push(`bad kind '${String(o.kind)}'`);
    return out;
  }
  if (
    (o.kind === "hook" || o.kind === "logo" || o.kind === "keyword") &&
    o.file &&
    !IMAGE.test(o.file)
  ) {
    out.push(`${o.kind} must be an image`);
  }
  if (!fin(o.duration) || !fin(o.startInOutput) || o.duration <= 0 || o.startInOutput < 0)
    out.push("bad window");
  else if (o.startInOutput >= total + 0.001) out.push("starts after the end");
  const broll = o.kind === "broll";
  if (o.matteOf) {
    if (!broll) out.push("matteOf only on B-roll");
    else if (!(o.matteOf.source in edl.sources))
      out.push(`matteOf unknown source ${o.matteOf.source}`);
    else if (Math.abs(o.matteOf.end - o.matteOf.start - o.duration) > 0.25)
      out.push("matteOf length ≠ duration");
  }
  if (outside(o.zoom, 1, 2)) out.push("zoom outside 1.0–2.0");
  if (
    o.fileStart !== undefined &&
    o.fileStart !== null &&
    (!broll || !fin(o.fileStart) || o.fileStart < 0)
  )
    out.push("bad fileStart");
  if (o.bubble) {
    const positioned = [o.x, o.y, o.w, o.h].some((v) => v !== undefined && v !== null);
    if (!broll || o.matteOf || positioned) out.push("bubble only on full-frame B-roll");
    else {
      if (outside(o.bubble.size, 0.2, 0.5)) out.push("bubble size outside 0.2–0.5");
      if (o.bubble.focus && (outside(o.bubble.focus.x, 0, 1) || outside(o.bubble.focus.y, 0, 1)))
        out.push("bubble focus outside the frame");
    }
  }
  if (
    o.speed !== undefined &&
    o.speed !== null &&
    (!broll || IMAGE.test(o.file) || !["slow", "ramp", "fast"].includes(o.speed))
  ) {
    out.push("bad speed");
  }
  return out;
}

const SOUNDS = new Set<string>([...BUILTIN_SOUNDS.map((b) => b.sound), "file"]);

/** Every problem of an edit list, under the back end's limits. */
export function validateEdl(edl: Edl): string[] {
  const problems: string[] = [];
  const item = (list: string, i: number, texts: string[]) =>
    texts.forEach((t) => problems.push(`${list}[${i}]: ${t}`));
  if (edl.version !== 1) problems.push(`version ${edl.version} unsupported`);
  if (!edl.ranges || edl.ranges.length === 0) problems.push("no ranges");
  edl.ranges?.forEach((r, i) => item("ranges", i, rangeProblems(r, edl)));
  const total = edlTotal(edl);
  (edl.overlays ?? []).forEach((o, i) => item("overlays", i, overlayProblems(o, edl, total)));
  const o = edl.output;
  if (!o || !(o.width > 0) || !(o.height > 0) || !(o.fps > 0)) problems.push("bad output size");
  for (const slot of ["intro", "outro"] as const) {
    const b = edl[slot];
    if (!b) continue;
    if (!b.file) problems.push(`${slot}: no file`);
    if (b.duration !== undefined && b.duration !== null && outside(b.duration, 0.2, 600))
      problems.push(`${slot}: bad duration`);
    else if (
      b.file &&
      IMAGE.test(b.file) &&
      (b.duration === undefined || b.duration === null || b.duration > 30)
    ) {
      problems.push(`${slot}: a still needs a duration ≤ 30 s`);
    }
  }
  const m = edl.music;
  if (m) {
    if (!m.file) problems.push("music: no file");
    if (outside(m.gain, 0, 2) || outside(m.duckGain, 0, 2))
      problems.push("music: gain outside 0–2");
    if ((m.speech ?? []).some((s) => !fin(s.start) || !fin(s.end) || s.end < s.start))
      problems.push("music: bad speech span");
  }
  if (edl.dub) {
    if (!edl.dub.file) problems.push("dub: no file");
    if (outside(edl.dub.originalGain, 0, 1)) problems.push("dub: original gain outside 0–1");
  }
  (edl.voice ?? []).forEach((v, i) => {
    const out: string[] = [];
    if (!v.file) out.push("no file");
    if (!fin(v.at) || v.at < 0 || v.at >= total) out.push("time outside the clip");
    if (outside(v.gain, 0, 2)) out.push("gain outside 0–2");
    item("voice", i, out);
  });
  const sfx = edl.sfx ?? [];
  if (sfx.length > 64) problems.push("sfx: too many effects");
  sfx.forEach((s, i) => {
    const out: string[] = [];
    if (!SOUNDS.has(s.sound)) out.push("bad sound");
    if (s.file !== undefined && s.file !== null && s.file === "") out.push("empty file");
    else if (s.sound === "file" && !s.file) out.push("a file sound needs a file");
    if (outside(s.gain, 0, 2)) out.push("gain outside 0–2");
    if (s.gains && (s.gains.length !== s.at.length || s.gains.some((g) => outside(g, 0, 2))))
      out.push("per-hit gains");
    if (outside(s.maxSec, 0.1, 15)) out.push("maxSec outside 0.1–15");
    if (s.at.some((t) => !fin(t) || t < 0 || t >= total)) out.push("time outside the clip");
    item("sfx", i, out);
  });
  const transitions = edl.transitions ?? [];
  if (transitions.length > 64) problems.push("transitions: too many");
  transitions.forEach((t, i) => {
    const out: string[] = [];
    if (!TRANSITION_KINDS.includes(t.kind)) out.push("bad kind");
    if (t.strength !== undefined && t.strength !== "subtle" && t.strength !== "strong")
      out.push("bad strength");
    if (!fin(t.at) || t.at <= 0 || t.at >= total) out.push("time outside the clip");
    item("transitions", i, out);
  });
  const times = transitions
    .map((t) => t.at)
    .filter(fin)
    .sort((a, b) => a - b);
  if (times.some((t, i) => i > 0 && t - times[i - 1]! < 0.4))
    problems.push("transitions: two too close together");
  const freezes = edl.freezes ?? [];
  if (freezes.length > 16) problems.push("freezes: too many");
  freezes.forEach((f, i) => {
    const out: string[] = [];
    if (!fin(f.at) || f.at < 0 || f.at > total + 0.001) out.push("time outside the clip");
    if (!fin(f.duration) || f.duration < 0.3 || f.duration > 3) out.push("bad duration");
    if (f.image && !IMAGE.test(f.image)) out.push("callout must be an image");
    if (f.focus && (outside(f.focus.x, 0, 1) || outside(f.focus.y, 0, 1)))
      out.push("focus outside the frame");
    item("freezes", i, out);
  });
  const spans = [...freezes]
    .filter((f) => fin(f.at) && fin(f.duration))
    .sort((a, b) => a.at - b.at);
  if (spans.some((f, i) => i > 0 && f.at < spans[i - 1]!.at + spans[i - 1]!.duration - 0.001))
    problems.push("freezes: two overlap");
  const fx = edl.voiceFx ?? [];
  if (fx.length > 32) problems.push("voiceFx: too many");
  fx.forEach((v, i) => {
    const out: string[] = [];
    if (!VOICE_EFFECT_NAMES.includes(v.effect)) out.push("bad effect");
    if (!fin(v.start) || !fin(v.end) || v.start < 0 || v.start >= total || v.end > total + 0.05)
      out.push("outside the clip");
    else if (v.end - v.start < 0.1 || v.end - v.start > 60) out.push("length outside 0.1–60 s");
    item("voiceFx", i, out);
  });
  const fxSorted = [...fx]
    .filter((v) => fin(v.start) && fin(v.end))
    .sort((a, b) => a.start - b.start);
  if (fxSorted.some((v, i) => i > 0 && v.start < fxSorted[i - 1]!.end))
    problems.push("voiceFx: two overlap");
  return problems;
}

/** The indexes of a group: runs of consecutive ones as "a–b", joined by ", ". */
function indexText(indexes: number[]): string {
  const sorted = [...new Set(indexes)].sort((a, b) => a - b);
  const parts: string[] = [];
  for (let i = 0; i < sorted.length; i++) {
    let j = i;
    while (j + 1 < sorted.length && sorted[j + 1] === sorted[j]! + 1) j++;
    parts.push(j > i ? `${sorted[i]}–${sorted[j]}` : String(sorted[i]));
    i = j;
  }
  return parts.join(", ");
}

/** One message of the problems: list items grouped by list and text, under the Thai heading. */
export function describeEdlProblems(problems: readonly string[]): string {
  interface Group {
    list?: string;
    text: string;
    indexes: number[];
  }
  const groups: Group[] = [];
  for (const p of problems) {
    const m = /^([A-Za-z]+)\[(\d+)\]: (.*)$/.exec(p);
    if (!m) {
      groups.push({ text: p, indexes: [] });
      continue;
    }
    const [, list, index, text] = m;
    const found = groups.find((g) => g.list === list && g.text === text);
    if (found) found.indexes.push(Number(index));
    else groups.push({ list: list!, text: text!, indexes: [Number(index)] });
  }
  const parts = groups.map((g) => {
    if (g.list === undefined) return g.text;
    const count = new Set(g.indexes).size;
    return `${g.list}[${indexText(g.indexes)}]: ${g.text}${count > 1 ? ` (${count} รายการ)` : ""}`;
  });
  return `${thEdit.edl.invalid}${parts.join("; ")}`;
}
