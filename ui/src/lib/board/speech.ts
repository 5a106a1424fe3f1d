// The speech of a project as the storyboard's tools read it: every loaded transcript under its
// footage id, and the phrases of each.
import type { PlanSpeech, SourceTranscript, TranscriptMap } from "../cut/types";
import type { Word } from "../project/types";
import { buildPhrases } from "../thai/phrases";
import type { Phrase } from "../thai/types";

export interface StoredTranscript {
  sourceId?: string;
  language?: string;
  durationSec?: number;
  model?: string;
  words: readonly Word[];
  energy?: SourceTranscript["energy"];
}

export function planSpeech(loaded: Readonly<Record<string, StoredTranscript>>): PlanSpeech {
  const transcripts: Record<string, SourceTranscript> = {};
  const phrases: Phrase[] = [];
  for (const [id, t] of Object.entries(loaded)) {
    const words = [...t.words];
    const last = words.length ? words[words.length - 1]!.end : 0;
    const transcript: SourceTranscript = {
      language: t.language ?? "th",
      duration: t.durationSec ?? last,
      words,
    };
    if (t.model) transcript.model = t.model;
    if (t.energy) transcript.energy = t.energy;
    transcripts[id] = transcript;
    phrases.push(...buildPhrases(words, id));
  }
  return { phrases, transcripts: transcripts as TranscriptMap };
}
