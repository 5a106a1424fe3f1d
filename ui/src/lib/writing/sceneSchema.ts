// The one shape of a storyboard scene as the AI answers it: for a whole storyboard (which adds
// the scene's picture clips) and for the revision of one scene.
import { schema } from "../ai/schema";

export const aiSceneFields = {
  id: schema.id(),
  beat: schema.string({ min: 1, max: 40, fit: true }),
  kind: schema.optional(schema.string()),
  keepPhraseIds: schema.list(schema.id()),
  captionHighlights: schema.optional(schema.list(schema.string(), { max: 4 })),
  broll: schema.optional(
    schema.list(
      schema.object({
        keyword: schema.string({ min: 1 }),
        query: schema.string({ min: 1 }),
        look: schema.optional(schema.oneOf(["bubble"] as const)),
        speed: schema.optional(schema.oneOf(["slow", "ramp", "fast"] as const)),
      }),
      { max: 3 },
    ),
  ),
  onScreenText: schema.optional(schema.string({ max: 60, fit: true })),
  note: schema.optional(schema.string()),
};
