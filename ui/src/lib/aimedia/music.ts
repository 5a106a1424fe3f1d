// The `music-mood` step (the mood, tempo and search words of a clip's music, and picks among the
// channel's tracks), the music moods of the pickers, and the licence texts and credit lines of
// open-licence music and sounds.
import { thAi } from "../../i18n/thAi";
import type { JsonTaskMeta } from "../ai/runner";
import { sanitizePromptList, sanitizePromptText } from "../ai/sanitize";
import { schema, type RefineProblem } from "../ai/schema";
import { baseName } from "../story/pictures";
import { runStep, type StepOptions, type StepRequest } from "../writing/common";

export const MUSIC_MOOD_TASK = { id: "music-mood", version: 2 } as const;

export const MUSIC_MOODS = [
  { id: "fun", search: "happy" },
  { id: "chill", search: "chill" },
  { id: "warm", search: "acoustic" },
  { id: "exciting", search: "energetic" },
  { id: "drama", search: "cinematic" },
  { id: "business", search: "inspiring" },
  { id: "lofi", search: "lounge" },
  { id: "calm", search: "calm" },
] as const;
export type MusicMoodId = (typeof MUSIC_MOODS)[number]["id"];

export const musicMoodLabel = (id: MusicMoodId): string => thAi.music.moods[id];

/** The channel's default moods: their search word and how prompts name them. */
export const CHANNEL_MOODS = {
  soft: { search: "calm", prompt: "soft, calm" },
  bright: { search: "happy", prompt: "bright, upbeat" },
  serious: { search: "inspiring", prompt: "serious, inspiring" },
} as const;
export type ChannelMood = keyof typeof CHANNEL_MOODS;

export type Licence = "cc0" | "pdm" | "by" | "by-sa" | string;

/** Whether a licence is accepted for music or for sound effects. */
export function licenceAccepted(licence: Licence, kind: "music" | "sfx"): boolean {
  const accepted = kind === "music" ? ["cc0", "pdm", "by", "by-sa"] : ["cc0", "pdm", "by"];
  return accepted.includes(licence.toLowerCase());
}

export function licenceText(licence: Licence): string {
  const t = thAi.music.licences;
  switch (licence.toLowerCase()) {
    case "cc0":
    case "pdm":
      return t.publicDomain;
    case "by":
      return t.by;
    case "by-sa":
      return t.bySa;
    default:
      return t.unsupported;
  }
}

export interface CreditSource {
  kind: "music" | "sfx";
  title: string;
  creator?: string;
  licenceLabel?: string;
  licenceUrl?: string;
  /** The catalogue's name; Openverse when absent. */
  sourceLabel?: string;
  landingUrl?: string;
  /** A credit line stored with the track wins. */
  credit?: string;
}

/** The credit line of a track or sound. */
export function creditLine(source: CreditSource): string {
  if (source.credit && source.credit.trim() !== "") return source.credit.trim();
  const t = thAi.music;
  let line = `${source.kind === "music" ? t.musicWord : t.soundWord}: "${source.title}"`;
  if (source.creator) line += ` ${t.by} ${source.creator}`;
  const licence = [source.licenceLabel, source.licenceUrl].filter(Boolean).join(" ");
  if (licence) line += ` · ${licence}`;
  line += ` · ${t.from} ${source.sourceLabel ?? "Openverse"}`;
  if (source.landingUrl) line += ` ${source.landingUrl}`;
  return line;
}

/** "m:ss" of a track length. */
export function trackLength(seconds: number): string {
  const whole = Math.max(0, Math.round(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

export interface MoodTrack {
  id: string;
  title?: string;
  creator?: string;
  file?: string;
  path?: string;
  tags?: readonly string[];
  instrumental?: boolean;
  durationSec?: number;
}

export interface MusicMoodRequest {
  context: string;
  title: string;
  topic: string;
  durationSec?: number;
  spoken: readonly string[];
  beats: readonly string[];
  tracks: readonly MoodTrack[];
  channelMood?: ChannelMood;
  wish?: string;
}

export interface MusicMoodResult {
  mood: string;
  tempo: "slow" | "medium" | "fast";
  keywords: string[];
  picks: { trackId: string; reason: string }[];
  reason: string;
  usage: JsonTaskMeta;
}

export const MUSIC_MOOD_INSTRUCTIONS = [
  "Choose the music of this clip. The music plays ducked under the speech.",
  "- mood: 2–6 Thai words. tempo: slow, medium or fast.",
  "- keywords: 1–4 single English words to search a Creative-Commons music catalogue, best first.",
  "- picks: up to 3 of the channel's tracks that fit, each with a Thai reason; prefer instrumentals.",
  "- reason: one Thai sentence.",
  "- The content outweighs the channel's default mood; a wish the creator stated comes first.",
].join("\n");

const KEYWORD = /^[A-Za-z][A-Za-z-]{1,23}$/;

function trackLine(track: MoodTrack): string {
  const title = track.title
    ? `${track.title}${track.creator ? ` — ${track.creator}` : ""}`
    : baseName(track.file ?? track.path ?? track.id);
  const tags = sanitizePromptList(track.tags ?? [], 30, 8);
  return `- id "${sanitizePromptText(track.id, 64)}" · ${sanitizePromptText(title, 120)} · tags: ${tags.join(", ") || "-"} · ${track.instrumental === false ? "vocals" : "instrumental"} · ${Math.round(track.durationSec ?? 0)} s`;
}

export function musicMoodUserMessage(request: MusicMoodRequest): string {
  const tracks = request.tracks.filter((track) => track.path).slice(0, 40);
  const wish = sanitizePromptText(request.wish ?? "", 120);
  const beats = sanitizePromptList(request.beats, 120, 10);
  const spoken = sanitizePromptList(request.spoken, 300, 30);
  return [
    `Title: ${sanitizePromptText(request.title, 120) || "(untitled)"}`,
    `Topic: ${sanitizePromptText(request.topic, 300) || "(not set)"}`,
    ...(request.durationSec ? [`Length: ${Math.round(request.durationSec)} s`] : []),
    ...(request.channelMood
      ? [`Channel default mood: ${CHANNEL_MOODS[request.channelMood].prompt}`]
      : []),
    ...(wish !== "" ? [`The creator's wish: "${wish}"`] : []),
    ...(beats.length > 0 ? ["Beats / on-screen texts:", ...beats.map((beat) => `- ${beat}`)] : []),
    ...(spoken.length > 0 ? ["What is said:", ...spoken.map((line) => `- ${line}`)] : []),
    "Channel tracks:",
    ...(tracks.length > 0 ? tracks.map(trackLine) : ["(none)"]),
  ].join("\n");
}

/** The step of a clip's music mood as it goes to the model (also what its cost line prices). */
export function musicMoodStep(request: MusicMoodRequest) {
  const ids = new Set(
    request.tracks
      .filter((track) => track.path)
      .slice(0, 40)
      .map((track) => track.id),
  );
  const checker = schema.refine(
    schema.object({
      mood: schema.string({ min: 1, max: 60, fit: true }),
      tempo: schema.oneOf(["slow", "medium", "fast"] as const),
      keywords: schema.list(schema.string({ min: 2, max: 24 }), { min: 1, max: 6 }),
      picks: schema.optional(
        schema.list(
          schema.object({
            trackId: schema.id(),
            reason: schema.string({ min: 1, max: 160, fit: true }),
          }),
          {
            max: 5,
          },
        ),
      ),
      reason: schema.string({ min: 1, max: 160, fit: true }),
    }),
    (answer) => {
      const problems: RefineProblem[] = [];
      const bad = answer.keywords.filter((word) => !KEYWORD.test(word));
      if (bad.length > 0) {
        problems.push({
          at: ".keywords",
          problem: `single English words only (got ${bad.map((w) => `"${w}"`).join(", ")})`,
        });
      }
      const unknown = (answer.picks ?? []).filter((pick) => !ids.has(pick.trackId));
      if (unknown.length > 0) {
        problems.push({
          at: ".picks",
          problem: `unknown trackId ${unknown.map((p) => `"${p.trackId}"`).join(", ")} — copy an id from the list${ids.size === 0 ? " (the list is empty: return [])" : ""}`,
        });
      }
      return problems;
    },
  );
  return {
    task: MUSIC_MOOD_TASK,
    instructions: MUSIC_MOOD_INSTRUCTIONS,
    context: request.context,
    user: musicMoodUserMessage(request),
    checker,
    maxTokens: 700,
  } satisfies StepRequest<unknown>;
}

export async function pickMusicMood(
  request: MusicMoodRequest,
  options: StepOptions = {},
): Promise<MusicMoodResult> {
  const result = await runStep(musicMoodStep(request), options);
  const keywords = [...new Set(result.value.keywords.map((word) => word.toLowerCase()))].slice(
    0,
    4,
  );
  const seen = new Set<string>();
  const picks = (result.value.picks ?? []).filter((pick) => {
    if (seen.has(pick.trackId)) return false;
    seen.add(pick.trackId);
    return true;
  });
  return {
    mood: result.value.mood,
    tempo: result.value.tempo,
    keywords,
    picks: picks.slice(0, 3),
    reason: result.value.reason,
    usage: result.meta,
  };
}
