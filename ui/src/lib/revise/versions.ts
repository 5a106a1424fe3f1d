// Render versions: before a clip is rendered again, its current renders move into
// render/<clip id>/v<n>/ with the settings that made them, so the creator can go back. At most
// five versions are kept; files no render, version or dub still uses are then deleted.
import type { Clip, Open, Ratio, RenderRecord } from "../project/types";
import { thRevise } from "../../i18n/thRevise";
import { stableKeyJson } from "../output/plan";
import { isJsonRecord, type JsonRecord } from "../json/record";

export const VERSIONS_KEPT = 5;

// A type rather than an interface: the clip stores its versions as open records, which a type
// of known fields is assignable to.
export type RenderVersion = {
  n: number;
  keptAt: number;
  renders: Partial<Record<Ratio, RenderRecord>>;
  /** The Thai lines of the change that replaced this version. */
  changedAfter?: string[];
  settings: Open;
};

/** The keys of a clip that a version keeps. */
const SETTING_KEYS = [
  "title",
  "hookText",
  "cover",
  "music",
  "finish",
  "sfx",
  "voiceFx",
  "keywords",
  "freezes",
  "tightness",
  "topUp",
  "scenes",
  "board",
  "voiceover",
] as const;

const slashes = (path: string) => path.replace(/\\/g, "/");

/** The version number of a render path inside render/<clip id>/v<n>/, or null. */
export function versionOfPath(path: string, clipId: string): number | null {
  const escaped = clipId.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const m = new RegExp(`/render/${escaped}/v(\\d+)/[^/]+$`).exec(slashes(path));
  return m ? Number(m[1]) : null;
}

/** The clip's versions as stored, those without a whole number left out. */
export function clipVersions(clip: Pick<Clip, "versions">): RenderVersion[] {
  return (clip.versions ?? []).flatMap((v) => {
    if (!Number.isInteger(v.n)) return [];
    return [
      {
        n: v.n,
        keptAt: v.keptAt ?? 0,
        renders: v.renders ?? {},
        ...(v.changedAfter ? { changedAfter: v.changedAfter } : {}),
        settings: v.settings ?? {},
      },
    ];
  });
}

/** The number of the live renders: `renderVersion`, else one above the highest known. */
export function liveVersionNumber(clip: Pick<Clip, "versions" | "renderVersion">): number {
  const live = clip.renderVersion ?? 0;
  if (live > 0) return live;
  return 1 + Math.max(0, ...clipVersions(clip).map((v) => v.n));
}

function withoutAlignments(voiceover: unknown): unknown {
  if (!isJsonRecord(voiceover) || !Array.isArray(voiceover.scenes)) return voiceover;
  return {
    ...voiceover,
    scenes: voiceover.scenes.map((scene) => {
      if (!isJsonRecord(scene) || !isJsonRecord(scene.voice)) return scene;
      const voice = { ...scene.voice };
      delete voice.alignment;
      return { ...scene, voice };
    }),
  };
}

/** What a version keeps of the clip: its settings, scene chats emptied, voice alignments left out. */
export function versionSettings(clip: Clip): Open {
  const out: Open = {};
  for (const key of SETTING_KEYS) {
    const value = clip[key];
    if (value === undefined) continue;
    if (key === "scenes") out.scenes = (value as Clip["scenes"]).map((s) => ({ ...s, chat: [] }));
    else if (key === "voiceover") out.voiceover = withoutAlignments(value);
    else out[key] = value;
  }
  return out;
}

/** "เวอร์ชัน n · 21 ต.ค. 14:05". */
export function versionLabel(version: Pick<RenderVersion, "n" | "keptAt">): string {
  const when = new Date(version.keptAt).toLocaleString("th-TH", {
    timeZone: "Asia/Bangkok",
    day: "numeric",
    month: "short",
    hour: "2-digit",
    minute: "2-digit",
  });
  return thRevise.versions.label(version.n, when);
}

/** The file moves a version needs of the back end. */
export interface VersionFiles {
  /** Moves a render into a folder under the project; answers its new path. */
  keep(src: string, relDir: string): Promise<string>;
  /** Deletes render files; failures are the caller's to ignore. */
  remove(paths: string[]): Promise<unknown>;
}

/**
 * Whether a live render is a file of the live version's own folder while no kept version claims
 * that number: a version made live again (restored, or back after a render that did not finish),
 * which the next keep keeps where it is.
 */
export function livesInOwnFolder(
  clip: Pick<Clip, "id" | "versions" | "renderVersion">,
  record: Pick<RenderRecord, "outPath">,
): boolean {
  const n = liveVersionNumber(clip);
  return versionOfPath(record.outPath, clip.id) === n && !clipVersions(clip).some((v) => v.n === n);
}

/** Every render path the clip still refers to: live renders, versions, dubs and what is set aside. */
function pathsInUse(clip: Clip, versions: readonly RenderVersion[]): Set<string> {
  const used = new Set<string>();
  for (const r of Object.values(clip.renders ?? {})) if (r?.outPath) used.add(slashes(r.outPath));
  for (const v of versions) {
    for (const r of Object.values(v.renders)) if (r?.outPath) used.add(slashes(r.outPath));
  }
  // What the store's door set aside may still name a file: it stays until the record is read.
  for (const kept of [...(clip.dubs ?? []), clip.setAside ?? {}]) {
    const text = JSON.stringify(kept);
    for (const m of text.matchAll(/"(?:outPath|path|file)":"([^"]+)"/g)) used.add(slashes(m[1]!));
  }
  return used;
}

/** Keeps the newest versions; answers them and the pruned ones. */
export function pruneVersions(versions: readonly RenderVersion[]): {
  kept: RenderVersion[];
  pruned: RenderVersion[];
} {
  const sorted = [...versions].sort((a, b) => b.keptAt - a.keptAt || b.n - a.n);
  const kept = sorted.slice(0, VERSIONS_KEPT).sort((a, b) => a.n - b.n);
  return { kept, pruned: sorted.slice(VERSIONS_KEPT) };
}

/**
 * The clip with its live renders kept as a version: the renders outside version folders are
 * moved into render/<clip id>/v<n>/ (a failed move leaves that render where it is); the version
 * replaces any of the same number; `renderVersion` moves past the highest; the oldest versions
 * beyond five go, with the files nothing else uses.
 */
export async function keepVersion(
  clip: Clip,
  files: VersionFiles,
  options: { changedAfter?: string[]; now?: number } = {},
): Promise<Clip> {
  const n = liveVersionNumber(clip);
  const relDir = `render/${clip.id}/v${n}`;
  const renders: Partial<Record<Ratio, RenderRecord>> = {};
  const live: Partial<Record<Ratio, RenderRecord>> = { ...(clip.renders ?? {}) };
  for (const [ratio, record] of Object.entries(clip.renders ?? {}) as [Ratio, RenderRecord][]) {
    if (!record?.outPath) continue;
    // A render already inside a version folder belongs to that version; one in the live
    // version's own folder (a version made live again) is kept there as it is.
    if (versionOfPath(record.outPath, clip.id) !== null) {
      if (livesInOwnFolder(clip, record)) {
        renders[ratio] = record;
        live[ratio] = record;
      }
      continue;
    }
    try {
      const moved = await files.keep(record.outPath, relDir);
      renders[ratio] = { ...record, outPath: moved };
      live[ratio] = renders[ratio];
    } catch {
      // The render stays where it is and out of the version.
    }
  }
  if (Object.keys(renders).length === 0) return clip;
  const version: RenderVersion = {
    n,
    keptAt: options.now ?? Date.now(),
    renders,
    settings: versionSettings(clip),
  };
  if (options.changedAfter && options.changedAfter.length > 0) {
    version.changedAfter = options.changedAfter;
  }
  const all = [...clipVersions(clip).filter((v) => v.n !== n), version];
  const { kept, pruned } = pruneVersions(all);
  const next: Clip = {
    ...clip,
    renders: live,
    versions: kept,
    renderVersion: Math.max(...all.map((v) => v.n)) + 1,
  };
  const used = pathsInUse(next, kept);
  const stale = pruned
    .flatMap((v) => Object.values(v.renders).map((r) => r?.outPath))
    .filter((p): p is string => typeof p === "string" && !used.has(slashes(p)));
  if (stale.length > 0) await files.remove(stale).catch(() => undefined);
  return next;
}

/**
 * The version a revision changed the clip from (its renders kept as that version, the clip's
 * own cleared), until a render of the changed clip finishes: a render that ends without a file
 * meanwhile puts the clip back on that version.
 */
export const REVISED_FROM = "revisedFrom";

/** The clip marked as changed by a revision from version `n`. */
export const withRevisedFrom = (clip: Clip, n: number): Clip => ({ ...clip, [REVISED_FROM]: n });

/** The clip without the revision's mark: one of its renders finished. */
export function withoutRevisedFrom(clip: Clip): Clip {
  if (!(REVISED_FROM in clip)) return clip;
  const next: Clip = { ...clip };
  delete (next as Open)[REVISED_FROM];
  return next;
}

/**
 * The clip back on the version a render had kept before it ended without a file (a failure, a
 * cancel, the app closed meanwhile):
 * - every live render is a file of the version just below the live number, that version holds
 *   no other, and it was kept with the clip's settings as they are (a render again): the version
 *   is live again;
 * - the clip has no live render because a revision changed it from that version (its mark): the
 *   version is live again with its own settings, the revision's change undone with its render.
 * Otherwise the clip is answered as it is.
 */
export function unkeepVersion(clip: Clip): Clip {
  const n = liveVersionNumber(clip) - 1;
  const versions = clipVersions(clip);
  const kept = versions.find((v) => v.n === n);
  if (!kept) return clip;
  const keptPaths = new Set(
    Object.values(kept.renders).flatMap((r) => (r?.outPath ? [slashes(r.outPath)] : [])),
  );
  const livePaths = new Set(
    Object.values(clip.renders ?? {}).flatMap((r) => (r?.outPath ? [slashes(r.outPath)] : [])),
  );
  if (keptPaths.size === 0) return clip;
  if (livePaths.size === 0 && clip[REVISED_FROM] === n) {
    return withoutRevisedFrom(withVersionSettings(clip, kept));
  }
  // Compared whatever order the stored copy's keys came back in.
  if (stableKeyJson(kept.settings) !== stableKeyJson(versionSettings(clip))) return clip;
  if (keptPaths.size !== livePaths.size) return clip;
  if (![...livePaths].every((path) => keptPaths.has(path))) return clip;
  return { ...clip, versions: versions.filter((v) => v.n !== n), renderVersion: n };
}

/** Alignment of each voice-over scene by id, when its voice file is the same. */
function keepAlignments(restored: unknown, current: unknown): unknown {
  if (!isJsonRecord(restored) || !Array.isArray(restored.scenes)) return restored;
  const now = isJsonRecord(current) && Array.isArray(current.scenes) ? current.scenes : [];
  return {
    ...restored,
    scenes: restored.scenes.map((scene) => {
      if (!isJsonRecord(scene) || !isJsonRecord(scene.voice)) return scene;
      const same = now.find(
        (s) =>
          isJsonRecord(s) &&
          s.id === scene.id &&
          isJsonRecord(s.voice) &&
          s.voice.path === (scene.voice as JsonRecord).path,
      ) as JsonRecord | undefined;
      const alignment = isJsonRecord(same?.voice) ? same.voice.alignment : undefined;
      if (alignment === undefined) return scene;
      return { ...scene, voice: { ...(scene.voice as JsonRecord), alignment } };
    }),
  };
}

/**
 * The clip back at version n: the live renders are kept first (with the line "กลับไปใช้เวอร์ชัน
 * n"), version n leaves the list, its settings are written back over the clip (scene chats and
 * matching voice alignments stay), its renders become the live ones.
 */
export async function restoreVersion(
  clip: Clip,
  n: number,
  files: VersionFiles,
  now?: number,
): Promise<Clip> {
  const target = clipVersions(clip).find((v) => v.n === n);
  if (!target) return clip;
  let current = clip;
  if (Object.values(clip.renders ?? {}).some((r) => r?.outPath)) {
    const keepOptions: { changedAfter: string[]; now?: number } = {
      changedAfter: [thRevise.versions.restoredFrom(n)],
    };
    if (now !== undefined) keepOptions.now = now;
    current = await keepVersion(clip, files, keepOptions);
  }
  return withoutRevisedFrom(withVersionSettings(current, target));
}

/**
 * The clip on version `target`: its settings written back over the clip (title and scenes only
 * when it has them, the current scene chats and matching voice alignments kept), it leaves the
 * list of versions and its renders are the live ones.
 */
function withVersionSettings(current: Clip, target: RenderVersion): Clip {
  const n = target.n;
  const next: Clip = { ...current };
  const settings = target.settings;
  for (const key of SETTING_KEYS) {
    if (key === "title" || key === "scenes") continue;
    if (settings[key] === undefined) delete (next as Open)[key];
    else (next as Open)[key] = settings[key];
  }
  if (typeof settings.title === "string") next.title = settings.title;
  if (Array.isArray(settings.scenes)) {
    const chats = new Map((current.scenes ?? []).map((s) => [s.id, s.chat] as const));
    next.scenes = (settings.scenes as Clip["scenes"]).map((s) => ({
      ...s,
      chat: chats.get(s.id) ?? s.chat ?? [],
    }));
  }
  if (settings.voiceover !== undefined) {
    next.voiceover = keepAlignments(settings.voiceover, current.voiceover) as Clip["voiceover"];
  }
  next.versions = clipVersions(current).filter((v) => v.n !== n);
  next.renders = target.renders;
  next.renderVersion = n;
  return next;
}

/** Runs one task at a time per key (a project and clip): version moves never interleave. */
export function serialQueue() {
  const tails = new Map<string, Promise<unknown>>();
  return function run<T>(key: string, task: () => Promise<T>): Promise<T> {
    const previous = tails.get(key) ?? Promise.resolve();
    const next = previous.then(task, task);
    const tail = next.catch(() => undefined);
    tails.set(key, tail);
    void tail.then(() => {
      if (tails.get(key) === tail) tails.delete(key);
    });
    return next;
  };
}
