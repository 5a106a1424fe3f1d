// Numbered migrations of the stored documents up to the current schema. Each step only touches
// what it must; anything newer than this build is refused rather than silently downgraded.
import { z } from "../bridge/zod";
import { th } from "../i18n/th";
import { SCHEMA_VERSION, type ChannelList, type Project } from "../lib/project/types";
import { isJsonRecord, type JsonRecord } from "../lib/json/record";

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
function step1to2(doc: JsonRecord): JsonRecord {
  if (!Array.isArray(doc.clips)) return doc;
  const brief = isJsonRecord(doc.brief) ? doc.brief : {};
  const ratio = isNonEmptyText(brief.ratio) ? brief.ratio : "9:16";
  const clips = doc.clips.map((clip: unknown) => {
    if (!isJsonRecord(clip) || !isJsonRecord(clip.voiceover)) return clip;
    return {
      ...clip,
      storyOptionId: isNonEmptyText(clip.storyOptionId) ? clip.storyOptionId : "voiceover",
      ratios: Array.isArray(clip.ratios) && clip.ratios.length > 0 ? clip.ratios : [ratio],
      scenes: Array.isArray(clip.scenes) ? clip.scenes : [],
    };
  });
  if (!isBlank(doc.pastedScript)) {
    const voiceClips = clips.filter(
      (clip): clip is JsonRecord => isJsonRecord(clip) && isJsonRecord(clip.voiceover),
    );
    const target =
      voiceClips.find((clip) => clip.id === "clip-vo") ??
      (voiceClips.length === 1 ? voiceClips[0] : undefined);
    const fromFootage =
      target && isJsonRecord(target.voiceover) && target.voiceover.fromFootage === true;
    if (target && !fromFootage && isBlank(target.pastedScript)) {
      target.pastedScript = doc.pastedScript;
    }
  }
  return { ...doc, clips };
}

/** The render step was added: everything from the old fifth step on lands on "render". */
function step2to3(doc: JsonRecord): JsonRecord {
  const step = finiteStep(doc.step);
  return { ...doc, step: step >= 5 ? 6 : Math.max(1, step) };
}

function hasRender(clip: unknown): boolean {
  if (!isJsonRecord(clip)) return false;
  const renders = isJsonRecord(clip.renders) ? Object.values(clip.renders) : [];
  const rendered = renders.some((render) => isJsonRecord(render) && Object.keys(render).length > 0);
  return rendered || (Array.isArray(clip.versions) && clip.versions.length > 0);
}

/** The export step was added after render: finished projects move onto it. */
function step3to4(doc: JsonRecord): JsonRecord {
  const step = finiteStep(doc.step);
  if (step < 6) return { ...doc, step: Math.max(1, step) };
  const clips = Array.isArray(doc.clips) ? doc.clips : [];
  return { ...doc, step: clips.some(hasRender) ? 7 : 6 };
}

const STEPS: ((doc: JsonRecord) => JsonRecord)[] = [(doc) => doc, step1to2, step2to3, step3to4];

// What every current project document guarantees: its ids, and the override and lists the
// screens walk, filled in when missing. Nothing else is checked: the rest of the document is the
// page's own, kept as it was saved. The checks keep the input's values (no copies), so a document
// that needed nothing stays the same object.
const objectOr = () => z.catch(z.custom<JsonRecord>(isJsonRecord), () => ({}));
const listOr = () =>
  z.catch(
    z.custom<unknown[]>((value) => Array.isArray(value)),
    () => [],
  );
const PROJECT_LISTS = ["beats", "script", "footage", "storyOptions", "clips"] as const;
const currentProject = z.looseObject({
  id: z.string(),
  channelId: z.string(),
  override: objectOr(),
  beats: listOr(),
  script: listOr(),
  footage: listOr(),
  storyOptions: listOr(),
  clips: listOr(),
});

/** Brings a stored project up to the current schema, or fails with the Thai reason. */
export function migrateProject(version: number, data: unknown): Project {
  if (version > SCHEMA_VERSION) throw new Error(th.store.newerVersion(version));
  let value = data;
  for (let from = Math.max(0, Math.floor(version)); from < SCHEMA_VERSION; from += 1) {
    if (isJsonRecord(value)) value = STEPS[from](value);
  }
  const checked = currentProject.safeParse(value);
  if (!isJsonRecord(value) || !checked.success) throw new Error(th.store.invalidProject);
  const filled = checked.data;
  const unchanged = (["override", ...PROJECT_LISTS] as const).every(
    (key) => filled[key] === value[key],
  );
  return (unchanged ? value : filled) as Project;
}

const channelList = z.looseObject({ channels: z.array(z.unknown()) });

/** Brings the stored channel list up to the current schema, or fails with the Thai reason. */
export function migrateChannelList(version: number, data: unknown): ChannelList {
  // A newer channel file would lose its new fields on the next save, so it is not opened.
  if (version > SCHEMA_VERSION) throw new Error(th.store.newerVersion(version));
  let value = data;
  if (version < 1 && Array.isArray(value)) {
    const first = value[0];
    value = {
      channels: value,
      activeChannelId: isJsonRecord(first) && typeof first.id === "string" ? first.id : "",
    };
  }
  if (!isJsonRecord(value) || !channelList.safeParse(value).success) {
    throw new Error(th.store.invalidChannels);
  }
  const channels = value.channels as ChannelList["channels"];
  const active = value.activeChannelId;
  const named = typeof active === "string" && channels.some((channel) => channel?.id === active);
  return { channels, activeChannelId: named ? (active as string) : (channels[0]?.id ?? "") };
}
