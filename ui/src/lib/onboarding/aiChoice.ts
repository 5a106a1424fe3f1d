// The AI chapter's choices as data: the two script-writing assistants and the two transcribers,
// which one is chosen now, what each tile says and what choosing it does.
import type { AiStatus, LocalStatus, SttStatus } from "../../bridge/commands.gen";
import { thOnboarding } from "../../i18n/thOnboarding";

const A = thOnboarding.ai;

export interface AssistantTile {
  id: "claude" | "chatgpt";
  name: string;
  icon: string;
  tool: "claude" | "codex";
  provider: "anthropic" | "openai";
}

export const ASSISTANTS: readonly AssistantTile[] = [
  { id: "claude", name: "Claude", icon: "C", tool: "claude", provider: "anthropic" },
  { id: "chatgpt", name: "ChatGPT", icon: "G", tool: "codex", provider: "openai" },
];

export const hasProviderKey = (status: AiStatus | undefined, id: string): boolean =>
  status?.providers.some((p) => p.id === id && p.hasKey) === true;

const localReady = (local: LocalStatus | undefined, tool: AssistantTile["tool"]): boolean =>
  local?.[tool]?.installed === true && local[tool].loggedIn === true;

/** The tile of the source in use: a local agent in local mode, a provider in own-key mode. */
export function currentAssistant(status: AiStatus | undefined): AssistantTile | undefined {
  if (status?.mode === "local") return ASSISTANTS.find((t) => t.tool === status.localBrain);
  if (status?.mode === "custom") return ASSISTANTS.find((t) => t.provider === status.brain);
  return undefined;
}

export function assistantNote(
  tile: AssistantTile,
  status: AiStatus | undefined,
  local: LocalStatus | undefined,
  loading: boolean,
): string {
  if (loading) return A.checking;
  if (localReady(local, tile.tool)) return A.readyLocal[tile.tool];
  if (hasProviderKey(status, tile.provider)) return A.readyKey;
  return A.connect;
}

export type AssistantAction = "local" | "key" | "connect";

/** What a click on a tile does: use the ready local agent, else the saved key, else ask to connect. */
export function assistantAction(
  tile: AssistantTile,
  status: AiStatus | undefined,
  local: LocalStatus | undefined,
): AssistantAction {
  if (localReady(local, tile.tool)) return "local";
  if (hasProviderKey(status, tile.provider)) return "key";
  return "connect";
}

/** Own-key Gemini with a Gemini key: the source the user already has. */
export function usesGemini(status: AiStatus | undefined): boolean {
  return status?.mode === "custom" && status.brain === "gemini" && hasProviderKey(status, "gemini");
}

/** The assistant's name for the summary: Claude, ChatGPT, or Gemini in use with its key. */
export function assistantName(status: AiStatus | undefined): string | undefined {
  if (usesGemini(status)) return "Gemini";
  return currentAssistant(status)?.name;
}

export type Transcriber = "whisper" | "elevenlabs";

/** The transcriber chosen: the engine, or the effective one while the engine is `auto`. */
export function chosenTranscriber(stt: SttStatus | undefined): Transcriber | undefined {
  const engine = stt?.engine === "auto" ? stt.effective : stt?.engine;
  return engine === "whisper" || engine === "elevenlabs" ? engine : undefined;
}

/** The transcriber's name for the summary, only when it runs. */
export function transcriberName(stt: SttStatus | undefined): string | undefined {
  if (stt?.effective === "whisper") return "Whisper";
  if (stt?.effective === "elevenlabs") return "ElevenLabs";
  return undefined;
}

export interface DownloadFacts {
  state: "idle" | "running" | "done" | "error";
  pct: number;
}

export function whisperNote(
  stt: SttStatus | undefined,
  download: DownloadFacts,
  installMb: number | undefined,
): string {
  if (stt?.whisperReady) return A.ready;
  if (download.state === "running") return A.downloading(Math.round(download.pct));
  if (download.state === "error") return A.downloadFailed;
  return `${A.whisperFree}${installMb ? A.whisperSize(installMb) : ""}`;
}

export function elevenlabsNote(stt: SttStatus | undefined, status: AiStatus | undefined): string {
  return stt?.hasElevenlabsKey || hasProviderKey(status, "elevenlabs") ? A.ready : A.elevenNeedsKey;
}
