// The account card of the settings: who is signed in and the service's usage record, the device
// list and, under "ขั้นสูง", the editor of the service's addresses.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  errorText,
  isErrorRecord,
  rorovDeviceRemove,
  rorovDevices,
  rorovGetEndpoints,
  rorovSetEndpoints,
  customEndpointsInUse,
  type RorovDevices,
  type RorovEndpoints,
} from "../../bridge";
import { th } from "../../i18n/th";
import { thAccount } from "../../i18n/thAccount";
import { Button } from "../../ui";
import { AccountAvatar } from "./AccountAvatar";
import { useAccount } from "../../lib/account/context";
import { accountLabel } from "../../lib/account/avatar";
import { isSignedOutCode } from "../../lib/account/state";

const T = thAccount.panel;

const credits = (mc: number): string =>
  (mc / 1000).toLocaleString("th-TH", { maximumFractionDigits: 1 });

function formatDate(iso: string): string {
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return iso;
  return at.toLocaleString("th-TH", {
    timeZone: "Asia/Bangkok",
    day: "numeric",
    month: "short",
    year: "numeric",
  });
}

export function AccountPanel() {
  const account = useAccount();
  if (!account) return null;
  const { status } = account;
  return (
    <section className="card account-panel" aria-label={T.title}>
      <h2>{T.title}</h2>
      {status?.signedIn ? (
        <div className="account-panel__who">
          <AccountAvatar status={status} size={44} />
          <div>
            <div>{accountLabel(status)}</div>
            {status.email ? <div className="muted">{status.email}</div> : null}
            {status.pellacor ? (
              <div className="muted">
                {T.usageToday(
                  credits(status.pellacor.today.usedMc),
                  credits(status.pellacor.today.capMc),
                )}
                {" · "}
                {T.available(credits(status.pellacor.availableMc))}
              </div>
            ) : null}
          </div>
          <Button size="sm" onClick={() => void account.refresh()} disabled={account.loading}>
            {T.refresh}
          </Button>
        </div>
      ) : (
        <div className="account-panel__who">
          <span className="muted">{T.signedOut}</span>
          <Button variant="primary" size="sm" onClick={account.openSignIn}>
            {th.account.chipSignIn}
          </Button>
        </div>
      )}
      {account.error ? <p role="alert">{account.error}</p> : null}
      {status?.signedIn ? <DeviceList accountKey={status.account ?? status.email ?? ""} /> : null}
      <EndpointEditor />
    </section>
  );
}

export function DeviceList({ accountKey }: { accountKey: string }) {
  const account = useAccount();
  const [list, setList] = useState<RorovDevices | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);

  const reload = useRef(account?.reload);
  reload.current = account?.reload;
  const fail = useCallback((error: unknown) => {
    // The service ended the session: the account state reads it and shows signed out.
    if (isErrorRecord(error) && isSignedOutCode(error.code)) void reload.current?.();
    else setMessage(errorText(error, T.deviceFailed));
  }, []);

  useEffect(() => {
    let live = true;
    setMessage(null);
    rorovDevices().then(
      (devices) => live && setList(devices),
      (error: unknown) => live && fail(error),
    );
    return () => {
      live = false;
    };
    // Loaded again when the account changes.
  }, [accountKey, fail]);

  const remove = async (id: string) => {
    setBusy(id);
    setMessage(null);
    try {
      setList(await rorovDeviceRemove(id));
    } catch (error) {
      fail(error);
    } finally {
      setBusy(null);
    }
  };

  if (!list || list.devices.length === 0) {
    return message ? <p role="alert">{message}</p> : null;
  }
  return (
    <div className="account-devices">
      <h3>
        {T.devices} {list.devices.length}/{list.limit}
      </h3>
      <ul>
        {list.devices.map((device) => (
          <li key={device.id}>
            <span>{device.name}</span>{" "}
            <span className="muted">
              {device.current
                ? T.thisDevice
                : device.lastUsedAt
                  ? T.lastUsed(formatDate(device.lastUsedAt))
                  : ""}
            </span>
            {device.current ? null : (
              <Button
                size="sm"
                variant="ghost"
                aria-label={T.removeLabel(device.name)}
                disabled={busy !== null}
                onClick={() => void remove(device.id)}
              >
                {busy === device.id ? T.removing : T.remove}
              </Button>
            )}
          </li>
        ))}
      </ul>
      {message ? <p role="alert">{message}</p> : null}
    </div>
  );
}

/** `onSaved` follows a saved change of the addresses (the AI settings read them too). */
export function EndpointEditor({ onSaved }: { onSaved?: () => void } = {}) {
  const [endpoints, setEndpoints] = useState<RorovEndpoints | null>(null);
  const [accountApi, setAccountApi] = useState("");
  const [relay, setRelay] = useState("");
  const [result, setResult] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const account = useAccount();

  const take = (answer: RorovEndpoints) => {
    setEndpoints(answer);
    setAccountApi(answer.saved.accountApi ?? "");
    setRelay(answer.saved.relay ?? "");
  };

  useEffect(() => {
    rorovGetEndpoints().then(take, () => undefined);
  }, []);

  const save = async (api: string, rel: string) => {
    setBusy(true);
    try {
      const answer = await rorovSetEndpoints(api, rel);
      take(answer);
      setResult(customEndpointsInUse(answer.effective) ? T.savedCustom : T.savedReal);
      // Sign-ins are kept per server: the status changes with the addresses.
      void account?.reload();
      onSaved?.();
    } catch (error) {
      setResult(errorText(error, T.saveFailed));
    } finally {
      setBusy(false);
    }
  };

  const somethingSaved = Boolean(endpoints?.saved.accountApi || endpoints?.saved.relay);
  const fromEnv =
    endpoints?.effective.accountApiSource === "env" || endpoints?.effective.relaySource === "env";
  return (
    <details className="account-endpoints">
      <summary>{T.advanced}</summary>
      <h3>{T.endpointsTitle}</h3>
      <p className="muted">{T.endpointsNote}</p>
      <label className="field">
        <span className="field__label">{T.accountApi}</span>
        <input
          className="field__input"
          type="url"
          value={accountApi}
          placeholder={endpoints?.defaultAccountApi}
          onChange={(event) => setAccountApi(event.target.value)}
        />
      </label>
      <label className="field">
        <span className="field__label">{T.relay}</span>
        <input
          className="field__input"
          type="url"
          value={relay}
          placeholder={endpoints?.defaultRelay}
          onChange={(event) => setRelay(event.target.value)}
        />
      </label>
      <div className="account-endpoints__actions">
        <Button variant="primary" disabled={busy} onClick={() => void save(accountApi, relay)}>
          {T.save}
        </Button>
        <Button disabled={busy || !somethingSaved} onClick={() => void save("", "")}>
          {T.useReal}
        </Button>
      </div>
      {result ? <p role="status">{result}</p> : null}
      {endpoints ? (
        <p className="muted">
          {T.inUse(endpoints.effective.accountApi, endpoints.effective.relay)}
        </p>
      ) : null}
      {fromEnv ? <p className="muted">{T.envNote}</p> : null}
    </details>
  );
}
