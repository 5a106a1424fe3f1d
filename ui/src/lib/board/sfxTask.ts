// The AI task `sfx`: a fast model names good moments for sound effects across the whole clip;
// its answer goes through the placement filter (./sfxPlace) before anything is placed.
import { thEdit } from "../../i18n/thEdit";
import { runTask, sanitizePromptText, schema, type AiTask, type JsonTaskOptions } from "../ai";
import {
  BUILTIN_SOUNDS,
  isBuiltinSound,
  builtinInfo,
  type SoundEntry,
  type SoundRef,
} from "../sound/catalogue";
import { DENSITIES, type Density } from "../sound/pacing";
import {
  placeSuggestions,
  type LibrarySound,
  type PlacedDraft,
  type SoundSuggestion,
  type SuggestScene,
} from "./sfxPlace";
import { cutToLimit } from "../thai/graphemes";

export const SFX_TASK = { id: "sfx", version: 4 } as const;

const SCHEMA_LINE =
  '{ "suggestions": [ { "scene": string (scene id), "sound": one of the sound ids, "word"?: string (ONE word copied exactly from that scene\'s text — the sound plays when it is said; omit = at the scene start), "reason": string (≤ 60 chars, Thai) } ] }';

const INSTRUCTIONS = [
  "Suggest sound effects for this short video. Follow the DENSITY block exactly: never more than the maximum or the per-scene limit; fewer, or none, is fine.",
  "Good moments: a hook or surprising claim (boom, or a riser before a reveal); a number, price or money (coin); a correct or wrong answer, before-after (chime or buzz); a new idea or tip (ding); a list item or on-screen word (pop or click); typing or talk about a screen (typing); a photo moment (shutter); a change of topic (swoosh).",
  "Use only the listed ids. Not the same sound twice in a row; vary the categories. Library sounds are welcome when they fit better; [voice] clips only for clearly comic moments, within the limit.",
  "Give every sound a `word` copied exactly from the scene text (only a whoosh or swoosh on a topic change may omit it). Never two sounds on one word or closer than the gap.",
  "Spread the sounds over the whole clip, never more than 2-4 in any 10 seconds; prefer short sounds. `reason`: short natural Thai.",
  SCHEMA_LINE,
  "An empty list is a valid answer when nothing deserves a sound.",
].join("\n");

const DENSITY_BLOCKS: Record<Density, string[]> = {
  low: [
    "DENSITY: low — sound effects are seasoning: only a few moments that make the clip land.",
    "- At most ONE per scene, never on every cut. Skip calm, emotional or serious scenes.",
    "- At most 1 [voice] clip.",
  ],
  normal: [
    "DENSITY: normal — roughly one sound per scene, but only where it fits.",
    "- Up to 2 per scene (a second one only in a long scene, on a different spoken word); sounds at least 1.5 s apart; pick words inside the scene, not only scene starts.",
    "- Skip calm, emotional or serious scenes. Use at least 3 different sounds when the clip has 6 scenes or more; no single sound on more than 40% of the hits.",
    "- At most 2 [voice] clips.",
  ],
  full: [
    "DENSITY: full — the creator wants a sound layer through the WHOLE clip, the more fitting moments the better.",
    "- Up to 4 per scene: anchor sounds on spoken words (numbers, names, claims, punchlines, list items, reactions), not only at scene starts; keep at least 0.8 s between any two sounds (never closer than 0.4 s).",
    "- Serious scenes may get subtle sounds too (ding, click, pop, soft riser), never comic / meme sounds there. Spread the sounds over the clip from the start to the end.",
    "- Mix the categories; no single sound on more than 30% of the hits. Sounds are played quietly under the voice.",
    "- At most 4 [voice] clips.",
  ],
};

export interface SfxRequest {
  context: string;
  scenes: readonly SuggestScene[];
  library: readonly (LibrarySound & { category: string })[];
  channelWhoosh: boolean;
  channelPop: boolean;
  density: Density;
}

const fold = (text: string, n: number) =>
  cutToLimit(sanitizePromptText(text).replace(/\s+/g, " ").trim(), n);

/** The most sounds for the scenes and their total length. */
export function mostSounds(request: Pick<SfxRequest, "scenes" | "density">): number {
  const total = request.scenes.reduce((s, x) => s + Math.max(0, x.durationSec), 0);
  return DENSITIES[request.density].maxHits(request.scenes.length, total);
}

export function sfxUserMessage(request: SfxRequest): string {
  const lines = [
    `Maximum suggestions: ${mostSounds(request)}`,
    ...DENSITY_BLOCKS[request.density],
    "Sound ids:",
    ...BUILTIN_SOUNDS.map((s) => `- ${s.sound}: ${thEdit.sound.builtin[s.sound]}`),
  ];
  if (request.library.length > 0) {
    lines.push("Library sound ids (id · category · name):");
    for (const l of request.library) {
      lines.push(`- ${l.id} · ${l.category} · ${fold(l.name, 60)}${l.voice ? " [voice]" : ""}`);
    }
  }
  if (request.channelWhoosh) {
    lines.push(
      "The channel already plays its own sound on every scene change — do not suggest a whoosh or transition sound at a scene start.",
    );
  }
  if (request.channelPop)
    lines.push("The channel already plays a pop on emphasised caption words.");
  lines.push("Scenes (id · beat · length · text):");
  for (const s of request.scenes) {
    lines.push(`- ${s.id} · ${s.beat} · ${s.durationSec.toFixed(1)} s · ${fold(s.text, 400)}`);
  }
  return lines.filter((l) => l !== "").join("\n");
}

interface SfxAnswer {
  suggestions: SoundSuggestion[];
}

function sfxTask(): AiTask<SfxRequest, SfxAnswer> {
  return {
    ...SFX_TASK,
    instructions: INSTRUCTIONS,
    user: sfxUserMessage,
    schema: schema.object({
      suggestions: schema.list(
        schema.object({
          scene: schema.string({ min: 1, max: 60 }),
          sound: schema.string({ min: 1, max: 30 }),
          word: schema.optional(schema.string({ max: 60, fit: true })),
          reason: schema.optional(schema.string({ max: 80, fit: true })),
        }),
        { max: 80 },
      ),
    }),
  };
}

/** The placed-sound drafts of the AI's suggestions; no scenes, no call. */
export async function suggestSounds(
  request: SfxRequest,
  options: Pick<JsonTaskOptions, "llm" | "signal"> = {},
): Promise<PlacedDraft[]> {
  if (request.scenes.length === 0) return [];
  const { value } = await runTask(sfxTask(), request, {
    ...options,
    context: request.context,
    maxTokens: 600 + 60 * mostSounds(request),
  });
  const categories = new Map(request.library.map((l) => [l.name, l.category] as const));
  return placeSuggestions({
    suggestions: value.suggestions,
    scenes: request.scenes,
    library: request.library,
    density: request.density,
    // Without its own reason a sound says what kind of moment it marks.
    defaultReason: (sound) => {
      const category = isBuiltinSound(sound) ? builtinInfo(sound).category : categories.get(sound);
      return category ? (CATEGORY_NAMES[category] ?? "") : "";
    },
  });
}

const CATEGORY_NAMES = thEdit.sound.categories as Readonly<Record<string, string>>;
const MOST_LIBRARY_SOUNDS = 80;

/** The library as offered to the model, and the sound each of its short ids stands for. */
export interface AiSoundLibrary {
  sounds: (LibrarySound & { category: string })[];
  refs: ReadonlyMap<string, SoundRef>;
}

/**
 * The channel's library for the model: not the built-in sounds (listed apart) nor explicit ones,
 * voice clips only when the creator lets the AI use them; favourites first, at most 80, under the
 * short ids `lib1`, `lib2`, ….
 */
export function aiSoundLibrary(
  entries: readonly SoundEntry[],
  favourites: readonly string[],
  allowVoice: boolean,
): AiSoundLibrary {
  const starred = new Set(favourites);
  const usable = entries.filter(
    (e) =>
      e.source !== "builtin" &&
      e.ref.kind !== "builtin" &&
      e.flags?.explicit !== true &&
      (allowVoice || e.flags?.voice !== true),
  );
  const ordered = [
    ...usable.filter((e) => starred.has(e.key)),
    ...usable.filter((e) => !starred.has(e.key)),
  ].slice(0, MOST_LIBRARY_SOUNDS);
  const refs = new Map<string, SoundRef>();
  const sounds = ordered.map((e, i) => {
    refs.set(e.key, e.ref);
    return {
      id: `lib${i + 1}`,
      ref: e.key,
      name: e.name,
      voice: e.flags?.voice === true,
      category: e.category,
    };
  });
  return { sounds, refs };
}
