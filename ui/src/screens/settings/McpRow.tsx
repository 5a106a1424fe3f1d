// The MCP row: one switch starts the server and registers it with Claude Desktop and Claude
// Code (or stops it and removes the registrations). Hidden until the status is known, and
// outside the app.
import { useEffect, useState } from "react";
import { errorText } from "../../bridge";
import {
  mcpRegisterCode,
  mcpRegisterDesktop,
  mcpSetEnabled,
  mcpStatus,
  mcpUnregisterCode,
  mcpUnregisterDesktop,
  type McpServerStatus,
} from "../../bridge/mcpSettings";
import { thSettings } from "../../i18n/thSettings";
import { SettingRow, Switch } from "./parts";

const T = thSettings.mcp;

export function McpRow() {
  const [status, setStatus] = useState<McpServerStatus | null>(null);
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let alive = true;
    mcpStatus().then(
      (read) => alive && setStatus(read),
      () => undefined,
    );
    return () => {
      alive = false;
    };
  }, []);

  if (!status) return null;

  const change = async (on: boolean) => {
    setBusy(true);
    setError(null);
    setNote(null);
    try {
      setStatus(await mcpSetEnabled(on));
    } catch (failure) {
      setError(errorText(failure, T.failed));
      setBusy(false);
      return;
    }
    try {
      if (on) {
        const [desktop, code] = await Promise.all([mcpRegisterDesktop(), mcpRegisterCode()]);
        setNote(!desktop && !code ? T.notFound : T.restart);
      } else {
        await Promise.all([mcpUnregisterDesktop(), mcpUnregisterCode()]);
      }
    } catch (failure) {
      setError(errorText(failure, T.failed));
    } finally {
      setBusy(false);
    }
  };

  const shownError = error ?? (status.enabled ? status.error : null);
  return (
    <section className="card set-card" id="set-mcp" aria-label={thSettings.sections.mcp}>
      <h2>{thSettings.sections.mcp}</h2>
      <SettingRow title={T.title}>
        {note ? (
          <span className="muted" role="status">
            {note}
          </span>
        ) : null}
        <Switch
          label={T.title}
          checked={status.enabled}
          disabled={busy}
          onChange={(on) => void change(on)}
        />
      </SettingRow>
      {shownError ? (
        <p className="form-error" role="alert">
          {shownError}
        </p>
      ) : null}
    </section>
  );
}
