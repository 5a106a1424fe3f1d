// Chapter 1: the AI helpers. The page has already picked a source that works on this machine
// where it could; here the creator sees it, switches between Claude and ChatGPT (their own local
// agent or an API key), and picks the transcriber, whose free download runs in the background.
import clsx from "clsx";
import { useCallback, useEffect, useState } from "react";
import {
  aiLocalStatus,
  aiSetBrain,
  aiSetLocalBrain,
  aiSetMode,
  aiStatus,
  errorText,
  type AiStatus,
} from "../../bridge";
import type { LocalStatus, SttStatus } from "../../bridge/commands.gen";
import { sttSetEngine, sttStatus } from "../../bridge/media";
import { AI_MODE_EVENT, startupAiSourceCheck } from "../../app/aiSourceCheck";
import { thOnboarding } from "../../i18n/thOnboarding";
import { BRAIN_PROVIDERS, providerLabel, type BrainProvider } from "../../lib/ai/catalog";
import {
  assistantAction,
  assistantNote,
  ASSISTANTS,
  chosenTranscriber,
  currentAssistant,
  elevenlabsNote,
  hasProviderKey,
  usesGemini,
  whisperNote,
  type AssistantTile,
} from "../../lib/onboarding/aiChoice";
import { type OnboardingFlow } from "../../lib/onboarding/state";
import { goToChapter } from "../../lib/onboarding/flow";
import { Button, ToggleChip } from "../../ui";
import { ReadinessPanel, useBackgroundDownload } from "../home/ReadinessPanel";
import { startBackgroundDownload, whisperInstallMb } from "../home/sttBackground";
import { KeyRow, LocalSetupWizard } from "../settings/ai";
import { AI_SETUP_EVENT } from "../shared/aiFacts";
import { ChapterFrame } from "./ChapterFrame";
import { ChapterVideo } from "./ChapterVideo";

const A = thOnboarding.ai;
const F = thOnboarding.frame;

interface Facts {
  status?: AiStatus;
  local?: LocalStatus;
  stt?: SttStatus;
}

const announceMode = () => window.dispatchEvent(new Event(AI_MODE_EVENT));
const announceSetup = () => window.dispatchEvent(new Event(AI_SETUP_EVENT));

/** The statuses the chapter shows, read once the page's own choice of source is made. */
function useFacts() {
  const [facts, setFacts] = useState<Facts>({});
  const [loading, setLoading] = useState(true);

  const reloadStatus = useCallback(
    () =>
      aiStatus().then(
        (status) => setFacts((f) => ({ ...f, status })),
        () => undefined,
      ),
    [],
  );
  const reloadAll = useCallback(async () => {
    const [status, stt, local] = await Promise.all([
      aiStatus().catch(() => undefined),
      sttStatus().catch(() => undefined),
      aiLocalStatus().catch(() => undefined),
    ]);
    setFacts({ status, stt, local });
  }, []);

  useEffect(() => {
    let live = true;
    void startupAiSourceCheck()
      .then(() => (live ? reloadAll() : undefined))
      .finally(() => {
        if (live) setLoading(false);
      });
    window.addEventListener(AI_MODE_EVENT, reloadStatus);
    return () => {
      live = false;
      window.removeEventListener(AI_MODE_EVENT, reloadStatus);
    };
  }, [reloadAll, reloadStatus]);

  const setStt = (stt: SttStatus) => setFacts((f) => ({ ...f, stt }));
  return { ...facts, loading, reloadAll, setStt };
}

export function ChapterAi({ flow }: { flow: OnboardingFlow }) {
  const facts = useFacts();
  const { status, local, stt, loading } = facts;
  const download = useBackgroundDownload();
  const [connect, setConnect] = useState<AssistantTile["id"] | null>(null);
  const [keysOpen, setKeysOpen] = useState(false);
  const [keyProvider, setKeyProvider] = useState<BrainProvider>("anthropic");
  const [elevenKeyOpen, setElevenKeyOpen] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  // A finished download changes what the transcriber can do.
  useEffect(() => {
    if (download.state === "done") void sttStatus().then(facts.setStt, () => undefined);
  }, [download.state]);

  const attempt = async (work: () => Promise<unknown>) => {
    setProblem(null);
    try {
      await work();
    } catch (failure) {
      setProblem(errorText(failure, A.saveFailed));
    }
    await facts.reloadAll();
  };

  const pickLocal = (tool: AssistantTile["tool"]) =>
    attempt(async () => {
      await aiSetLocalBrain(tool);
      await aiSetMode("local");
      announceMode();
    });
  const pickKey = (provider: BrainProvider) =>
    attempt(async () => {
      await aiSetBrain(provider);
      await aiSetMode("custom");
      announceMode();
    });

  const chooseAssistant = (tile: AssistantTile) => {
    const action = assistantAction(tile, status, local);
    if (action === "local") void pickLocal(tile.tool);
    else if (action === "key") void pickKey(tile.provider);
    else setConnect(connect === tile.id ? null : tile.id);
  };

  const keySaved = async (provider: BrainProvider) => {
    const next = await aiStatus().catch(() => undefined);
    if (hasProviderKey(next, provider)) {
      setConnect(null);
      await pickKey(provider);
    } else {
      await facts.reloadAll();
    }
  };

  const setEngine = (engine: "whisper" | "elevenlabs") =>
    attempt(async () => {
      const next = await sttSetEngine(engine);
      facts.setStt(next);
      announceSetup();
      if (engine === "whisper" && !next.whisperReady) void startBackgroundDownload(next);
    });

  const chooseWhisper = () => {
    if (download.state === "running") return;
    if (download.state === "error" && stt) {
      setProblem(null);
      void startBackgroundDownload(stt);
      return;
    }
    void setEngine("whisper");
  };

  const chooseEleven = () => {
    if (elevenlabsNote(stt, status) === A.ready) void setEngine("elevenlabs");
    else setElevenKeyOpen(true);
  };

  const chosen = currentAssistant(status);
  const transcriber = chosenTranscriber(stt);
  const installMb = stt ? whisperInstallMb(stt) : undefined;
  const shownProblem = problem ?? (download.state === "error" ? (download.error ?? null) : null);
  const openTile = ASSISTANTS.find((t) => t.id === connect);

  return (
    <ChapterFrame
      flow={flow}
      title={A.title}
      sub={A.sub}
      media={<ChapterVideo chapter={1} />}
      footerLeft={
        <Button variant="ghost" onClick={() => goToChapter(2, { chapter: 1, as: "skipped" })}>
          {F.skip}
        </Button>
      }
      footerRight={
        <Button variant="primary" onClick={() => goToChapter(2, { chapter: 1, as: "done" })}>
          {F.next}
        </Button>
      }
    >
      <ReadinessPanel />
      <section className="onb-group" aria-label={A.writing}>
        <h3 className="onb-group__title">{A.writing}</h3>
        <div className="onb-tiles is-two">
          {ASSISTANTS.map((tile) => {
            const on = chosen?.id === tile.id || connect === tile.id;
            return (
              <button
                key={tile.id}
                type="button"
                aria-pressed={on}
                className={clsx("onb-tile", on && "is-on")}
                disabled={loading}
                onClick={() => chooseAssistant(tile)}
              >
                <span className="onb-tile__icon" aria-hidden="true">
                  {tile.icon}
                </span>
                <span className="onb-tile__title">{tile.name}</span>
                <span className="onb-tile__note">
                  {assistantNote(tile, status, local, loading)}
                </span>
              </button>
            );
          })}
        </div>
        {!chosen && connect === null && usesGemini(status) ? (
          <p className="onb-note">{A.geminiInUse}</p>
        ) : null}
        {openTile ? (
          <div className="onb-connect">
            <p className="onb-note">{A.connectNote[openTile.tool]}</p>
            <LocalSetupWizard
              tool={openTile.tool}
              onError={setProblem}
              onState={(tool, kind) => {
                if (kind !== "ready") return;
                setConnect(null);
                void pickLocal(tool);
              }}
            />
          </div>
        ) : null}
        <button
          type="button"
          className="btn btn-ghost btn-sm onb-keys-toggle"
          aria-expanded={keysOpen}
          disabled={!status}
          onClick={() => setKeysOpen(!keysOpen)}
        >
          {A.keyToggle}
        </button>
        {keysOpen && status ? (
          <div className="onb-keys">
            <div className="chips" role="radiogroup" aria-label={A.keyProviders}>
              {BRAIN_PROVIDERS.map((provider) => (
                <ToggleChip
                  key={provider}
                  role="radio"
                  aria-checked={keyProvider === provider}
                  pressed={keyProvider === provider}
                  onClick={() => setKeyProvider(provider)}
                >
                  {providerLabel(provider)}
                </ToggleChip>
              ))}
            </div>
            <KeyRow
              provider={keyProvider}
              hasKey={hasProviderKey(status, keyProvider)}
              hint={status.providers.find((p) => p.id === keyProvider)?.keyHint}
              onChanged={() => void keySaved(keyProvider)}
            />
          </div>
        ) : null}
      </section>
      <section className="onb-group" aria-label={A.speech}>
        <h3 className="onb-group__title">{A.speech}</h3>
        <div className="onb-tiles is-two">
          <button
            type="button"
            aria-pressed={transcriber === "whisper"}
            className={clsx("onb-tile", transcriber === "whisper" && "is-on")}
            disabled={!stt}
            onClick={chooseWhisper}
          >
            <span className="onb-tile__title">{A.whisper}</span>
            <span className="onb-tile__note">
              {stt ? whisperNote(stt, download, installMb) : A.checking}
            </span>
          </button>
          <button
            type="button"
            aria-pressed={transcriber === "elevenlabs"}
            className={clsx("onb-tile", transcriber === "elevenlabs" && "is-on")}
            disabled={!stt}
            onClick={chooseEleven}
          >
            <span className="onb-tile__title">{A.elevenlabs}</span>
            <span className="onb-tile__note">{stt ? elevenlabsNote(stt, status) : A.checking}</span>
          </button>
        </div>
        {download.state === "running" ? <p className="onb-note">{A.downloadGoOn}</p> : null}
        {elevenKeyOpen && status ? (
          <div className="onb-keys" aria-label={A.elevenKey}>
            <p className="onb-note">{A.elevenKey}</p>
            <KeyRow
              provider="elevenlabs"
              hasKey={hasProviderKey(status, "elevenlabs")}
              hint={status.providers.find((p) => p.id === "elevenlabs")?.keyHint}
              onChanged={() =>
                void aiStatus().then((next) => {
                  if (!hasProviderKey(next, "elevenlabs")) return facts.reloadAll();
                  setElevenKeyOpen(false);
                  return setEngine("elevenlabs");
                }, facts.reloadAll)
              }
            />
          </div>
        ) : null}
      </section>
      {shownProblem ? (
        <p className="onb-alert" role="alert">
          {shownProblem}
        </p>
      ) : null}
    </ChapterFrame>
  );
}
