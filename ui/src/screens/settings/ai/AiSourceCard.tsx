// The "AI source" card: which AI serves the program (the local agents, the user's own keys or the
// Rorov service) and the keys of the outside services. Every change reloads the AI status; a
// change of mode tells the other screens through `zv:ai-mode`.
import { Lock } from "lucide-react";
import {
  type KeyboardEvent,
  type ReactNode,
  useCallback,
  useEffect,
  useRef,
  useState,
} from "react";
import {
  aiSetBrain,
  aiSetMode,
  aiStatus,
  customEndpointsInUse,
  errorText,
  rorovGetEndpoints,
  type AiStatus,
} from "../../../bridge";
import { AI_MODE_EVENT } from "../../../app/aiSourceCheck";
import { thAiSource } from "../../../i18n/thAiSource";
import { useAccount } from "../../../lib/account";
import { EndpointEditor } from "../../account/AccountPanel";
import {
  BRAIN_PROVIDERS,
  isBrainProvider,
  isLocalTool,
  providerLabel,
  type AiMode,
  type BrainProvider,
} from "../../../bridge/shapes/aiCatalog";
import { Button } from "../../../ui";
import { SettingRow, Tag } from "../parts";
import { BrollSources } from "./BrollSources";
import { GuideSteps, GuideToggle, KeyGuide } from "./KeyGuide";
import { KeyRow } from "./KeyRow";
import { LocalBrainChooser } from "./LocalBrainChooser";
import { ModelSettingsBlock } from "./ModelSettingsBlock";
import "./aiSource.css";

const T = thAiSource.card;
const MODE_ORDER: readonly AiMode[] = ["local", "custom", "rorov"];

export interface AiSourceCardProps {
  onModeChange?: (mode: AiMode) => void;
  className?: string;
  /** Placed under the mode options (the settings' usage line). */
  usageLine?: ReactNode;
}

export function AiSourceCard({ onModeChange, className, usageLine }: AiSourceCardProps) {
  const [status, setStatus] = useState<AiStatus | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [live, setLive] = useState(false);
  const [brainGuide, setBrainGuide] = useState(false);

  // Only the newest read of the status is drawn: one answered after a later choice (the mode's
  // read after a brain chosen at once) would put the old brain's key field in place of the one
  // the user is typing into. A choice shown before it is stored makes earlier reads old as well.
  const reads = useRef(0);
  const load = useCallback(async () => {
    const read = ++reads.current;
    try {
      const next = await aiStatus();
      if (read === reads.current) setStatus(next);
    } catch (failure) {
      if (read === reads.current) setError(errorText(failure, T.saveFailed));
    }
  }, []);

  const checkLive = useCallback(async () => {
    try {
      setLive(customEndpointsInUse((await rorovGetEndpoints()).effective));
    } catch {
      setLive(false);
    }
  }, []);

  useEffect(() => {
    void load();
    void checkLive();
  }, [load, checkLive]);

  const changeMode = async (mode: AiMode) => {
    if (!status || status.mode === mode || (mode === "rorov" && !live)) return;
    reads.current += 1;
    setStatus({ ...status, mode });
    setError(null);
    try {
      await aiSetMode(mode);
      onModeChange?.(mode);
      window.dispatchEvent(new Event(AI_MODE_EVENT));
    } catch (failure) {
      setError(errorText(failure, T.saveFailed));
    }
    await load();
  };

  const changeBrain = async (provider: BrainProvider) => {
    if (!status || status.brain === provider) return;
    reads.current += 1;
    setStatus({ ...status, brain: provider });
    setError(null);
    try {
      await aiSetBrain(provider);
    } catch (failure) {
      setError(errorText(failure, T.saveFailed));
    }
    await load();
  };

  const reload = () => void load();
  const onError = (text: string) => setError(text);

  if (!status) {
    return (
      <section className={`card ai-source ${className ?? ""}`} aria-label={T.title}>
        <h2>{T.title}</h2>
        {error ? <p role="alert">{error}</p> : null}
      </section>
    );
  }

  const mode = status.mode;
  const signedIn = status.rorov.signedIn;
  const rorovServes = mode === "rorov" && live && signedIn;
  const provider = (id: string) => status.providers.find((entry) => entry.id === id);

  const sharedRows = (
    <>
      {rorovServes ? (
        <p className="muted">{T.rorovProvides}</p>
      ) : (
        <SettingRow
          title={T.voiceRow}
          tags={
            <>
              {mode !== "rorov" ? <Tag tone="amber">{T.required}</Tag> : null}
              <Tag>ElevenLabs</Tag>
            </>
          }
        >
          <KeyGuide provider="elevenlabs" />
          <KeyRow
            provider="elevenlabs"
            hasKey={provider("elevenlabs")?.hasKey === true}
            hint={provider("elevenlabs")?.keyHint}
            onChanged={reload}
          />
        </SettingRow>
      )}
      <BrollSources status={status} rorovKeys={rorovServes} onChanged={reload} />
    </>
  );

  const brain = isBrainProvider(status.brain) ? status.brain : "anthropic";
  const brainStatus = provider(brain);

  return (
    <section className={`card ai-source ${className ?? ""}`} aria-label={T.title} data-mode={mode}>
      <h2>{T.title}</h2>
      <div className="ai-modes" role="radiogroup" aria-label={T.title}>
        {MODE_ORDER.map((id) => (
          <ModeOption
            key={id}
            id={id}
            checked={mode === id}
            disabled={id === "rorov" && !live}
            onChoose={() => void changeMode(id)}
            tag={
              id === "custom" ? (
                <Tag tone={status.customReady ? "green" : "amber"}>
                  {status.customReady ? T.ready : T.keysMissing}
                </Tag>
              ) : id === "local" ? (
                <Tag tone="blue">{T.recommended}</Tag>
              ) : live ? (
                <Tag tone="green">{T.ready}</Tag>
              ) : (
                <Tag>
                  <Lock size={12} aria-hidden="true" /> {T.soon}
                </Tag>
              )
            }
          >
            {id === "rorov" && mode === "rorov" ? <RorovSignInPanel /> : null}
          </ModeOption>
        ))}
      </div>
      {usageLine}
      {error ? (
        <p className="form-error" role="alert">
          {error}
        </p>
      ) : null}
      {mode === "custom" ? (
        <>
          <SettingRow
            title={T.brainRow}
            tip={T.brainTip}
            tags={
              <>
                <Tag tone="amber">{T.required}</Tag>
                <GuideToggle open={brainGuide} onToggle={() => setBrainGuide((o) => !o)} />
              </>
            }
          >
            <div className="chips" role="radiogroup" aria-label={T.brainChoice}>
              {BRAIN_PROVIDERS.map((id) => (
                <button
                  key={id}
                  type="button"
                  role="radio"
                  aria-checked={brain === id}
                  className={`toggle-chip${brain === id ? " is-on" : ""}`}
                  onClick={() => void changeBrain(id)}
                >
                  {providerLabel(id)}
                  {provider(id)?.hasKey ? T.savedMark : ""}
                </button>
              ))}
            </div>
            {brainGuide ? <GuideSteps provider={brain} /> : null}
            <KeyRow
              provider={brain}
              hasKey={brainStatus?.hasKey === true}
              hint={brainStatus?.keyHint}
              onChanged={reload}
            />
            {brainStatus?.hasKey ? <ModelSettingsBlock source={brain} onError={onError} /> : null}
          </SettingRow>
          {sharedRows}
        </>
      ) : null}
      {mode === "local" ? (
        <>
          <LocalBrainChooser
            tool={isLocalTool(status.localBrain) ? status.localBrain : "claude"}
            onChanged={reload}
            onError={onError}
          />
          {sharedRows}
        </>
      ) : null}
      {mode === "rorov" ? (
        <>
          {!live ? <p className="muted">{T.rorovClosed}</p> : null}
          <details className="ai-source__others">
            <summary>{live && signedIn ? T.pictureSources : T.otherSources}</summary>
            {sharedRows}
          </details>
          <EndpointEditor
            onSaved={() => {
              void checkLive();
              void load();
            }}
          />
        </>
      ) : null}
    </section>
  );
}

function ModeOption({
  id,
  checked,
  disabled,
  onChoose,
  tag,
  children,
}: {
  id: AiMode;
  checked: boolean;
  disabled: boolean;
  onChoose: () => void;
  tag: ReactNode;
  children?: ReactNode;
}) {
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === " " || event.key === "Enter") {
      event.preventDefault();
      if (!disabled) onChoose();
    }
  };
  return (
    <div
      role="radio"
      aria-checked={checked}
      aria-disabled={disabled || undefined}
      tabIndex={disabled ? -1 : 0}
      className={`ai-mode${checked ? " is-on" : ""}${id === "local" ? " is-recommended" : ""}`}
      data-mode={id}
      onClick={() => !disabled && onChoose()}
      onKeyDown={onKeyDown}
    >
      <span className="ai-mode__label">{T.modes[id]}</span>
      {tag}
      {children ? (
        // Clicks and keys inside the panel belong to it, not to the option.
        <div
          className="ai-mode__panel"
          onClick={(event) => event.stopPropagation()}
          onKeyDown={(event) => event.stopPropagation()}
        >
          {children}
        </div>
      ) : null}
    </div>
  );
}

/** The Rorov account inside its option: who is signed in, or the way to sign in. */
function RorovSignInPanel() {
  const account = useAccount();
  if (!account) return null;
  const status = account.status;
  return status?.signedIn ? (
    <span className="muted">
      {T.rorovSignedIn}
      {status.email ? ` · ${status.email}` : ""}
    </span>
  ) : (
    <span>
      <span className="muted">{T.rorovSignedOut}</span>{" "}
      <Button size="sm" variant="primary" onClick={account.openSignIn}>
        {T.rorovSignIn}
      </Button>
    </span>
  );
}
