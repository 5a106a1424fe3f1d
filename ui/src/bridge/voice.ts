// Voices of the voice-over and the dub: the voice list, previews, synthesis of lines into audio
// files of the project, reading a file back, cloning and deleting a cloned voice. The replies are
// checked here: their handlers do not register a reply type yet. The schemas are made when a
// reply is checked, so that a page which never calls these carries none of them.
import { invoke } from "./invoke";
import { checked, z } from "./reply";

const voiceSchema = () =>
  z.looseObject({
    id: z.string(),
    name: z.string(),
    gender: z.optional(z.nullable(z.string())),
    age: z.optional(z.nullable(z.string())),
    accent: z.optional(z.nullable(z.string())),
    category: z.optional(z.nullable(z.string())),
    previewUrl: z.optional(z.nullable(z.string())),
    thaiVerified: z._default(z.boolean(), false),
    description: z.optional(z.nullable(z.string())),
  });
export type Voice = z.output<ReturnType<typeof voiceSchema>>;

const alignmentSchema = () =>
  z.looseObject({
    characters: z.array(z.string()),
    startTimes: z.array(z.number()),
    endTimes: z.array(z.number()),
  });
export type VoiceAlignment = z.output<ReturnType<typeof alignmentSchema>>;

const lineSchema = () =>
  z.looseObject({
    id: z.string(),
    path: z.string(),
    durationSec: z.number(),
    cached: z._default(z.boolean(), false),
    alignment: z._default(z.nullable(alignmentSchema()), null),
    chargedMc: z.optional(z.nullable(z.number())),
  });
export type SynthesizedLine = z.output<ReturnType<typeof lineSchema>>;

export type VoiceProvider = "elevenlabs" | "gemini";

export interface VoiceSettings {
  voiceId: string;
  modelId?: string | null;
  provider?: VoiceProvider | null;
  style?: string | null;
  language?: string | null;
}

export function voiceList(
  refresh = false,
  provider: VoiceProvider | null = null,
): Promise<Voice[]> {
  return invoke("voice_list", { refresh, provider }).then(
    checked("voice_list", z.array(voiceSchema())),
  );
}

/** A short sample of the voice saying `text`; answers the audio file's path. */
export function voicePreview(settings: VoiceSettings & { text: string }): Promise<string> {
  return invoke("voice_preview", {
    voiceId: settings.voiceId,
    text: settings.text,
    modelId: settings.modelId ?? null,
    provider: settings.provider ?? null,
    style: settings.style ?? null,
    language: settings.language ?? null,
  }).then(checked("voice_preview", z.string()));
}

export interface SynthesizeRequest extends VoiceSettings {
  projectDir: string;
  lines: { id: string; text: string }[];
  speed?: number | null;
  stability?: number | null;
}

/** Each line said by the voice into an audio file of the project, in the order asked. */
export function voiceSynthesize(request: SynthesizeRequest): Promise<SynthesizedLine[]> {
  return invoke("voice_synthesize", {
    projectDir: request.projectDir,
    lines: request.lines,
    voiceId: request.voiceId,
    modelId: request.modelId ?? null,
    speed: request.speed ?? null,
    stability: request.stability ?? null,
    provider: request.provider ?? null,
    style: request.style ?? null,
    language: request.language ?? null,
  }).then(checked("voice_synthesize", z.array(lineSchema())));
}

/** The audio file as base64 (for playing from memory when the asset URL will not play). */
export function voiceReadAudio(path: string): Promise<string> {
  return invoke("voice_read_audio", { path }).then(checked("voice_read_audio", z.string()));
}

/** A new voice cloned from recorded samples (category `cloned`). */
export function voiceClone(name: string, samples: readonly unknown[]): Promise<Voice> {
  return invoke("voice_clone", { name, samples }).then(checked("voice_clone", voiceSchema()));
}

export async function voiceDelete(voiceId: string): Promise<void> {
  await invoke("voice_delete", { voiceId });
}
