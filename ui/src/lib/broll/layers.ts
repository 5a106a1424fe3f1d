// B-roll layers over speech: one entry per storyboard slot of a footage clip, how the speaker stays
// in view (not at all, in a bubble, or cut out in front), playback speed, and the edit list's
// `broll` overlays with their warnings.

import { creditLine } from "../../bridge/broll";
import type { FaceBubble, Overlay } from "../../bridge/commands.gen";
import type { BrollSlot, CutRange, ScenePlan } from "../cut";
import type { BrollEntryAsset, StockCredit } from "../visuals/autoBroll";
import type { Clip, FootageItem } from "../project/types";
import { thEdit } from "../../i18n/thEdit";
import { isJsonRecord } from "../json/record";

export type BrollSpeed = "normal" | "slow" | "ramp" | "fast";
export type BubbleCorner = "auto" | "top-left" | "top-right" | "bottom-left" | "bottom-right";
export type BrollLayout = "full" | "bubble" | "matte";

export interface BrollEntry {
  id: string;
  sceneId: string;
  keyword: string;
  query: string;
  offsetSec: number;
  durationSec: number;
  matte?: boolean;
  bubble?: boolean;
  bubbleCorner?: BubbleCorner;
  bubbleShape?: "rounded" | "circle";
  zoom: number;
  speed?: BrollSpeed;
  asset?: BrollEntryAsset & { kind: "stock" | "own" | "local" };
  line?: string;
  fill?: boolean;
  userAdded?: boolean;
  skip?: boolean;
  auto?: boolean;
  autoError?: string;
  /** How the automatic pick found the picture. */
  found?: string;
  /** Why the creator's own clips were not used for this slot. */
  ownNote?: string;
}

export const MIN_BROLL_SEC = 0.8;
export const DEFAULT_BROLL_ZOOM = 1.15;
const MATTE_TOLERANCE = 0.002;
const r3 = (x: number) => Math.round(x * 1000) / 1000;
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function brollLayout(entry: Pick<BrollEntry, "matte" | "bubble">): BrollLayout {
  return entry.matte ? "matte" : entry.bubble ? "bubble" : "full";
}

/** Source seconds a slot of `d` seconds needs at a speed. */
export function sourceSecondsNeeded(speed: BrollSpeed | undefined, d: number): number {
  return speed === "slow" ? 0.5 * d : speed === "fast" ? 2 * d : speed === "ramp" ? 1.075 * d : d;
}

/** Source position at output time `t` of a slot of length `n`. */
export function sourcePosition(speed: BrollSpeed | undefined, t: number, n: number): number {
  const x = clamp(t, 0, n);
  if (speed === "slow") return 0.5 * x;
  if (speed === "fast") return 2 * x;
  if (speed === "ramp") {
    if (x < 0.35 * n) return 2 * x;
    if (x < 0.45 * n) return 0.7 * n + (x - 0.35 * n);
    return 0.8 * n + 0.5 * (x - 0.45 * n);
  }
  return x;
}

/** Playback rate at output time `t`. */
export function playbackRate(speed: BrollSpeed | undefined, t: number, n: number): number {
  if (speed === "slow") return 0.5;
  if (speed === "fast") return 2;
  if (speed === "ramp") return t < 0.35 * n ? 2 : t < 0.45 * n ? 1 : 0.5;
  return 1;
}

const STILL = /\.(png|jpe?g|webp|bmp)$/i;

/** Whether an entry's speed applies; a picture or a clip too short plays at normal speed with a note. */
export function speedCheck(entry: BrollEntry): {
  speed?: Exclude<BrollSpeed, "normal">;
  note?: string;
} {
  const speed = entry.speed;
  if (!speed || speed === "normal" || !entry.asset) return {};
  if (STILL.test(entry.asset.relPath ?? entry.asset.path)) return { note: thEdit.broll.stillSpeed };
  const remaining = entry.asset.durationSec - (entry.asset.fileStart ?? 0);
  const needed = sourceSecondsNeeded(speed, entry.durationSec);
  if (remaining + 0.05 < needed)
    return { note: thEdit.broll.tooShort(remaining.toFixed(1), needed.toFixed(1)) };
  return { speed };
}

export interface BrollLook {
  /** Subtitles' position: `top`, `middle` or `bottom`. */
  captions?: string;
  /** The logo's corner when the logo is on. */
  logoCorner?: string;
  bubbleDefault?: boolean;
  matteDefault?: boolean;
}

/** A corner from `tl`/`tr`/`bl`/`br` or a Thai corner name. */
export function readCorner(value: string | undefined): "tl" | "tr" | "bl" | "br" | undefined {
  if (!value) return undefined;
  if (["tl", "tr", "bl", "br"].includes(value)) return value as "tl" | "tr" | "bl" | "br";
  const bottom = value.includes("ล่าง");
  const right = value.includes("ขวา");
  const left = value.includes("ซ้าย");
  if (!right && !left) return undefined;
  return `${bottom ? "b" : "t"}${right ? "r" : "l"}` as "tl" | "tr" | "bl" | "br";
}

/** The bubble's default corner: opposite the captions, on the right unless the logo is there. */
export function defaultBubbleCorner(look: BrollLook): Exclude<BubbleCorner, "auto"> {
  const vertical = look.captions === "top" ? "bottom" : "top";
  const logo = readCorner(look.logoCorner);
  const rightCorner = `${vertical === "top" ? "t" : "b"}r`;
  return `${vertical}-${logo === rightCorner ? "left" : "right"}` as Exclude<BubbleCorner, "auto">;
}

/** The bubble of an entry for the edit list. */
export function bubbleOf(
  entry: BrollEntry,
  look: BrollLook,
  focus?: { x: number; y: number },
): FaceBubble {
  const corner =
    entry.bubbleCorner && entry.bubbleCorner !== "auto"
      ? entry.bubbleCorner
      : defaultBubbleCorner(look);
  const bubble: FaceBubble = { corner };
  if (entry.bubbleShape === "rounded") bubble.shape = "rounded";
  if (focus && (focus.x !== 0.5 || focus.y !== 0.4)) bubble.focus = { x: focus.x, y: focus.y };
  return bubble;
}

/** The bubble's box in a frame, as fractions of its width and height (size: of the width). */
export function bubbleGeometry(
  frame: { width: number; height: number },
  corner: Exclude<BubbleCorner, "auto">,
  size = 0.34,
) {
  const { width: W, height: H } = frame;
  const d = Math.max(2, 2 * Math.round((Math.min(W, H) * clamp(size, 0.2, 0.5)) / 2));
  const mx = Math.round(0.045 * W);
  const left = corner.endsWith("left") ? mx : W - mx - d;
  const top = corner.startsWith("top") ? Math.round(0.09 * H) : H - Math.round(0.24 * H) - d;
  return { x: left / W, y: top / H, size: d / W };
}

/** The bubble's scale `elapsed` seconds into a window of `length`: pops in, shrinks away at the end. */
export function bubbleScale(elapsed: number, length: number): number {
  const s = 1.70158;
  const p = clamp(elapsed / 0.22, 0, 1);
  const pop = 1 + (s + 1) * (p - 1) ** 3 + s * (p - 1) ** 2;
  const q = clamp((length - elapsed) / 0.16, 0, 1);
  const value = pop * q * q * (3 - 2 * q);
  return value < 1e-9 ? 0 : value;
}

/** An entry fitted to its scene of length `n`. */
export function normalizeEntry(entry: BrollEntry, n: number): BrollEntry {
  const duration = r3(clamp(entry.durationSec || 3, Math.min(MIN_BROLL_SEC, n), n));
  return {
    ...entry,
    durationSec: duration,
    offsetSec: r3(clamp(entry.offsetSec || 0, 0, n - duration)),
    zoom: r3(clamp(entry.zoom || DEFAULT_BROLL_ZOOM, 1, 2)),
  };
}

function readEntry(raw: unknown): BrollEntry | undefined {
  if (!isJsonRecord(raw) || typeof raw.id !== "string" || typeof raw.sceneId !== "string")
    return undefined;
  return {
    keyword: "",
    query: "",
    offsetSec: 0,
    durationSec: 3,
    zoom: DEFAULT_BROLL_ZOOM,
    ...(raw as Partial<BrollEntry>),
    id: raw.id,
    sceneId: raw.sceneId,
  };
}

function scenePlans(clip: Clip): ScenePlan[] {
  const plans = clip.board?.plans;
  return Array.isArray(plans)
    ? plans.filter(
        (p): p is ScenePlan =>
          isJsonRecord(p) && typeof p.sceneId === "string" && Array.isArray(p.ranges),
      )
    : [];
}

/** Entries of a clip from its storyboard's slots and its saved entries, sorted by start. */
export function clipBrollEntries(
  clip: Clip,
  footage: readonly FootageItem[],
  look: BrollLook = {},
): BrollEntry[] {
  const saved = (Array.isArray(clip.broll) ? clip.broll : [])
    .map(readEntry)
    .filter((e): e is BrollEntry => !!e);
  const out: { entry: BrollEntry; at: number }[] = [];
  for (const plan of scenePlans(clip)) {
    const n = plan.outEnd - plan.outStart;
    if (!(n > 0)) continue;
    const speech = plan.ranges.some(
      (r) => footage.find((f) => f.id === r.source)?.media?.hasAudio !== false,
    );
    const named = new Set<string>();
    for (const slot of plan.brollSlots as BrollSlot[]) {
      named.add(slot.key);
      const own = saved.find((e) => e.id === slot.key);
      let entry: BrollEntry;
      if (own) entry = own.line === slot.line ? own : { ...own, line: slot.line };
      else {
        const ownClip = slot.own ? footage.find((f) => f.id === slot.own!.sourceId) : undefined;
        const matte = !slot.own && speech && look.matteDefault === true;
        entry = {
          id: slot.key,
          sceneId: plan.sceneId,
          keyword: slot.keyword,
          query: slot.query,
          offsetSec: slot.start - plan.outStart,
          durationSec: slot.end - slot.start,
          zoom: slot.own ? 1 : DEFAULT_BROLL_ZOOM,
          line: slot.line,
          ...(matte ? { matte: true } : {}),
          ...(!slot.own && speech && !matte && (slot.look === "bubble" || look.bubbleDefault)
            ? { bubble: true }
            : {}),
          ...(slot.speed ? { speed: slot.speed } : {}),
          ...(slot.fill ? { fill: true } : {}),
        };
        if (slot.own && ownClip?.media?.path) {
          entry.asset = {
            kind: "own",
            path: ownClip.media.path,
            label: ownClip.name || ownClip.media.path.split(/[\\/]/).pop() || "",
            durationSec: ownClip.media.durationSec,
            sourceId: ownClip.id,
            fileStart: slot.own.start,
          };
        }
      }
      const normalized = normalizeEntry(entry, n);
      out.push({ entry: normalized, at: plan.outStart + normalized.offsetSec });
    }
    for (const e of saved) {
      if (e.sceneId !== plan.sceneId || named.has(e.id) || !(e.userAdded || e.asset)) continue;
      const normalized = normalizeEntry(e, n);
      out.push({ entry: normalized, at: plan.outStart + normalized.offsetSec });
    }
  }
  return out.sort((a, b) => a.at - b.at).map((x) => x.entry);
}

export interface BrollOverlays {
  overlays: Overlay[];
  warnings: string[];
  cutaways: number;
}

function labelOf(entry: BrollEntry, start: number): string {
  return entry.keyword ? thEdit.broll.atWord(entry.keyword) : thEdit.broll.atTime(start.toFixed(1));
}

/**
 * The edit list's b-roll layers: each entry with a picture (its scene's b-roll on) at its place;
 * a cut-out speaker needs the whole stretch inside one edit range (else it is shortened to what
 * stays in its range when that is at least 0.8 s, else shown full frame).
 */
export function brollOverlays(input: {
  entries: readonly BrollEntry[];
  plans: readonly { sceneId: string; outStart: number }[];
  ranges: readonly CutRange[];
  brollOff?: ReadonlySet<string>;
  look?: BrollLook;
  focusOf?: (entry: BrollEntry) => { x: number; y: number } | undefined;
}): BrollOverlays {
  const overlays: Overlay[] = [];
  const warnings: string[] = [];
  let cutaways = 0;
  const starts: number[] = [];
  let at = 0;
  for (const r of input.ranges) {
    starts.push(at);
    at += r.end - r.start;
  }
  for (const entry of input.entries) {
    if (!entry.asset || entry.skip || input.brollOff?.has(entry.sceneId)) continue;
    const plan = input.plans.find((p) => p.sceneId === entry.sceneId);
    if (!plan) continue;
    const start = r3(plan.outStart + entry.offsetSec);
    let duration = r3(entry.durationSec);
    const label = labelOf(entry, start);
    const check = speedCheck(entry);
    if (check.note) warnings.push(thEdit.broll.warning(label, check.note));
    const file = entry.asset.relPath ?? entry.asset.path;
    if (entry.matte) {
      const index = input.ranges.findIndex(
        (_, i) =>
          start >= starts[i]! - MATTE_TOLERANCE &&
          start < starts[i]! + (input.ranges[i]!.end - input.ranges[i]!.start) - MATTE_TOLERANCE,
      );
      const range = input.ranges[index];
      if (range) {
        const rangeEnd = starts[index]! + (range.end - range.start);
        if (start + duration > rangeEnd + MATTE_TOLERANCE) {
          const left = r3(rangeEnd - start);
          if (left >= MIN_BROLL_SEC) {
            warnings.push(thEdit.broll.shortened(label, left.toFixed(1)));
            duration = left;
          } else duration = -1;
        }
        if (duration > 0) {
          const from = r3(range.start + (start - starts[index]!));
          overlays.push({
            file,
            startInOutput: start,
            duration,
            kind: "broll",
            matteOf: { source: range.source, start: from, end: r3(from + duration) },
            zoom: entry.zoom,
          });
          cutaways += 1;
          continue;
        }
      }
      warnings.push(thEdit.broll.crossesCut(label));
      duration = r3(entry.durationSec);
    }
    const overlay: Overlay = { file, startInOutput: start, duration, kind: "broll" };
    if (entry.asset.kind === "own" && entry.asset.fileStart !== undefined)
      overlay.fileStart = entry.asset.fileStart;
    if (entry.bubble && !entry.matte)
      overlay.bubble = bubbleOf(entry, input.look ?? {}, input.focusOf?.(entry));
    if (check.speed) overlay.speed = check.speed;
    if (entry.zoom !== 1) overlay.zoom = entry.zoom;
    overlays.push(overlay);
  }
  return { overlays, warnings, cutaways };
}

/** An entry moved or resized inside its scene, between its neighbours. */
export function dragEntry(
  entries: readonly BrollEntry[],
  id: string,
  sceneLength: number,
  delta: number,
  edge: "move" | "start" | "end",
): BrollEntry[] {
  const entry = entries.find((e) => e.id === id);
  if (!entry) return [...entries];
  const same = entries.filter((e) => e.sceneId === entry.sceneId && e.id !== id);
  const before = same.filter(
    (e) => e.offsetSec < entry.offsetSec || (e.offsetSec === entry.offsetSec && e.id < id),
  );
  const after = same.filter((e) => !before.includes(e));
  const spaceStart = Math.max(0, ...before.map((e) => e.offsetSec + e.durationSec));
  const spaceEnd = Math.min(sceneLength, ...after.map((e) => e.offsetSec));
  const free = spaceEnd - spaceStart;
  const minimum = Math.min(MIN_BROLL_SEC, free);
  const round = (x: number) => r3(Math.round(x * 10) / 10);
  let offset = entry.offsetSec;
  let duration = entry.durationSec;
  const end = offset + duration;
  if (edge === "move") {
    duration = Math.min(duration, free);
    offset = clamp(offset + delta, spaceStart, spaceEnd - duration);
  } else if (edge === "start") {
    offset = clamp(offset + delta, spaceStart, end - minimum);
    duration = end - offset;
  } else {
    duration = clamp(end + delta, offset + minimum, spaceEnd) - offset;
  }
  return entries.map((e) =>
    e.id === id ? { ...e, offsetSec: round(offset), durationSec: round(duration) } : e,
  );
}

/** Entries with one removed: an added one is deleted, a slot's is marked skipped without its picture. */
export function removeEntry(entries: readonly BrollEntry[], id: string): BrollEntry[] {
  return entries.flatMap((e) => {
    if (e.id !== id) return [e];
    if (e.userAdded) return [];
    const { asset: _asset, auto: _auto, autoError: _error, ...rest } = e;
    return [{ ...rest, skip: true }];
  });
}

/** A new entry in a scene: the first free "{scene}:user-{n}" id, 30 % in, 3 s long. */
export function addEntry(
  entries: readonly BrollEntry[],
  sceneId: string,
  sceneLength: number,
  opts: { matte?: boolean; bubble?: boolean } = {},
): BrollEntry[] {
  let n = 1;
  while (entries.some((e) => e.id === `${sceneId}:user-${n}`)) n += 1;
  const entry = normalizeEntry(
    {
      id: `${sceneId}:user-${n}`,
      sceneId,
      keyword: "",
      query: "",
      offsetSec: 0.3 * sceneLength,
      durationSec: 3,
      zoom: DEFAULT_BROLL_ZOOM,
      userAdded: true,
      ...(opts.matte ? { matte: true } : {}),
      ...(!opts.matte && opts.bubble ? { bubble: true } : {}),
    },
    sceneLength,
  );
  return [...entries, entry];
}

const PROVIDERS: Readonly<Record<string, string>> = {
  pexels: "Pexels",
  pixabay: "Pixabay",
  wikimedia: "Wikimedia Commons",
  openverse: "Openverse",
};

function creditOf(credit: StockCredit): string {
  return creditLine({
    provider: credit.provider,
    author: credit.author,
    pageUrl: credit.pageUrl,
    license: credit.license,
    kind: credit.kind ?? "video",
    ...(credit.title ? { title: credit.title } : {}),
    ...(credit.licenseUrl ? { licenseUrl: credit.licenseUrl } : {}),
    ...(credit.site ? { site: credit.site } : {}),
  });
}

/** The credit lines of the stock pictures a clip uses, and the heading above them. */
export function brollCreditLines(
  entries: readonly BrollEntry[],
  stored: readonly { file?: string; line?: string }[] = [],
): { heading: string; lines: string[] } {
  const lines: string[] = [];
  const providers: string[] = [];
  let allPexelsVideo = true;
  for (const entry of entries) {
    const asset = entry.asset;
    if (!asset || asset.kind !== "stock") continue;
    const found = stored.find((s) => s.file && (s.file === asset.path || s.file === asset.relPath));
    const line = found?.line ?? (asset.credit ? creditOf(asset.credit) : undefined);
    if (line && !lines.includes(line)) lines.push(line);
    const provider = asset.credit?.provider;
    if (provider && PROVIDERS[provider] && !providers.includes(PROVIDERS[provider]!))
      providers.push(PROVIDERS[provider]!);
    if (provider !== "pexels" || asset.credit?.kind === "image") allPexelsVideo = false;
  }
  const heading =
    lines.length === 0 || allPexelsVideo
      ? thEdit.broll.pexelsHeading
      : thEdit.broll.heading(providers.join(", "));
  return { heading, lines };
}

/** A post description with the credits added (unchanged when they are there already). */
export function addCredits(
  description: string,
  credits: { heading: string; lines: string[] },
): string {
  if (
    credits.lines.length === 0 ||
    description.includes(credits.heading) ||
    description.includes(thEdit.broll.pexelsHeading)
  )
    return description;
  return `${description.trimEnd()}\n\n${credits.heading}\n${credits.lines.join("\n")}`;
}

/** m:ss.s of a timeline position. */
export function timelineLabel(seconds: number): string {
  const m = Math.floor(seconds / 60);
  return `${m}:${(seconds - m * 60).toFixed(1).padStart(4, "0")}`;
}
