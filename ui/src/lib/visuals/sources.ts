// The registry of picture sources a voice-over scene can take its visual from. Stock and the
// creator's own clips pick automatically; files are chosen by hand. Cards, animations and
// screen recordings register themselves from their own modules.
import { newJobId, normalizeError, type PageError } from "../../bridge";
import {
  brollDownload,
  brollSearch,
  creditLine,
  type BrollAsset,
  type BrollResult,
} from "../../bridge/broll";
import type { Ratio } from "../project/types";
import { findFailure, type BrollFinder, type StockDownloadFn, type StockSearchFn } from "./finder";
import { planFromLine, type BrollPlan } from "./ladder";
import { bestOwnMatch, bestWindow, isOwnKeyOf, ownKey, type OwnClip } from "./ownClips";
import { stockKey, type FrameSize, type Orientation } from "./scoring";
import { enabledStockSources, type MediaKind } from "./stockSources";

export type VisualKind = "video" | "image" | "card";
export type VisualSourceId = "stock" | "own" | "local" | "image" | "screen" | "card" | "animation";
export type ImageMotion = "zoom-in" | "zoom-out" | "pan-right" | "pan-left" | "pan-up" | "pan-down";

/** The picture of a voice-over scene. Sources add fields of their own. */
export interface SceneVisual {
  kind: VisualKind;
  source: VisualSourceId | string;
  label: string;
  path?: string;
  relPath?: string;
  key?: string;
  credit?: string;
  startSec?: number;
  durationSec?: number;
  width?: number;
  height?: number;
  motion?: ImageMotion;
  found?: string;
  [more: string]: unknown;
}

/** What a source sees of the scene it picks for. */
export interface VisualScene {
  id: string;
  text: string;
  query?: string;
  keyword?: string;
  visualHint?: string;
  beat?: string;
  [more: string]: unknown;
}

export interface VisualContext {
  /** Project folder; downloads go there. Stock needs it. */
  projectDir?: string;
  /** Seconds the scene shows its picture. */
  neededSec: number;
  /** Position of the scene in the clip, from 0, and the number of scenes. */
  position?: number;
  count?: number;
  ratio?: Ratio;
  output: FrameSize;
  orientation: Orientation;
  ownClips?: readonly OwnClip[];
  /** The AI's search plan for this scene, when one was made. */
  plan?: BrollPlan;
  /** Keys of visuals already used in this clip; no visual is used twice. */
  usedKeys?: ReadonlySet<string>;
  /** Keys the creator turned down for this scene. */
  skipKeys?: ReadonlySet<string>;
  /** Keys used in the channel's other clips (key → project title). */
  avoidKeys?: ReadonlyMap<string, string>;
  finder?: BrollFinder;
  search?: StockSearchFn;
  download?: StockDownloadFn;
  newJobId?: () => string;
  [more: string]: unknown;
}

export interface VisualSource {
  id: string;
  label: string;
  kinds: readonly MediaKind[];
  auto?: (scene: VisualScene, context: VisualContext) => Promise<SceneVisual | undefined>;
  available?: () => boolean;
  /** Chosen by hand only; never tried automatically. */
  manual?: boolean;
}

export const IMAGE_EXTENSIONS: readonly string[] = ["jpg", "jpeg", "png", "webp", "bmp"];

const registry = new Map<string, VisualSource>();

/** Adds a source, or replaces the one with the same id in its place. */
export function registerVisualSource(source: VisualSource): void {
  registry.set(source.id, source);
}

export function getVisualSource(id: string): VisualSource | undefined {
  return registry.get(id);
}

/** Every registered source in registration order. */
export function visualSources(): VisualSource[] {
  return [...registry.values()];
}

const isAutomatic = (source: VisualSource): boolean =>
  source.auto !== undefined && source.manual !== true;

const isAvailable = (source: VisualSource): boolean => source.available?.() ?? true;

/** Ids of the sources that can pick on their own right now. */
export function autoSourceIds(): string[] {
  return visualSources()
    .filter((source) => isAutomatic(source) && isAvailable(source))
    .map((source) => source.id);
}

/**
 * A visual for the scene: its hinted source first, then stock. A source that fails does not
 * stop the next one; when none finds anything the first failure is passed on, and a
 * cancellation is passed on at once.
 */
export async function autoVisual(
  scene: VisualScene,
  context: VisualContext,
): Promise<SceneVisual | undefined> {
  const order = [scene.visualHint, "stock"].filter(
    (id, index, all): id is string => typeof id === "string" && all.indexOf(id) === index,
  );
  let failure: PageError | undefined;
  for (const id of order) {
    const source = registry.get(id);
    if (!source?.auto || !isAutomatic(source) || !isAvailable(source)) continue;
    try {
      const visual = await source.auto(scene, context);
      if (visual) return visual;
    } catch (error) {
      const record = normalizeError(error);
      if (record.code === "cancelled") throw record;
      failure ??= record;
    }
  }
  if (failure) throw failure;
  return undefined;
}

function fileName(path: string): string {
  const parts = path.split(/[\\/]/u);
  return parts[parts.length - 1] ?? path;
}

const extensionOf = (path: string): string => {
  const name = fileName(path);
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
};

export const isImagePath = (path: string): boolean => IMAGE_EXTENSIONS.includes(extensionOf(path));

/** A file the creator chose: a still with a slow zoom, or a clip from its start. */
export function visualFromFile(
  path: string,
  probe: { durationSec?: number; width?: number; height?: number } = {},
): SceneVisual {
  const base = {
    path,
    label: fileName(path),
    key: `file:${path}`,
    ...(probe.width ? { width: probe.width } : {}),
    ...(probe.height ? { height: probe.height } : {}),
  };
  if (isImagePath(path)) return { ...base, kind: "image", source: "image", motion: "zoom-in" };
  return {
    ...base,
    kind: "video",
    source: "local",
    startSec: 0,
    ...(probe.durationSec ? { durationSec: probe.durationSec } : {}),
  };
}

/** A downloaded stock hit as a scene visual. */
export function visualFromStock(
  result: BrollResult,
  asset: BrollAsset,
  found?: string,
): SceneVisual {
  const image = (result.kind ?? "video") === "image";
  const relPath = typeof asset.relPath === "string" ? asset.relPath : undefined;
  const visual: SceneVisual = {
    kind: image ? "image" : "video",
    source: "stock",
    label: result.author,
    path: asset.path,
    ...(relPath ? { relPath } : {}),
    key: stockKey(result),
    credit: creditLine(result),
    width: result.width,
    height: result.height,
  };
  if (image) visual.motion = "zoom-in";
  else {
    visual.startSec = 0;
    visual.durationSec = asset.durationSec > 0 ? asset.durationSec : result.durationSec;
  }
  if (found) visual.found = found;
  return visual;
}

const EMPTY_SET: ReadonlySet<string> = new Set();
const EMPTY_MAP: ReadonlyMap<string, string> = new Map();

async function pickStockWithFinder(
  scene: VisualScene,
  context: VisualContext,
  finder: BrollFinder,
  projectDir: string,
): Promise<SceneVisual | undefined> {
  const plan =
    context.plan ?? planFromLine({ line: scene.text, keyword: scene.keyword, query: scene.query });
  const answer = await finder.find({
    id: scene.id,
    line: scene.text,
    keyword: scene.keyword ?? "",
    plan,
    used: context.usedKeys ?? EMPTY_SET,
    skip: context.skipKeys ?? EMPTY_SET,
    orientation: context.orientation,
    neededSec: context.neededSec,
    output: context.output,
    avoid: context.avoidKeys ?? EMPTY_MAP,
    kind: "video",
  });
  const failure = findFailure(answer);
  if (failure) throw failure;
  if (!answer.pick) return undefined;
  const { result, found } = answer.pick;
  const download = context.download ?? brollDownload;
  const jobId = (context.newJobId ?? (() => newJobId("broll")))();
  const still = (result.kind ?? "video") === "image";
  const asset = await download(projectDir, result, jobId, context.output, still);
  return visualFromStock(result, asset, found);
}

async function pickStockBySearch(
  scene: VisualScene,
  context: VisualContext,
  projectDir: string,
): Promise<SceneVisual | undefined> {
  const query = (scene.query ?? "").trim();
  if (query === "") return undefined;
  const search = context.search ?? brollSearch;
  const sceneSec = context.neededSec;
  const minDurationSec = Math.min(4, Math.max(2, sceneSec / 2));
  const used = context.usedKeys ?? EMPTY_SET;
  const skip = context.skipKeys ?? EMPTY_SET;
  const avoid = context.avoidKeys ?? EMPTY_MAP;
  let failure: PageError | undefined;
  for (const source of enabledStockSources("video")) {
    let results: BrollResult[];
    try {
      const page = await search({
        query,
        source: source.id,
        kind: "video",
        orientation: context.orientation,
        minDurationSec,
        perPage: 15,
        page: 1,
      });
      results = page.results;
    } catch (error) {
      failure ??= normalizeError(error);
      continue;
    }
    const fresh = results.filter((result) => {
      const key = stockKey(result);
      return !used.has(key) && !skip.has(key);
    });
    if (fresh.length === 0) continue;
    const preferred = fresh.filter((result) => !avoid.has(stockKey(result)));
    const pool = preferred.length > 0 ? preferred : fresh;
    const chosen = pool.find((result) => result.durationSec >= sceneSec) ?? pool[0];
    const download = context.download ?? brollDownload;
    const jobId = (context.newJobId ?? (() => newJobId("broll")))();
    const asset = await download(projectDir, chosen, jobId, context.output, false);
    return visualFromStock(chosen, asset);
  }
  if (failure) throw failure;
  return undefined;
}

export const stockSource: VisualSource = {
  id: "stock",
  label: "ภาพ/วิดีโอสต็อก",
  kinds: ["video", "image"],
  async auto(scene, context) {
    const projectDir = context.projectDir;
    if (!projectDir) return undefined;
    if (context.finder) return pickStockWithFinder(scene, context, context.finder, projectDir);
    return pickStockBySearch(scene, context, projectDir);
  },
};

/** The best-matching own clip not used yet, over a stretch of its best window. */
export function pickOwnVisual(
  scene: Pick<VisualScene, "text">,
  context: Pick<VisualContext, "ownClips" | "usedKeys" | "neededSec">,
): SceneVisual | undefined {
  const used = [...(context.usedKeys ?? EMPTY_SET)];
  const free = (context.ownClips ?? []).filter(
    (clip) => clip.durationSec > 0 && !used.some((key) => isOwnKeyOf(key, clip.id)),
  );
  const match = bestOwnMatch(scene.text, free);
  if (!match) return undefined;
  const { clip } = match;
  const window = bestWindow(clip);
  const length = Math.min(Math.max(context.neededSec, 3), 6, window.end - window.start);
  const start = window.start;
  const end = Math.round((start + length) * 1000) / 1000;
  return {
    kind: "video",
    source: "own",
    label: clip.name,
    path: clip.path,
    relPath: clip.relPath ?? clip.path,
    key: ownKey(clip.id, start),
    startSec: start,
    durationSec: Math.round(length * 1000) / 1000,
    ...(clip.width ? { width: clip.width } : {}),
    ...(clip.height ? { height: clip.height } : {}),
    data: { sourceId: clip.id, end },
  };
}

export const ownFootageSource: VisualSource = {
  id: "own",
  label: "คลิปในโปรเจกต์นี้",
  kinds: ["video"],
  auto: (scene, context) => Promise.resolve(pickOwnVisual(scene, context)),
};

export const localVideoSource: VisualSource = {
  id: "local",
  label: "คลิปของฉัน",
  kinds: ["video"],
  manual: true,
};

export const imageSource: VisualSource = {
  id: "image",
  label: "รูปของฉัน",
  kinds: ["image"],
  manual: true,
};

for (const source of [stockSource, ownFootageSource, localVideoSource, imageSource]) {
  registerVisualSource(source);
}
