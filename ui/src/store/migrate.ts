// Numbered migrations of the stored documents up to the current schema. Each step only touches
// what it must; anything newer than this build is refused rather than silently downgraded.
import { SCHEMA_VERSION, type ChannelList, type Project } from "../lib/project/types";

export const INVALID_PROJECT = "ไฟล์โปรเจกต์ไม่ถูกต้อง";
export const INVALID_CHANNELS = "ไฟล์ช่องไม่ถูกต้อง";

export function newerVersionMessage(version: number): string {
  return "ไฟล์นี้มาจากแอปเวอร์ชันใหม่กว่า (schema " + version + ") อัปเดตแอปก่อนเปิด";
}

type Doc = Record<string, unknown>;

function isObject(value: unknown): value is Doc {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isNonEmptyText(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

function isBlank(value: unknown): boolean {
  return typeof value !== "string" || value.trim() === "";
}

function finiteStep(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 1;
}

/** Voice-over clips gain the keys every clip has; a pasted script moves onto its clip. */
function step1to2(doc: Doc): Doc {
  if (!Array.isArray(doc.clips)) return doc;
  const brief = isObject(doc.brief) ? doc.brief : {};
  const ratio = isNonEmptyText(brief.ratio) ? brief.ratio : "9:16";
  const clips = doc.clips.map((clip: unknown) => {
    if (!isObject(clip) || !isObject(clip.voiceover)) return clip;
    return {
      ...clip,
      storyOptionId: isNonEmptyText(clip.storyOptionId) ? clip.storyOptionId : "voiceover",
      ratios: Array.isArray(clip.ratios) && clip.ratios.length > 0 ? clip.ratios : [ratio],
      scenes: Array.isArray(clip.scenes) ? clip.scenes : [],
    };
  });
  if (!isBlank(doc.pastedScript)) {
    const voiceClips = clips.filter(
      (clip): clip is Doc => isObject(clip) && isObject(clip.voiceover),
    );
    const target =
      voiceClips.find((clip) => clip.id === "clip-vo") ??
      (voiceClips.length === 1 ? voiceClips[0] : undefined);
    const fromFootage =
      target && isObject(target.voiceover) && target.voiceover.fromFootage === true;
    if (target && !fromFootage && isBlank(target.pastedScript)) {
      target.pastedScript = doc.pastedScript;
    }
  }
  return { ...doc, clips };
}

/** The render step was added: everything from the old fifth step on lands on "render". */
function step2to3(doc: Doc): Doc {
  const step = finiteStep(doc.step);
  return { ...doc, step: step >= 5 ? 6 : Math.max(1, step) };
}

function hasRender(clip: unknown): boolean {
  if (!isObject(clip)) return false;
  const renders = isObject(clip.renders) ? Object.values(clip.renders) : [];
  const rendered = renders.some((render) => isObject(render) && Object.keys(render).length > 0);
  return rendered || (Array.isArray(clip.versions) && clip.versions.length > 0);
}

/** The export step was added after render: finished projects move onto it. */
function step3to4(doc: Doc): Doc {
  const step = finiteStep(doc.step);
  if (step < 6) return { ...doc, step: Math.max(1, step) };
  const clips = Array.isArray(doc.clips) ? doc.clips : [];
  return { ...doc, step: clips.some(hasRender) ? 7 : 6 };
}

const STEPS: ((doc: Doc) => Doc)[] = [(doc) => doc, step1to2, step2to3, step3to4];

/** Brings a stored project up to the current schema, or fails with the Thai reason. */
export function migrateProject(version: number, data: unknown): Project {
  if (version > SCHEMA_VERSION) throw new Error(newerVersionMessage(version));
  let value = data;
  for (let from = Math.max(0, Math.floor(version)); from < SCHEMA_VERSION; from += 1) {
    if (isObject(value)) value = STEPS[from](value);
  }
  if (!isObject(value) || typeof value.id !== "string" || typeof value.channelId !== "string") {
    throw new Error(INVALID_PROJECT);
  }
  const lists = ["beats", "script", "footage", "storyOptions", "clips"] as const;
  const missing = !isObject(value.override) || lists.some((key) => !Array.isArray(value[key]));
  if (!missing) return value as Project;
  const filled: Doc = { ...value };
  if (!isObject(filled.override)) filled.override = {};
  for (const key of lists) if (!Array.isArray(filled[key])) filled[key] = [];
  return filled as Project;
}

/** Brings the stored channel list up to the current schema, or fails with the Thai reason. */
export function migrateChannelList(version: number, data: unknown): ChannelList {
  // A newer channel file would lose its new fields on the next save, so it is not opened.
  if (version > SCHEMA_VERSION) throw new Error(newerVersionMessage(version));
  let value = data;
  if (version < 1 && Array.isArray(value)) {
    const first = value[0];
    value = {
      channels: value,
      activeChannelId: isObject(first) && typeof first.id === "string" ? first.id : "",
    };
  }
  if (!isObject(value) || !Array.isArray(value.channels)) throw new Error(INVALID_CHANNELS);
  const channels = value.channels as ChannelList["channels"];
  const active = value.activeChannelId;
  const named = typeof active === "string" && channels.some((channel) => channel?.id === active);
  return { channels, activeChannelId: named ? (active as string) : (channels[0]?.id ?? "") };
}
