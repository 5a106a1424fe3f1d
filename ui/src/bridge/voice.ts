// Voices of the voice-over and the dub: the voice list, previews, synthesis of lines into audio
// files of the project, reading a file back, cloning and deleting a cloned voice. The replies are
// typed and checked by the generated module.
import type { CloneSample, SynthesizedLine, Voice } from "./commands.gen";
import { invoke } from "./invoke";

export type {
  Alignment as VoiceAlignment,
  CloneSample,
  SynthesizedLine,
  Voice,
} from "./commands.gen";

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
  return invoke("voice_list", { refresh, provider });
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
  });
}

export interface SynthesizeRequest extends VoiceSettings {
  projectDir: string;
  lines: { id: string; text: string }[];
  speed?: number | null;
  stability?: number | null;
  /** The page's job: `media_cancel` with it stops the call, and it reports its lines on it. */
  jobId?: string | null;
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
    jobId: request.jobId ?? null,
  });
}

/** The audio file as base64 (for playing from memory when the asset URL will not play). */
export function voiceReadAudio(path: string): Promise<string> {
  return invoke("voice_read_audio", { path });
}

/** A new voice cloned from recorded samples (category `cloned`). */
export function voiceClone(name: string, samples: readonly CloneSample[]): Promise<Voice> {
  return invoke("voice_clone", { name, samples });
}

export async function voiceDelete(voiceId: string): Promise<void> {
  await invoke("voice_delete", { voiceId });
}
