// The shape of the `stories` answer: its beats, gaps and concepts as the checker reads them, and
// the length each kind of concept aims at. The task (stories.ts) and the repairs that follow its
// answer (storyRepair.ts) both read them from here.
import { schema, type Infer } from "../ai/schema";

export const BEAT_KINDS = [
  "hook",
  "point",
  "case",
  "closer",
  "problem",
  "solution",
  "result",
  "question",
  "answer",
] as const;
export const GAP_FILLS = ["own", "text", "voiceover", "stock", "reshoot"] as const;

export interface LengthTargets {
  follow: number;
  short: number;
  story: number;
}

const beatChecker = schema.object({
  label: schema.string({ min: 1, max: 40, fit: true }),
  kind: schema.oneOf(BEAT_KINDS),
  phraseIds: schema.list(schema.id()),
  visuals: schema.optional(
    schema.list(
      schema.object({ clipId: schema.id(), mode: schema.oneOf(["cutaway", "main"] as const) }),
      { max: 8 },
    ),
  ),
  note: schema.optional(schema.string()),
});

const gapChecker = schema.object({
  beat: schema.string({ min: 1 }),
  suggestion: schema.string({ min: 1 }),
  fill: schema.optional(schema.oneOf(GAP_FILLS)),
  optional: schema.optional(schema.boolean()),
});

const conceptChecker = schema.object({
  id: schema.id(),
  kind: schema.string({ min: 1, max: 30, fit: true }),
  title: schema.string({ min: 1, max: 80, fit: true }),
  shortTitle: schema.string({ min: 1, max: 30, fit: true }),
  beats: schema.list(beatChecker, { min: 1 }),
  gaps: schema.list(gapChecker),
  skippedClips: schema.optional(
    schema.list(schema.object({ clipId: schema.id(), reason: schema.string() })),
  ),
});

export const answerShape = schema.object({
  topics: schema.optional(schema.list(schema.string())),
  concepts: schema.list(conceptChecker, { min: 1, max: 3 }),
});

export type StoryBeat = Infer<typeof beatChecker>;
export type StoryGap = Infer<typeof gapChecker>;
export type StoryConcept = Infer<typeof conceptChecker>;
export type StoriesAnswer = Infer<typeof answerShape>;
