// The AI's pick of the clip's music: the mood it hears in the clip (asked with the creator's wish),
// the songs it suggests from the channel's tracks and, when those are few, from the free search;
// the first suggestion is picked.
import { useState } from "react";
import { musicSearch, type MusicResult, type MusicSearchPage } from "../../bridge/music";
import { errorText } from "../../bridge/errors";
import { channelContext } from "../../lib/ai/context";
import {
  CHANNEL_MOODS,
  pickMusicMood,
  type ChannelMood,
  type MusicMoodRequest,
  type MusicMoodResult,
} from "../../lib/aimedia/music";
import { type ChannelTrack } from "../../lib/finish";
import { moodKeywords, suggestSongs, trackLabel } from "../../lib/music";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { useAiFacts } from "../shared/aiFacts";
import { chargeNote } from "../shared/cost";
import { type MusicSelection } from "./choice";
import { thMusic } from "../../i18n/thMusic";
import { type AiState } from "./MusicTabs";
import "../pickers/pickers.css";

export { trackPreview } from "./MusicTabs";

const T = thMusic.picker;

export function useMusicAi(options: {
  project: Project;
  channel: Channel;
  clip: Clip;
  tracks: readonly ChannelTrack[];
  mood: string;
  moodTask?: (request: MusicMoodRequest) => Promise<MusicMoodResult>;
  search?: (query: string) => Promise<MusicSearchPage>;
  onPick(selection: MusicSelection): void;
}) {
  const { channel, clip, tracks } = options;
  const [ai, setAi] = useState<AiState | null>(null);
  const [aiError, setAiError] = useState<string | null>(null);
  const [asking, setAsking] = useState(false);
  const moodRequest = (wishText: string): MusicMoodRequest => {
    const channelMood = (options.mood in CHANNEL_MOODS ? options.mood : undefined) as
      ChannelMood | undefined;
    return {
      context: channelContext(channel, options.project, clip),
      title: clip.title,
      topic: options.project.brief?.topic ?? "",
      ...(clip.board?.totalSec ? { durationSec: clip.board.totalSec } : {}),
      spoken: clip.scenes.map((s) => s.text).filter(Boolean),
      beats: [],
      tracks: tracks.map((t) => ({ ...t, title: trackLabel(t) })),
      ...(channelMood ? { channelMood } : {}),
      ...(wishText.trim() ? { wish: wishText.trim() } : {}),
    };
  };
  const facts = useAiFacts();

  const askAi = async (wishText: string) => {
    setAsking(true);
    setAiError(null);
    try {
      const mood = await (options.moodTask ?? ((r) => pickMusicMood(r)))(moodRequest(wishText));
      const base = {
        aiPicks: mood.picks,
        channelTracks: tracks,
        keywords: mood.keywords,
        tempo: mood.tempo,
        clipSec: clip.board?.totalSec ?? 0,
      };
      let results: MusicResult[] = [];
      let suggestions = suggestSongs({ ...base, results });
      let note = "";
      if (mood.picks.length < 3) {
        for (const word of moodKeywords(mood.keywords)) {
          if (suggestions.length >= 3) break;
          try {
            const page = await (
              options.search ?? ((q) => musicSearch({ query: q, length: "any", page: 1 }))
            )(word);
            const seen = new Set(results.map((r) => r.id));
            results = [...results, ...page.results.filter((r) => !seen.has(r.id))];
            suggestions = suggestSongs({ ...base, results });
          } catch (failure) {
            note = T.searchFailed(errorText(failure));
            break;
          }
        }
      }
      const charged = chargeNote(facts, mood.usage);
      setAi({ mood, suggestions, note: [charged, note].filter(Boolean).join(" · ") });
      const first = suggestions[0];
      if (first) {
        const why = { mood: mood.mood, reason: first.reason };
        options.onPick(
          first.kind === "channel"
            ? { kind: "track", track: first.track, ai: why }
            : { kind: "openverse", result: first.result, ai: why },
        );
      }
    } catch (failure) {
      setAiError(errorText(failure));
    } finally {
      setAsking(false);
    }
  };

  return { ai, setAi, aiError, setAiError, asking, askAi, moodRequest };
}
