// Choosing a cover frame: where to sample a clip, which source picture a timeline time shows, and
// how good each sampled picture is as a cover (sharp, well exposed, a person in view, no text over
// the face).

import { thCover } from "../../i18n/thCover";

const r3 = (x: number) => Math.round(x * 1000) / 1000;

/**
 * `n` times spread over `from`..`to`, kept a little off both ends (where cuts and fades sit);
 * one time in the middle when there is no span to spread over.
 */
export function frameTimes(from: number, to: number, n: number): number[] {
  const start = Math.max(0, from);
  const end = Math.max(start, to);
  const span = end - start;
  if (n <= 1 || span < 0.05) return [r3(start + span / 2)];
  const inset = Math.min(0.15, span / (2 * n));
  const a = start + inset;
  const b = end - inset;
  return Array.from({ length: n }, (_, i) => r3(a + ((b - a) * i) / (n - 1)));
}

export interface SourceRange {
  source: string;
  start: number;
  end: number;
}

/** The source picture a timeline time shows, or nothing past the timeline's end. */
export function timelineToSource(
  ranges: readonly SourceRange[],
  t: number,
): { source: string; t: number } | undefined {
  let at = 0;
  for (let i = 0; i < ranges.length; i++) {
    const range = ranges[i]!;
    const length = Math.max(0, range.end - range.start);
    const last = i === ranges.length - 1;
    if (t < at + length || last) {
      if (last && t > at + length + 1e-6) return undefined;
      return { source: range.source, t: r3(range.start + Math.max(0, t - at)) };
    }
    at += length;
  }
  return undefined;
}

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface FrameMetrics {
  sharpness: number;
  brightness: number;
  dark: number;
  bright: number;
  skin: number;
  subject?: Box;
}

/** Sharpness, exposure and the likeliest person (the largest, highest skin region) of a picture. */
export function frameMetrics(rgba: ArrayLike<number>, width: number, height: number): FrameMetrics {
  const n = width * height;
  const lum = new Float32Array(n);
  const skin = new Uint8Array(n);
  let sum = 0;
  let dark = 0;
  let bright = 0;
  let skinCount = 0;
  for (let i = 0; i < n; i++) {
    const r = rgba[i * 4]!;
    const g = rgba[i * 4 + 1]!;
    const b = rgba[i * 4 + 2]!;
    const y = 0.299 * r + 0.587 * g + 0.114 * b;
    lum[i] = y;
    sum += y;
    if (y < 16) dark++;
    if (y > 240) bright++;
    const cb = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
    const cr = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
    if (y > 50 && cb >= 77 && cb <= 127 && cr >= 142 && cr <= 173 && r > g && r > b) {
      skin[i] = 1;
      skinCount++;
    }
  }
  // Variance of the 4-neighbour Laplacian over the inner pixels.
  let lapSum = 0;
  let lapSq = 0;
  let inner = 0;
  for (let y = 1; y < height - 1; y++) {
    for (let x = 1; x < width - 1; x++) {
      const i = y * width + x;
      const v = lum[i - 1]! + lum[i + 1]! + lum[i - width]! + lum[i + width]! - 4 * lum[i]!;
      lapSum += v;
      lapSq += v * v;
      inner++;
    }
  }
  const mean = inner ? lapSum / inner : 0;
  const out: FrameMetrics = {
    sharpness: inner ? lapSq / inner - mean * mean : 0,
    brightness: n ? sum / n / 255 : 0,
    dark: n ? dark / n : 0,
    bright: n ? bright / n : 0,
    skin: n ? skinCount / n : 0,
  };
  if (out.skin > 0.002) {
    const subject = skinSubject(skin, width, height);
    if (subject) out.subject = subject;
  }
  return out;
}

function skinSubject(skin: Uint8Array, width: number, height: number): Box | undefined {
  const n = width * height;
  const seen = new Uint8Array(n);
  const stack = new Int32Array(n);
  const minSize = 0.0015 * n;
  let best: { score: number; box: Box } | undefined;
  for (let start = 0; start < n; start++) {
    if (!skin[start] || seen[start]) continue;
    let top = 0;
    stack[top++] = start;
    seen[start] = 1;
    let size = 0;
    let x0 = width;
    let y0 = height;
    let x1 = -1;
    let y1 = -1;
    while (top > 0) {
      const i = stack[--top]!;
      size++;
      const x = i % width;
      const y = (i - x) / width;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
      const next = [x > 0 ? i - 1 : -1, x < width - 1 ? i + 1 : -1, i - width, i + width];
      for (const j of next) {
        if (j >= 0 && j < n && skin[j] && !seen[j]) {
          seen[j] = 1;
          stack[top++] = j;
        }
      }
    }
    if (size < minSize) continue;
    const box = {
      x: x0 / width,
      y: y0 / height,
      w: (x1 - x0 + 1) / width,
      h: (y1 - y0 + 1) / height,
    };
    const score = size * (1.2 - (box.y + box.h / 2));
    if (!best || score > best.score) best = { score, box };
  }
  return best?.box;
}

export interface ScoredFrame<F> {
  frame: F;
  score: number;
  notes: string[];
}

function overlapShare(subject: Box, text: Box): number {
  const w = Math.min(subject.x + subject.w, text.x + text.w) - Math.max(subject.x, text.x);
  const h = Math.min(subject.y + subject.h, text.y + text.h) - Math.max(subject.y, text.y);
  const area = subject.w * subject.h;
  return w > 0 && h > 0 && area > 0 ? (w * h) / area : 0;
}

/** The frames ranked as covers, best first (ties keep their order), with why each lost points. */
export function scoreFrames<F extends { metrics: FrameMetrics }>(
  frames: readonly F[],
  textBox?: Box,
): ScoredFrame<F>[] {
  const sharpest = Math.max(0, ...frames.map((f) => f.metrics.sharpness));
  const anySubject = frames.some((f) => f.metrics.subject);
  const scored = frames.map((frame, index) => {
    const m = frame.metrics;
    const sharp = sharpest > 0 ? Math.sqrt(Math.max(0, m.sharpness) / sharpest) : 1;
    let exposure =
      m.brightness < 0.42
        ? m.brightness / 0.42
        : m.brightness > 0.6
          ? 1 - (m.brightness - 0.6) / 0.4
          : 1;
    exposure = Math.max(0, exposure - Math.min(0.6, 1.5 * m.dark + 2 * m.bright));
    let subject = 1;
    if (anySubject) {
      const s = m.subject;
      subject = s
        ? 0.6 * Math.min(1, (s.w * s.h) / 0.04) +
          0.4 * (1 - Math.min(1, 1.6 * Math.abs(s.x + s.w / 2 - 0.5)))
        : 0;
    }
    const overlap = m.subject && textBox ? overlapShare(m.subject, textBox) : 0;
    const score =
      Math.round(1000 * (0.5 * sharp + 0.22 * exposure + 0.18 * subject + 0.1 * (1 - overlap))) /
      10;
    const notes: string[] = [];
    if (sharp < 0.75) notes.push(thCover.frames.blurry);
    if (exposure < 0.6)
      notes.push(m.brightness < 0.42 ? thCover.frames.dark : thCover.frames.bright);
    if (anySubject && !m.subject) notes.push(thCover.frames.noPerson);
    if (overlap > 0.2) notes.push(thCover.frames.textOnFace);
    return { frame, score, notes, index };
  });
  scored.sort((a, b) => b.score - a.score || a.index - b.index);
  return scored.map(({ frame, score, notes }) => ({ frame, score, notes }));
}
