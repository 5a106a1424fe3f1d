// The Gemini voice key: the voice sections show it while their provider is Gemini and no key is
// saved. The key is the one the Gemini brain uses; while that brain is chosen, its field above
// is the place to enter it.
import type { AiStatus } from "../../../bridge";
import { thAiSource } from "../../../i18n/thAiSource";
import { Tag, Tip } from "../parts";
import { KeyGuide } from "./KeyGuide";
import { KeyRow } from "./KeyRow";

const T = thAiSource.geminiVoice;

export function GeminiVoiceRow({
  status,
  onChanged,
  hideFieldWhenShared = false,
  title = T.title,
  recommended = true,
}: {
  status: Pick<AiStatus, "mode" | "brain" | "providers">;
  onChanged: () => void;
  hideFieldWhenShared?: boolean;
  title?: string;
  recommended?: boolean;
}) {
  const gemini = status.providers.find((provider) => provider.id === "gemini");
  const hasKey = gemini?.hasKey === true;
  const shared = status.mode === "custom" && status.brain === "gemini";
  return (
    <div className="set-row gemini-voice">
      <div className="set-row__head">
        <span className="set-row__title">{title}</span>
        <Tip text={hasKey ? `${T.tip}\n${T.sharedTip}` : T.tip} />
        {recommended ? <Tag tone="blue">{T.recommended}</Tag> : null}
        <Tag>{T.vendor}</Tag>
      </div>
      <p className="muted">{T.models}</p>
      <KeyGuide provider="gemini" />
      {shared && hideFieldWhenShared ? (
        !hasKey ? (
          <p className="muted">{T.useBrainField}</p>
        ) : null
      ) : (
        <KeyRow provider="gemini" hasKey={hasKey} hint={gemini?.keyHint} onChanged={onChanged} />
      )}
    </div>
  );
}
