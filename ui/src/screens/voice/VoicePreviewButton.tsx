// The preview button used wherever a voice is shown: it plays a short sample of the voice through
// the page's one preview player, and a second press stops it.
import { LoaderCircle, Play, Square } from "lucide-react";
import { useSyncExternalStore } from "react";
import { voicePreview, type VoiceProvider } from "../../bridge";
import { previewPlayer } from "../../lib/dub/voices";
import { thVoice } from "../../i18n/thVoice";

const T = thVoice.preview;

export interface VoicePreviewButtonProps {
  voiceId: string;
  text?: string;
  modelId?: string | null;
  /** Names the voice in the button's label; "เสียงพากย์" when not given. */
  label?: string;
  provider?: VoiceProvider;
  style?: string | null;
  language?: string | null;
}

/** "preview:<provider>:<voice id>", with ":<language>" when one is given. */
export function previewKey(provider: string, voiceId: string, language?: string | null): string {
  return `preview:${provider}:${voiceId}${language ? `:${language}` : ""}`;
}

/** The state of the shared player, redrawn as it changes. */
export function usePreviewState() {
  const player = previewPlayer();
  return useSyncExternalStore(player.subscribe, player.getSnapshot, player.getSnapshot);
}

export function VoicePreviewButton({
  voiceId,
  text = T.text,
  modelId,
  label = T.label,
  provider = "elevenlabs",
  style,
  language,
}: VoicePreviewButtonProps) {
  const state = usePreviewState();
  const key = previewKey(provider, voiceId, language);
  const status = state.activeKey === key ? state.status : "idle";
  const name =
    status === "loading"
      ? T.loading(label)
      : status === "playing"
        ? T.playing(label)
        : T.idle(label);

  const press = () => {
    const player = previewPlayer();
    if (status === "playing") {
      player.stop();
      return;
    }
    void player.play(key, () =>
      voicePreview({ voiceId, text, modelId, provider, style, language }),
    );
  };

  return (
    <button
      type="button"
      className="btn btn-ghost btn-sm vp-preview"
      aria-label={name}
      title={name}
      aria-busy={status === "loading"}
      disabled={status === "loading"}
      data-status={status}
      onClick={press}
    >
      {status === "loading" ? (
        <LoaderCircle size={16} aria-hidden="true" className="vp-spin" />
      ) : status === "playing" ? (
        <Square size={16} aria-hidden="true" />
      ) : (
        <Play size={16} aria-hidden="true" />
      )}
    </button>
  );
}
