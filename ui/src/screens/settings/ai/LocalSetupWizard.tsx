// The setup of a local agent in three steps (install, sign in, check) that watches the machine
// through the back end: it polls while the agent is missing or signed out, checks again when
// the window comes back, opens the installer and sign-in consoles, offers the commands to type
// by hand, and can send what it saw to support.
import { type ReactNode, useCallback, useEffect, useRef, useState } from "react";
import {
  aiLocalOpenInstall,
  aiLocalOpenLogin,
  aiLocalSetupStatus,
  aiLocalTest,
  crashReport,
  errorText,
  openInSystemBrowser,
  type InstallMethod,
  type LocalSetupStatus,
  type LocalTestResult,
} from "../../../bridge";
import { thLocalSetup } from "../../../i18n/thAiSource";
import { LOCAL_TOOL_INFO, type LocalTool } from "../../../lib/ai/catalog";
import {
  cachedTest,
  elapsedClock,
  LOCAL_VENDORS,
  localSetupHelpUrl,
  plansWithoutAccount,
  problemText,
  rememberTest,
  setupReport,
  setupStatusKey,
  setupView,
  type SetupKind,
  type SetupProblem,
  type SetupStep,
  type SetupTest,
} from "../../../lib/ai/localSetup";
import { Button } from "../../../ui";
import { Tip } from "../parts";
import { openChat, openHelp } from "../../../lib/help/open";

const T = thLocalSetup.wizard;
const COPIED_MS = 2000;

type Report = "idle" | "sending" | "sent" | "failed";

export interface LocalSetupWizardProps {
  tool: LocalTool;
  onError: (text: string) => void;
  onState?: (tool: LocalTool, kind: SetupKind) => void;
  pollMs?: number;
}

/** The wizard, started afresh for each tool. */
export function LocalSetupWizard(props: LocalSetupWizardProps) {
  return <Wizard key={props.tool} {...props} />;
}

function osKey(os: string | undefined): "windows" | "macos" | "other" {
  return os === "windows" || os === "macos" ? os : "other";
}

function Wizard({ tool, onError, onState, pollMs = 3000 }: LocalSetupWizardProps) {
  const info = LOCAL_TOOL_INFO[tool];
  const vendor = LOCAL_VENDORS[tool];
  const [status, setStatus] = useState<LocalSetupStatus | null>(null);
  const [test, setTest] = useState<SetupTest>(null);
  const [busy, setBusy] = useState(false);
  const [installOpenedAt, setInstallOpenedAt] = useState<number | null>(null);
  const [loginOpenedAt, setLoginOpenedAt] = useState<number | null>(null);
  const [request, setRequest] = useState<"install" | "login" | null>(null);
  const [manualInstall, setManualInstall] = useState(false);
  const [manualLogin, setManualLogin] = useState(false);
  const [hiddenHelp, setHiddenHelp] = useState(false);
  const [method, setMethod] = useState<InstallMethod>("native");
  const [now, setNow] = useState(() => Date.now());
  const [copied, setCopied] = useState<string | null>(null);
  const [report, setReport] = useState<Report>("idle");

  const alive = useRef(true);
  const refreshing = useRef(false);
  const lastKey = useRef<string | null>(null);
  const errorRef = useRef(onError);
  errorRef.current = onError;

  const refresh = useCallback(
    async ({ force = false, retest = false }: { force?: boolean; retest?: boolean } = {}) => {
      if (refreshing.current) return;
      refreshing.current = true;
      if (force) setBusy(true);
      try {
        const next = await aiLocalSetupStatus(tool);
        if (!alive.current) return;
        setStatus(next);
        setNow(Date.now());
        const key = setupStatusKey(next);
        if (!key) {
          lastKey.current = null;
          setTest(null);
          return;
        }
        if (!force && !retest && key === lastKey.current) return;
        lastKey.current = key;
        const kept = force || retest ? null : cachedTest(tool, key, Date.now());
        if (kept) {
          setTest(kept);
          return;
        }
        setTest("running");
        let result: LocalTestResult;
        try {
          result = await aiLocalTest(tool, "fast");
        } catch (failure) {
          result = { ok: false, code: "internal", message: errorText(failure), ms: 0 };
        }
        rememberTest(tool, key, Date.now(), result);
        if (alive.current) setTest(result);
      } catch (failure) {
        if (force && alive.current) errorRef.current(errorText(failure));
      } finally {
        refreshing.current = false;
        if (alive.current) setBusy(false);
      }
    },
    [tool],
  );

  useEffect(() => {
    alive.current = true;
    void refresh();
    return () => {
      alive.current = false;
    };
  }, [refresh]);

  const view = setupView({ tool, status, test, installOpenedAt, loginOpenedAt, now });
  const [install, login, check] = view.steps;

  useEffect(() => {
    onState?.(tool, view.kind);
  }, [onState, tool, view.kind]);

  // Poll while the machine reports the agent missing or signed out.
  const watching = status !== null && (!status.status.installed || !status.status.loggedIn);
  useEffect(() => {
    if (!watching) return;
    const timer = setInterval(() => {
      if (typeof document !== "undefined" && document.hidden) return;
      void refresh();
    }, pollMs);
    return () => clearInterval(timer);
  }, [watching, pollMs, refresh]);

  // Coming back to the window: look again, and after a sign-in opened here ask the agent anew.
  const focusRef = useRef({ ready: view.ready, focus: view.focus, loginOpenedAt });
  focusRef.current = { ready: view.ready, focus: view.focus, loginOpenedAt };
  useEffect(() => {
    const onFocus = () => {
      const { ready, focus, loginOpenedAt: opened } = focusRef.current;
      if (ready) return;
      void refresh({ retest: focus === "login" && opened !== null });
    };
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [refresh]);

  // The elapsed time of an installer opened here.
  const clockOn = install.state === "waiting" && installOpenedAt !== null;
  useEffect(() => {
    if (!clockOn) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [clockOn]);

  const os = osKey(status?.os);
  const methods = status?.methods ?? [];
  const chosen = methods.find((entry) => entry.method === method) ?? methods[0];
  const nodeOk = status?.node.ok === true;
  const loginCommand = status?.loginCommand || status?.status.loginCommand || info.loginCommand;

  const openInstaller = async () => {
    setRequest("install");
    try {
      await aiLocalOpenInstall(tool, method);
      setInstallOpenedAt(Date.now());
      setHiddenHelp(false);
    } catch (failure) {
      onError(errorText(failure));
      setManualInstall(true);
    } finally {
      setRequest(null);
      void refresh();
    }
  };

  const openLogin = async () => {
    setRequest("login");
    try {
      await aiLocalOpenLogin(tool);
      setLoginOpenedAt(Date.now());
    } catch (failure) {
      onError(errorText(failure));
      setManualLogin(true);
    } finally {
      setRequest(null);
    }
  };

  const copy = async (command: string) => {
    try {
      await navigator.clipboard.writeText(command);
      setCopied(command);
      setTimeout(() => alive.current && setCopied((c) => (c === command ? null : c)), COPIED_MS);
    } catch {
      onError(T.copyFailed);
    }
  };

  const sendReport = async (code: string, reason?: string | null) => {
    setReport("sending");
    const sent = await crashReport(setupReport({ tool, method, status, test, code, reason })).catch(
      () => false,
    );
    if (alive.current) setReport(sent ? "sent" : "failed");
  };

  const commandLine = (command: string) => (
    <span className="lsw-command">
      <code>{command}</code>
      <Button size="sm" aria-label={T.copyLabel(command)} onClick={() => void copy(command)}>
        {copied === command ? T.copied : T.copy}
      </Button>
    </span>
  );

  const reportState =
    report === "sent" ? (
      <p role="status">
        {T.reportSent}{" "}
        <Button size="sm" variant="ghost" onClick={() => void openChat()}>
          {T.chat}
        </Button>
      </p>
    ) : report === "failed" ? (
      <p role="status">
        {T.reportFailed}{" "}
        <Button size="sm" variant="ghost" onClick={() => void openChat()}>
          {T.chat}
        </Button>
      </p>
    ) : null;

  const reportButton = (code: string, reason?: string | null) => (
    <Button
      size="sm"
      disabled={report === "sending" || report === "sent"}
      onClick={() => void sendReport(code, reason)}
    >
      {T.report}
    </Button>
  );

  const terminalStep = <li>{T.openTerminal[os]}</li>;

  const manualInstallSection = (
    <section className="lsw-manual" aria-label={T.manualInstallTitle(T.osNames[os])}>
      <h4>{T.manualInstallTitle(T.osNames[os])}</h4>
      <Button
        size="sm"
        variant="ghost"
        onClick={() => void openHelp(localSetupHelpUrl(tool, "manual", os))}
      >
        {os === "windows" ? T.manualVideoWindows : T.manualVideoOther}
      </Button>
      <ol>
        {terminalStep}
        <li>
          {os === "windows" ? T.goHome.windows : T.goHome.other}{" "}
          {commandLine(os === "windows" ? "cd C:\\" : "cd ~")}
        </li>
        {chosen ? (
          <li>
            {T.pasteCommand} {commandLine(chosen.manual)}
          </li>
        ) : null}
        <li>{T.waitThenLogin(loginCommand)}</li>
        <li>{T.comeBack}</li>
      </ol>
      {method === "native" && methods.some((entry) => entry.method === "npm") ? (
        <Button size="sm" variant="ghost" onClick={() => setMethod("npm")}>
          {T.fallback}
        </Button>
      ) : null}
      {method === "npm" ? (
        <div className="lsw-node">
          <p>
            {T.needsNode}
            {status?.node.found && status.node.version
              ? T.nodeFound(status.node.version.replace(/^v/, ""))
              : T.nodeMissing}
          </p>
          {!status?.node.found && status?.nodeDownloadUrl ? (
            <Button size="sm" onClick={() => void openInSystemBrowser(status.nodeDownloadUrl)}>
              {T.nodeDownload}
            </Button>
          ) : null}
          <Button size="sm" variant="ghost" onClick={() => setMethod("native")}>
            {T.backToNative}
          </Button>
        </div>
      ) : null}
      <p>
        <Button
          size="sm"
          variant="ghost"
          onClick={() => void openHelp(localSetupHelpUrl(tool, "manual", os))}
        >
          {T.manual}
        </Button>
        <Button size="sm" variant="ghost" onClick={() => void openInSystemBrowser(vendor.setupUrl)}>
          {T.vendorSetup(vendor.company)}
        </Button>
      </p>
    </section>
  );

  const manualLoginSection = (
    <section className="lsw-manual" aria-label={T.manualLoginTitle(T.osNames[os])}>
      <h4>{T.manualLoginTitle(T.osNames[os])}</h4>
      <ol>
        {terminalStep}
        <li>
          {T.pasteLogin} {commandLine(loginCommand)}
        </li>
        <li>{T.browserOpens(vendor.plans)}</li>
      </ol>
    </section>
  );

  const problem = (step: SetupStep, asWarning = true) =>
    step.problem ? (
      <p className={asWarning ? "set-warn" : "muted"}>
        {problemText(step.problem, tool, status?.installHint)}
      </p>
    ) : null;

  const root = (children: ReactNode) => (
    <div className="lsw" data-tool={tool} data-state={view.kind}>
      {children}
    </div>
  );

  if (!status) return root(<p className="muted">{T.scanning}</p>);

  const about = <Tip text={T.aboutText(info.program, vendor.company, info.plan)} />;

  if (view.ready) {
    const result = test !== null && test !== "running" ? test : null;
    const aboutCheck = [
      T.aboutCheckText(info.plan),
      status.status.version ? ` · ${info.program} v${status.status.version}` : "",
      result?.message ? ` · ${result.message}` : "",
    ].join("");
    return root(
      <>
        <p className="lsw-ready">
          <strong>{T.readyHead(info.plan)}</strong> {T.readyLine(info.plan)}{" "}
          <span className="muted">{T.aboutCheck}</span> <Tip text={aboutCheck} />
          <span className="muted">{thLocalSetup.wizard.about(info.program)}</span> {about}
        </p>
        {status.status.note ? <p className="muted">{status.status.note}</p> : null}
        <p>
          <Button
            size="sm"
            variant="ghost"
            onClick={() => void openHelp(localSetupHelpUrl(tool, "video"))}
          >
            {T.manual}
          </Button>
          <Button
            size="sm"
            variant="ghost"
            disabled={busy}
            onClick={() => void refresh({ force: true })}
          >
            {busy ? T.checkingBusy : T.checkAgain}
          </Button>
        </p>
      </>,
    );
  }

  if (
    view.focus === "check" &&
    check.state === "waiting" &&
    installOpenedAt === null &&
    loginOpenedAt === null
  ) {
    return root(<p className="muted">{T.checkingPlan(info.plan)}</p>);
  }

  const large = install.state === "current";
  const left = view.steps.filter((step) => step.state !== "done").length;
  const smallState =
    install.state === "failed"
      ? T.installFailedState
      : view.kind === "error"
        ? T.errorState
        : T.stepsLeft(left);
  const guides = (
    <>
      <Button
        size="sm"
        variant="ghost"
        onClick={() => void openHelp(localSetupHelpUrl(tool, "video"))}
      >
        {T.video}
      </Button>
      <Button
        size="sm"
        variant="ghost"
        onClick={() => void openHelp(localSetupHelpUrl(tool, "manual", os))}
      >
        {large ? T.guideLong : T.guideShort}
      </Button>
    </>
  );

  const head = large ? (
    <div className="lsw-head lsw-head--large">
      <h4>{T.bigHead(info.plan)}</h4>
      <p>{T.bigLine(info.plan)}</p>
      <p>
        {T.need(vendor.plans)}{" "}
        <Button size="sm" variant="ghost" onClick={() => void openInSystemBrowser(vendor.plansUrl)}>
          {T.seePlans}
        </Button>
      </p>
      <p>{guides}</p>
    </div>
  ) : (
    <div className="lsw-head">
      <h4>{T.smallHead(info.plan, smallState)}</h4>
      <p>{guides}</p>
    </div>
  );

  if (install.state === "failed" && install.problem) {
    const failed = install.problem as Extract<SetupProblem, { kind: "install_failed" }>;
    return root(
      <>
        {head}
        <div className="lsw-failed" role="alert">
          <strong>{T.installFailedTitle}</strong>
          <p>
            {problemText(failed, tool, status.installHint)}
            {T.tryAgainSuffix}
          </p>
        </div>
        {reportState}
        <p>
          <Button
            variant="primary"
            size="sm"
            disabled={request !== null || (method === "npm" && !nodeOk)}
            onClick={() => void openInstaller()}
          >
            {T.retry}
          </Button>
          {reportButton("install_failed", status.installHint)}
        </p>
        {manualInstallSection}
      </>,
    );
  }

  const marker = (step: SetupStep, n: number) => {
    const text =
      step.state === "done"
        ? T.marks.done
        : step.state === "waiting"
          ? T.marks.waiting
          : step.state === "failed"
            ? T.marks.failed
            : step.state === "current"
              ? T.marks.current
              : T.marks.todo;
    const mark =
      step.state === "done"
        ? "✓"
        : step.state === "waiting"
          ? "…"
          : step.state === "failed"
            ? "!"
            : String(n);
    return (
      <span className={`lsw-mark is-${step.state}`} title={text} aria-label={text}>
        {mark}
      </span>
    );
  };

  const installStep = (
    <li className="lsw-step" data-step="install" data-state={install.state}>
      {marker(install, 1)}
      {install.state === "done" ? (
        <strong>
          {T.installDone(info.program)}
          {status.status.version ? ` (v${status.status.version})` : ""}
        </strong>
      ) : install.state === "waiting" ? (
        <div>
          <strong>{T.installing(info.program)}</strong>
          <p>
            {status.installing && installOpenedAt === null
              ? T.installingBackground
              : T.installingWindow}
          </p>
          {installOpenedAt !== null ? (
            <p className="muted">{T.elapsed(elapsedClock(now - installOpenedAt))}</p>
          ) : null}
          {problem(install)}
          <Button size="sm" variant="ghost" onClick={() => setHiddenHelp((shown) => !shown)}>
            {T.noWindow}
          </Button>
          {hiddenHelp ? (
            <p>
              {T.hiddenWindow}
              {os === "macos" ? T.dock : T.taskbar}
              {T.or}{" "}
              <Button size="sm" disabled={request !== null} onClick={() => void openInstaller()}>
                {T.reopenWindow}
              </Button>
              <Button size="sm" variant="ghost" onClick={() => setManualInstall(true)}>
                {T.installYourself}
              </Button>
            </p>
          ) : null}
        </div>
      ) : (
        <div>
          <strong>{T.installTitle(info.plan, info.program)}</strong>
          {install.state === "current" ? (
            <>
              <p>{T.installLine}</p>
              <Button
                size="sm"
                variant="ghost"
                aria-expanded={manualInstall}
                onClick={() => setManualInstall((o) => !o)}
              >
                {manualInstall ? T.manualInstallHide : T.manualInstallShow}
              </Button>
              <Button
                variant="primary"
                size="sm"
                disabled={request !== null || (method === "npm" && !nodeOk)}
                onClick={() => void openInstaller()}
              >
                {T.installButton}
              </Button>
            </>
          ) : null}
        </div>
      )}
      {install.state !== "done" && manualInstall ? manualInstallSection : null}
    </li>
  );

  const loginStep = (
    <li className="lsw-step" data-step="login" data-state={login.state}>
      {marker(login, 2)}
      {login.state === "done" ? (
        <strong>{T.loginDone(vendor.account)}</strong>
      ) : login.state === "todo" ? (
        <div>
          <strong>{T.loginTitle(vendor.account)}</strong>
          <p className="muted">{T.loginTodo(vendor.account)}</p>
        </div>
      ) : (
        <div>
          <strong>{T.loginTitle(vendor.account)}</strong>
          <ol className="lsw-lines">
            <li>{T.loginLine1(vendor.web)}</li>
            <li>{T.loginLine2(plansWithoutAccount(vendor))}</li>
            <li>{T.loginLine3}</li>
          </ol>
          {login.state === "waiting" ? <p>{T.loginWaiting}</p> : null}
          {problem(login, login.problem?.kind !== "login_slow")}
          <Button
            size="sm"
            variant="ghost"
            aria-expanded={manualLogin}
            onClick={() => setManualLogin((o) => !o)}
          >
            {manualLogin ? T.manualLoginHide : T.manualLoginShow}
          </Button>
          <Button
            variant="primary"
            size="sm"
            disabled={request !== null}
            onClick={() => void openLogin()}
          >
            {login.state === "waiting" ? T.loginReopen : T.loginButton}
          </Button>
          {manualLogin ? manualLoginSection : null}
        </div>
      )}
    </li>
  );

  const usageLimit = check.problem?.kind === "usage_limit";
  const checkStep = (
    <li className="lsw-step" data-step="check" data-state={check.state}>
      {marker(check, 3)}
      {check.state === "done" ? (
        <strong>{T.checkDone}</strong>
      ) : check.state === "waiting" ? (
        <div>
          <strong>{T.checkWaiting(info.plan)}</strong>
          <p className="muted">{T.checkWaitingLine}</p>
        </div>
      ) : check.state === "failed" ? (
        <div>
          <strong>{usageLimit ? T.checkUsageLimit : T.checkFailed(info.plan)}</strong>
          {problem(check)}
          {reportState}
          <Button size="sm" disabled={busy} onClick={() => void refresh({ force: true })}>
            {busy ? T.checkingBusy : T.retry}
          </Button>
          {usageLimit ? (
            <Button size="sm" onClick={() => void openInSystemBrowser(vendor.plansUrl)}>
              {T.seePlans}
            </Button>
          ) : (
            reportButton(test !== null && test !== "running" ? test.code : "check_failed")
          )}
        </div>
      ) : (
        <div>
          <strong>{T.checkTodo}</strong>
          <p className="muted">{T.checkTodoLine}</p>
        </div>
      )}
    </li>
  );

  return root(
    <>
      {head}
      <ol className="lsw-steps">
        {installStep}
        {loginStep}
        {checkStep}
      </ol>
      {view.focus === "login" ? (
        <p className="muted">
          {T.loginNoTick}{" "}
          <Button
            size="sm"
            variant="ghost"
            disabled={busy}
            onClick={() => void refresh({ force: true })}
          >
            {busy ? T.checkingBusy : T.checkAgain}
          </Button>
        </p>
      ) : null}
      <p className="muted">
        {T.about(info.program)} {about}
      </p>
    </>,
  );
}
