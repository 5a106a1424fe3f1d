// The rows of the general section whose code the settings own: language, theme, preview files,
// crash reports, diagnostics and graphics acceleration; and the usage-data switches of the
// account section. Each row reports its own failure beside itself.
import { useEffect, useRef, useState } from "react";
import {
  crashDiagnosticsPreview,
  crashSendDiagnostics,
  crashSetEnabled,
  crashSettings,
  errorText,
  isInShell,
  type CrashSettings,
} from "../../bridge";
import { mediaProxyClear, mediaProxyUsage, type ProxyUsage } from "../../bridge/media";
import { matteUsesGpu, systemInfoCached, type MachineInfo } from "../../bridge/system";
import { THEMES, useTheme } from "../../app/theme";
import { thSettings } from "../../i18n/thSettings";
import {
  PREF_EVENTS,
  PREF_USAGE_SHARE,
  readBoolPref,
  setConsent,
  writeBoolPref,
} from "../../lib/analytics";
import { formatBytes } from "../../lib/output/settings";
import { proxyQueue } from "../../lib/preview/proxyQueue";
import { Button, OverlayPanel, ToggleChip } from "../../ui";
import { SettingRow, Switch, Tag } from "./parts";
import { cutToLimit, limitField } from "../../lib/thai/graphemes";

const G = thSettings.general;

export function LanguageRow() {
  return <SettingRow title={G.language} tip={G.languageTip} tags={<Tag>{G.thai}</Tag>} />;
}

// The order the choices are offered in.
const THEME_ORDER = ["dark", "light", "system"] as const;

export function ThemeRow() {
  const { theme, setTheme } = useTheme();
  return (
    <SettingRow title={G.theme}>
      <div className="chips" role="group" aria-label={G.theme}>
        {THEME_ORDER.filter((t) => THEMES.includes(t)).map((t) => (
          <ToggleChip key={t} pressed={t === theme} onClick={() => setTheme(t)}>
            {G.themes[t]}
          </ToggleChip>
        ))}
      </div>
    </SettingRow>
  );
}

const P = thSettings.preview;

export function PreviewFilesRow() {
  const [usage, setUsage] = useState<ProxyUsage | null>(null);
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const load = () => mediaProxyUsage().then(setUsage, () => setUsage(null));
  useEffect(() => {
    void load();
  }, []);
  if (!usage) return null;
  const clear = async () => {
    setBusy(true);
    setNote(null);
    try {
      const before = usage.bytes;
      const after = await mediaProxyClear();
      proxyQueue().forgetFinished();
      const freed = Math.max(0, before - after.bytes);
      setNote(freed > 0 ? P.freed(formatBytes(freed)) : P.cleared);
    } catch (failure) {
      setNote(errorText(failure));
    } finally {
      setBusy(false);
      await load();
    }
  };
  return (
    <SettingRow
      title={P.title}
      tip={P.tip(formatBytes(usage.capBytes))}
      tags={<Tag>{usage.files > 0 ? formatBytes(usage.bytes) : P.empty}</Tag>}
    >
      <Button size="sm" disabled={busy || usage.files === 0} onClick={() => void clear()}>
        {busy ? P.clearing : P.clear}
      </Button>
      {note ? (
        <span className="muted" role="status">
          {note}
        </span>
      ) : null}
    </SettingRow>
  );
}

const C = thSettings.crash;

export function CrashRow() {
  const [settings, setSettings] = useState<CrashSettings | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    let alive = true;
    void crashSettings().then((read) => alive && setSettings(read));
    return () => {
      alive = false;
    };
  }, []);
  if (!settings) return null;
  const change = async (enabled: boolean) => {
    setSaving(true);
    setError(null);
    try {
      setSettings(await crashSetEnabled(enabled));
    } catch (failure) {
      setError(errorText(failure, C.failed));
    } finally {
      setSaving(false);
    }
  };
  return (
    <SettingRow title={C.title} tip={C.tip}>
      <Switch
        label={C.title}
        checked={settings.enabled}
        disabled={saving}
        onChange={(on) => void change(on)}
      />
      {settings.enabled && !settings.active ? (
        <span className="muted" role="status">
          {C.afterRestart}
        </span>
      ) : null}
      {error ? (
        <span className="form-error" role="alert">
          {error}
        </span>
      ) : null}
    </SettingRow>
  );
}

const D = thSettings.diagnostics;
const NOTE_MAX = 2000;

export function DiagnosticsRow() {
  const [open, setOpen] = useState(false);
  if (!isInShell()) return null;
  return (
    <SettingRow title={D.title} tip={D.tip}>
      <Button size="sm" onClick={() => setOpen(true)}>
        {D.open}
      </Button>
      {open ? <DiagnosticsDialog onClose={() => setOpen(false)} /> : null}
    </SettingRow>
  );
}

function DiagnosticsDialog({ onClose }: { onClose: () => void }) {
  const [preview, setPreview] = useState<string | null>(null);
  const [readFailed, setReadFailed] = useState(false);
  const [note, setNote] = useState("");
  const [sending, setSending] = useState(false);
  const [code, setCode] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    let alive = true;
    crashDiagnosticsPreview().then(
      (report) => alive && setPreview(JSON.stringify(report, null, 2)),
      () => alive && setReadFailed(true),
    );
    return () => {
      alive = false;
    };
  }, []);
  const send = async () => {
    setSending(true);
    setError(null);
    try {
      setCode(await crashSendDiagnostics(cutToLimit(note, NOTE_MAX)));
    } catch (failure) {
      setError(errorText(failure, D.failed));
    } finally {
      setSending(false);
    }
  };
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(code ?? "");
      setCopied(true);
    } catch {
      setCopied(false);
    }
  };
  return (
    <OverlayPanel
      open
      onClose={onClose}
      variant="modal"
      width={560}
      title={D.title}
      footer={
        code ? (
          <Button variant="primary" onClick={onClose}>
            {D.close}
          </Button>
        ) : (
          <Button variant="primary" disabled={sending} onClick={() => void send()}>
            {sending ? D.sending : D.send}
          </Button>
        )
      }
    >
      {code ? (
        <p role="status">
          {D.sent} <code className="set-code">{code}</code>{" "}
          <Button size="sm" onClick={() => void copy()}>
            {copied ? D.copied : D.copy}
          </Button>
        </p>
      ) : (
        <>
          <label className="field">
            <span className="field__label">{D.note}</span>
            <textarea
              className="field__input"
              rows={3}
              placeholder={D.placeholder}
              value={note}
              onChange={(event) => setNote(limitField(note, event.target, NOTE_MAX))}
            />
          </label>
          <details>
            <summary>{D.preview}</summary>
            {readFailed ? (
              <p className="form-error">{D.readFailed}</p>
            ) : (
              <pre className="set-json">{preview ?? D.reading}</pre>
            )}
          </details>
          {error ? (
            <p className="form-error" role="alert">
              {error}
            </p>
          ) : null}
        </>
      )}
    </OverlayPanel>
  );
}

const GPU = thSettings.gpu;

/** The graphics facts are asked once; the row shows once they have been asked. */
export function useMachineInfo(): { asked: boolean; info: MachineInfo | null } {
  const [state, setState] = useState<{ asked: boolean; info: MachineInfo | null }>({
    asked: false,
    info: null,
  });
  useEffect(() => {
    let alive = true;
    systemInfoCached().then(
      (info) => alive && setState({ asked: true, info }),
      () => alive && setState({ asked: true, info: null }),
    );
    return () => {
      alive = false;
    };
  }, []);
  return state;
}

export function gpuFacts(info: MachineInfo | null): { title: string; line?: string; gpu: boolean } {
  if (!info) return { title: GPU.appOnly, gpu: false };
  const first = info.gpus[0];
  if (!first) return { title: GPU.none, line: GPU.noneLine, gpu: false };
  const uses = [
    ...(matteUsesGpu(info) ? [GPU.matte] : []),
    ...(info.whisperGpu ? [GPU.whisper] : []),
  ];
  return {
    title: GPU.found(first),
    line: uses.length > 0 ? GPU.uses(uses.join(GPU.usesJoin)) : GPU.unused,
    gpu: true,
  };
}

export function GraphicsRow({ info }: { info: MachineInfo | null }) {
  const facts = gpuFacts(info);
  return (
    <SettingRow
      title={GPU.row}
      tip={facts.line}
      tags={
        facts.gpu ? <Tag tone="green">{facts.title}</Tag> : <Tag title={facts.title}>{GPU.cpu}</Tag>
      }
    >
      {!facts.gpu ? <span className="muted">{facts.title}</span> : null}
    </SettingRow>
  );
}

const U = thSettings.usage;

export function UsageDataRows() {
  const [share, setShare] = useState(() => readBoolPref(PREF_USAGE_SHARE, true));
  const [events, setEvents] = useState(() => readBoolPref(PREF_EVENTS, false));
  const inShell = useRef(isInShell()).current;
  if (!inShell) return null;
  return (
    <div className="set-group" aria-label={U.title} role="group">
      <h3>{U.title}</h3>
      <SettingRow title={U.counts} tip={U.countsTip}>
        <Switch
          label={U.counts}
          checked={share}
          onChange={(on) => {
            writeBoolPref(PREF_USAGE_SHARE, on);
            setShare(on);
          }}
        />
      </SettingRow>
      <SettingRow title={U.events} tip={U.eventsTip}>
        <Switch
          label={U.events}
          checked={events}
          onChange={(on) => {
            setConsent(on);
            setEvents(on);
          }}
        />
      </SettingRow>
    </div>
  );
}
