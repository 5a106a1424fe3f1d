// Which song a clip gets and why: the label of a track, the status line of a clip's music, the
// score of a track for a mood, the ranking of free search results, and up to three suggestions.
import { licenceAccepted, trackLength } from "../aimedia/music";
import { channelAudio, type ChannelTrack } from "../finish";
import type { MusicResult } from "../../bridge/music";
import type { Channel, Clip } from "../project/types";
import { thDub } from "../../i18n/thDub";
import { isJsonRecord } from "../json/record";

export type Tempo = "slow" | "medium" | "fast";

export const TEMPO_TAGS: Record<Tempo, readonly string[]> = {
  slow: ["speed_verylow", "speed_low"],
  medium: ["speed_medium"],
  fast: ["speed_high", "speed_veryhigh"],
};
const ALL_TEMPO_TAGS = new Set(Object.values(TEMPO_TAGS).flat());

function fileStem(path: string): string {
  const name = path.split(/[\\/]/).pop() ?? path;
  return name.replace(/\.[A-Za-z0-9]{2,5}$/, "");
}

/** The credit's title " — " creator when both exist, else the file name without its extension. */
export function trackLabel(track: Pick<ChannelTrack, "file" | "path" | "credit">): string {
  const credit = isJsonRecord(track.credit) ? track.credit : {};
  const title = typeof credit.title === "string" ? credit.title.trim() : "";
  const creator = typeof credit.creator === "string" ? credit.creator.trim() : "";
  if (title && creator) return `${title} — ${creator}`;
  return fileStem(track.file ?? track.path ?? "");
}

export type MusicStatusKind = "clip" | "channel" | "none" | "missing" | "empty";

export interface MusicStatus {
  kind: MusicStatusKind;
  text: string;
  track?: ChannelTrack;
}

/** The channel's automatic pick of a clip: one of its tracks, by the clip id. */
function autoTrack(channel: Channel, clip: Clip): ChannelTrack | undefined {
  const audio = channelAudio(channel);
  const tracks = audio.customTracks.filter((t) => typeof t.path === "string" && t.path);
  if (!audio.musicEnabled || tracks.length === 0) return undefined;
  let h = 2166136261;
  for (let i = 0; i < clip.id.length; i++) h = Math.imul(h ^ clip.id.charCodeAt(i), 16777619) >>> 0;
  return tracks[h % tracks.length];
}

/** The line that says which song the clip will get. */
export function musicStatus(channel: Channel, clip: Clip): MusicStatus {
  const S = thDub.music.status;
  const music = clip.music ?? {};
  if (music.mode === "none") return { kind: "none", text: S.none };
  const audio = channelAudio(channel);
  if (music.mode === "track") {
    const chosen = audio.customTracks.find((t) => t.id === music.trackId && t.path);
    if (chosen) {
      // An AI pick stores its mood under `ai` beside the reason it gave.
      const ai = isJsonRecord(music.ai) ? music.ai : {};
      const mood = typeof ai.mood === "string" ? ai.mood.trim() : "";
      return {
        kind: "clip",
        text: S.clip(trackLabel(chosen)) + (mood ? S.aiMood(mood) : ""),
        track: chosen,
      };
    }
    const fallback = autoTrack(channel, clip);
    return fallback
      ? { kind: "missing", text: S.missing + S.missingUse(trackLabel(fallback)), track: fallback }
      : { kind: "missing", text: S.missing + S.missingNone };
  }
  const auto = autoTrack(channel, clip);
  if (auto) return { kind: "channel", text: S.channel(trackLabel(auto)), track: auto };
  return { kind: "empty", text: S.empty };
}

/** The clip's chosen file is not the file of the channel's pick. */
export function musicDiffers(channel: Channel, clip: Clip, pickedFile: string | null): boolean {
  const status = musicStatus(channel, clip);
  const file = status.track?.path ?? status.track?.file ?? null;
  return file !== pickedFile;
}

export interface TrackLike {
  title: string;
  tags: readonly string[];
  instrumental?: boolean | null;
  durationSec?: number | null;
}

export interface TrackScore {
  score: number;
  matched: string[];
}

const round2 = (n: number) => Math.round(n * 100) / 100;

function tagParts(tag: string): string[] {
  return tag
    .toLowerCase()
    .split(/[\s_-]+/)
    .filter(Boolean);
}

/** How well a track fits a mood (keywords in order), a tempo and a clip length. */
export function scoreTrack(
  track: TrackLike,
  keywords: readonly string[],
  tempo: Tempo | null,
  clipSec: number,
): TrackScore {
  let score = 0;
  const matched: string[] = [];
  const tags = track.tags.map((t) => t.toLowerCase());
  const title = ` ${track.title.toLowerCase().replace(/[^\p{L}\p{N}]+/gu, " ")} `;
  keywords.forEach((raw, i) => {
    const word = raw.trim().toLowerCase();
    if (!word) return;
    const weight = 1 + Math.max(0, 3 - i) * 0.1;
    if (tags.some((t) => t === word || tagParts(t).includes(word))) {
      score += 3 * weight;
      matched.push(word);
    } else if (title.includes(` ${word} `)) {
      score += weight;
      matched.push(word);
    }
  });
  if (tempo && tags.some((t) => TEMPO_TAGS[tempo].includes(t))) score += 2;
  else if (tags.some((t) => ALL_TEMPO_TAGS.has(t))) score -= 1;
  if (track.instrumental === true || tags.includes("instrumental")) score += 1.5;
  else if (track.instrumental === false || tags.includes("vocal") || tags.includes("vocals")) {
    score -= 1;
  }
  if ((track.durationSec ?? 0) >= clipSec) score += 0.5;
  return { score: round2(score), matched };
}

export interface RankedResult {
  result: MusicResult;
  score: number;
  reason: string;
}

function reasonText(
  matched: readonly string[],
  tempo: Tempo | null,
  tags: readonly string[],
  instrumental: boolean,
  durationSec: number | null,
  clipSec: number,
  keywords: readonly string[],
): string {
  const R = thDub.music.reasons;
  const parts: string[] = [];
  if (matched.length > 0) parts.push(R.mood(matched.join(", ")));
  if (tempo && tags.some((t) => TEMPO_TAGS[tempo].includes(t.toLowerCase()))) {
    parts.push(R.tempo(thDub.music.tempos[tempo] ?? tempo));
  }
  if (instrumental) parts.push(R.instrumental);
  if (durationSec) {
    parts.push(R.length(trackLength(durationSec)) + (durationSec < clipSec ? R.loops : ""));
  }
  return parts.length > 0 ? parts.join(" · ") : R.search(keywords[0] ?? "");
}

/** Search results worth suggesting: allowed music not in the channel yet, best first, two per creator. */
export function rankResults(
  results: readonly MusicResult[],
  input: {
    keywords: readonly string[];
    tempo: Tempo | null;
    clipSec: number;
    channelTracks: readonly ChannelTrack[];
  },
): RankedResult[] {
  const inChannel = new Set(
    input.channelTracks.flatMap((t) => {
      const credit = isJsonRecord(t.credit) ? t.credit : {};
      return typeof credit.id === "string" ? [credit.id] : [];
    }),
  );
  const scored = results
    .map((result, order) => ({ result, order }))
    .filter(
      ({ result }) =>
        result.kind === "music" &&
        licenceAccepted(result.license, "music") &&
        !inChannel.has(result.id),
    )
    .map(({ result, order }) => {
      const s = scoreTrack(
        {
          title: result.title,
          tags: result.tags,
          instrumental: result.instrumental ?? null,
          durationSec: result.durationSec,
        },
        input.keywords,
        input.tempo,
        input.clipSec,
      );
      const score = round2(s.score - (result.shareAlike ? 0.75 : 0));
      const instrumental = result.instrumental === true || result.tags.includes("instrumental");
      return {
        result,
        order,
        score,
        reason: reasonText(
          s.matched,
          input.tempo,
          result.tags,
          instrumental,
          result.durationSec,
          input.clipSec,
          input.keywords,
        ),
      };
    })
    .sort((a, b) => b.score - a.score || a.order - b.order);
  const perCreator = new Map<string, number>();
  const out: RankedResult[] = [];
  for (const entry of scored) {
    const creator = entry.result.creator ?? "";
    const n = perCreator.get(creator) ?? 0;
    if (n >= 2) continue;
    perCreator.set(creator, n + 1);
    out.push({ result: entry.result, score: entry.score, reason: entry.reason });
  }
  return out;
}

export type SongSuggestion =
  | { kind: "channel"; key: string; track: ChannelTrack; reason: string; by: "ai" | "rank" }
  | { kind: "openverse"; key: string; result: MusicResult; reason: string };

/** At most two distinct lower-cased words of a mood. */
export function moodKeywords(words: readonly string[]): string[] {
  const out: string[] = [];
  for (const word of words) {
    const w = word.trim().toLowerCase();
    if (w && !out.includes(w)) out.push(w);
    if (out.length === 2) break;
  }
  return out;
}

/** Up to three songs: the AI's channel picks, then channel tracks scoring 3 or more, then search results. */
export function suggestSongs(input: {
  aiPicks: readonly { trackId: string; reason: string }[];
  channelTracks: readonly ChannelTrack[];
  results: readonly MusicResult[];
  keywords: readonly string[];
  tempo: Tempo | null;
  clipSec: number;
}): SongSuggestion[] {
  const keywords = moodKeywords(input.keywords);
  const out: SongSuggestion[] = [];
  const seen = new Set<string>();
  const push = (s: SongSuggestion) => {
    if (out.length >= 3 || seen.has(s.key)) return;
    seen.add(s.key);
    out.push(s);
  };
  for (const pick of input.aiPicks) {
    const track = input.channelTracks.find((t) => t.id === pick.trackId && (t.path || t.file));
    if (track)
      push({ kind: "channel", key: `ch:${track.id}`, track, reason: pick.reason, by: "ai" });
  }
  const ranked = input.channelTracks
    .filter((t) => t.path || t.file)
    .map((track) => {
      const s = scoreTrack(
        {
          title: trackLabel(track),
          tags: track.tags ?? [],
          instrumental: track.instrumental ?? null,
          durationSec: track.durationSec ?? null,
        },
        keywords,
        input.tempo,
        input.clipSec,
      );
      return { track, ...s };
    })
    .filter((t) => t.score >= 3)
    .sort((a, b) => b.score - a.score);
  for (const t of ranked) {
    push({
      kind: "channel",
      key: `ch:${t.track.id}`,
      track: t.track,
      reason: reasonText(
        t.matched,
        input.tempo,
        t.track.tags ?? [],
        t.track.instrumental === true,
        t.track.durationSec ?? null,
        input.clipSec,
        keywords,
      ),
      by: "rank",
    });
  }
  for (const r of rankResults(input.results, { ...input, keywords })) {
    push({ kind: "openverse", key: `ov:${r.result.id}`, result: r.result, reason: r.reason });
  }
  return out;
}
