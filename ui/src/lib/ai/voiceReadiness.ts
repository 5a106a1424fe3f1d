// Whether AI voice-over can play for a voice provider under the current AI source: the voice
// cards show a banner for the states that need the user.
import type { AiStatus } from "../../bridge";

export type VoiceReadiness =
  "checking" | "ready" | "no-gemini-key" | "rorov-off" | "rorov" | "no-key";

export interface VoiceReadinessInput {
  status: Pick<AiStatus, "mode" | "providers" | "rorov"> | null | undefined;
  /** The voice provider of the channel or project. */
  provider?: string;
  /** Whether the Rorov service offers voices now. */
  rorovVoice?: boolean;
  /** False where the Rorov mode does not decide the voice. */
  rorovCounts?: boolean;
}

export function voiceReadiness({
  status,
  provider = "elevenlabs",
  rorovVoice = false,
  rorovCounts = true,
}: VoiceReadinessInput): VoiceReadiness {
  if (!status) return "checking";
  const hasKey = (id: string) => status.providers.some((entry) => entry.id === id && entry.hasKey);
  if (provider === "gemini") return hasKey("gemini") ? "ready" : "no-gemini-key";
  if (status.mode === "rorov" && rorovCounts) {
    if (!rorovVoice) return "rorov-off";
    return status.rorov.signedIn ? "ready" : "rorov";
  }
  return hasKey("elevenlabs") ? "ready" : "no-key";
}
