// The voice the board's clip is voiced with (asked of the flow, again whenever the channel's voice
// or the project's settings change), and the cache key a line voiced with it carries.
import { useEffect, useMemo, useState } from "react";
import { useFlow } from "../../app/flow";
import { normalizeError, type PageError } from "../../bridge/errors";
import type { VoiceConfig } from "../../flow/voiceover";
import { voiceCacheKey } from "../../lib/dub/voices";

export interface VoiceState {
  config: VoiceConfig | null;
  error: PageError | null;
  loading: boolean;
}

export function useVoiceConfig(
  projectId: string,
  clipId: string | undefined,
  reload: string,
): VoiceState {
  const flow = useFlow();
  const [state, setState] = useState<VoiceState>({ config: null, error: null, loading: true });
  useEffect(() => {
    let live = true;
    setState((s) => ({ ...s, loading: true }));
    flow.voiceover.voiceConfig(projectId, clipId).then(
      (config) => live && setState({ config, error: null, loading: false }),
      (error) => live && setState({ config: null, error: normalizeError(error), loading: false }),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [projectId, clipId, reload]);
  return state;
}

/** The cache key of a line voiced with the config; none while no voice is known. */
export function useVoiceKey(config: VoiceConfig | null): ((text: string) => string) | null {
  return useMemo(() => {
    if (!config) return null;
    return (text: string) =>
      voiceCacheKey(config.provider, config.voiceId, {
        ...(config.model ? { model: config.model } : {}),
        ...(config.style ? { style: config.style } : {}),
        speed: config.speed,
        text,
      });
  }, [config]);
}
