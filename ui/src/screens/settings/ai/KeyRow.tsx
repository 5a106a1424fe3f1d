// The key of one provider: saved (masked, with its last characters) or being entered; a save
// stores it in the credential store and then checks it with the provider. A key the check
// rejects stays saved, and the row says what the provider answered; a check that could not be
// made (offline, a timeout) says so and asks for no other key. What the check found is noted
// for the readiness of the AI work, which then reads again.
import { useEffect, useState } from "react";
import { aiTestKey, errorText, secretDelete, secretKeyName, secretSet } from "../../../bridge";
import { thAiSource } from "../../../i18n/thAiSource";
import { providerLabel, type KeyProvider } from "../../../bridge/shapes/aiCatalog";
import { Button } from "../../../ui";
import { keyCheckOf, noteKeyCheck } from "../../../lib/ai/keyChecks";
import { AI_SETUP_EVENT } from "../../shared/aiFacts";
import "./aiSource.css";

const T = thAiSource.key;

type Result = { kind: "busy" | "ok" | "bad"; text: string };

export interface KeyRowProps {
  provider: KeyProvider;
  hasKey: boolean;
  hint?: string | null;
  onChanged: () => void;
}

export function KeyRow({ provider, hasKey, hint, onChanged }: KeyRowProps) {
  const name = providerLabel(provider);
  const [text, setText] = useState("");
  const [replacing, setReplacing] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<Result | null>(null);

  useEffect(() => {
    setText("");
    setResult(null);
    setReplacing(false);
    setConfirming(false);
  }, [provider]);

  const save = async () => {
    const value = text.trim();
    if (!value) return;
    setBusy(true);
    setResult(null);
    try {
      await secretSet(secretKeyName(provider), value);
    } catch (failure) {
      setResult({ kind: "bad", text: errorText(failure, T.failed) });
      setBusy(false);
      return;
    }
    setText("");
    setReplacing(false);
    onChanged();
    setResult({ kind: "busy", text: T.checking(name) });
    let check = keyCheckOf(null);
    try {
      const test = await aiTestKey(provider);
      check = keyCheckOf(test);
      if (test.code === "browser") setResult({ kind: "ok", text: T.saved });
      else if (test.ok) setResult({ kind: "ok", text: T.savedWith(test.message) });
      else if (check === "rejected") setResult({ kind: "bad", text: T.rejected(test.message) });
      else setResult({ kind: "bad", text: T.notChecked(test.message) });
    } catch (failure) {
      setResult({ kind: "bad", text: T.notChecked(errorText(failure, T.failed)) });
    } finally {
      noteKeyCheck(provider, check);
      window.dispatchEvent(new Event(AI_SETUP_EVENT));
      setBusy(false);
    }
  };

  const remove = async () => {
    setBusy(true);
    try {
      await secretDelete(secretKeyName(provider));
      noteKeyCheck(provider, null);
      setConfirming(false);
      setResult({ kind: "ok", text: T.removed(name) });
      onChanged();
    } catch (failure) {
      setResult({ kind: "bad", text: errorText(failure, T.failed) });
    } finally {
      setBusy(false);
    }
  };

  const entering = !hasKey || replacing;
  return (
    <div className="key-row" data-provider={provider}>
      {entering ? (
        <form
          className="key-row__entry"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <input
            className="field__input"
            type="password"
            autoComplete="off"
            spellCheck={false}
            aria-label={T.fieldLabel(name)}
            placeholder={T.placeholder(name)}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
          <Button type="submit" variant="primary" size="sm" disabled={busy || !text.trim()}>
            {T.save}
          </Button>
          {hasKey ? (
            <Button size="sm" onClick={() => (setReplacing(false), setText(""))}>
              {T.cancel}
            </Button>
          ) : null}
        </form>
      ) : (
        <div className="key-row__saved">
          <span>
            {T.saved} <span aria-hidden="true">{T.dots}</span>
            {hint ? <span className="muted">{hint}</span> : null}
          </span>
          {confirming ? (
            <>
              <Button size="sm" variant="danger" disabled={busy} onClick={() => void remove()}>
                {T.confirmRemove(name)}
              </Button>
              <Button size="sm" onClick={() => setConfirming(false)}>
                {T.cancel}
              </Button>
            </>
          ) : (
            <>
              <Button size="sm" onClick={() => (setReplacing(true), setResult(null))}>
                {T.change}
              </Button>
              <Button size="sm" onClick={() => setConfirming(true)}>
                {T.remove}
              </Button>
            </>
          )}
        </div>
      )}
      <p className={`key-row__result is-${result?.kind ?? "none"}`} aria-live="polite">
        {result?.text}
      </p>
    </div>
  );
}
