// Whether AI voice-over can play, for the voice cards: the AI status loaded once per refresh,
// and the banner that tells the user what is missing and links to the AI settings.
import { useCallback, useEffect, useState } from "react";
import { Link } from "react-router";
import { aiStatus, isInShell, type AiStatus } from "../../../bridge";
import { thAiSource } from "../../../i18n/thAiSource";
import { voiceReadiness, type VoiceReadiness } from "../../../lib/ai/voiceReadiness";
import "./voiceReadiness.css";

const T = thAiSource.voice;
export const AI_SETTINGS_PATH = "/settings?section=ai";

export interface AiStatusLoad {
  status: AiStatus | null;
  failed: boolean;
  /** Loads the status again. */
  refresh: () => void;
}

/** The AI status, fetched once per refresh. */
export function useAiStatus(): AiStatusLoad {
  const [counter, setCounter] = useState(0);
  const [status, setStatus] = useState<AiStatus | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let alive = true;
    aiStatus().then(
      (read) => {
        if (!alive) return;
        setStatus(read);
        setFailed(false);
      },
      () => alive && setFailed(true),
    );
    return () => {
      alive = false;
    };
  }, [counter]);
  const refresh = useCallback(() => setCounter((n) => n + 1), []);
  return { status, failed, refresh };
}

const HINTS: Partial<Record<VoiceReadiness, string>> = {
  rorov: T.rorov,
  "rorov-off": T.rorovOff,
  "no-key": T.noKey,
};

export function VoiceReadinessBanner({
  readiness,
  failed = false,
}: {
  readiness: VoiceReadiness;
  failed?: boolean;
}) {
  const inShell = isInShell();
  const hint = failed ? T.failed : HINTS[readiness];
  if (!hint) {
    return inShell ? null : <p className="voice-ready voice-ready--note">{T.browserNote}</p>;
  }
  return (
    <div className="voice-ready" role="note" data-state={failed ? "failed" : readiness}>
      <p>
        {hint} <Link to={AI_SETTINGS_PATH}>{T.link}</Link>
      </p>
      {!inShell ? <p className="muted">{T.browserLine}</p> : null}
    </div>
  );
}

/** The banner of a voice card for its provider, with its own status load. */
export function VoiceReadinessNotice({
  provider,
  rorovVoice,
  rorovCounts,
}: {
  provider?: string;
  rorovVoice?: boolean;
  rorovCounts?: boolean;
}) {
  const { status, failed } = useAiStatus();
  return (
    <VoiceReadinessBanner
      readiness={voiceReadiness({ status, provider, rorovVoice, rorovCounts })}
      failed={failed && !status}
    />
  );
}
