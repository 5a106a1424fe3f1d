// The setup of a local agent in three steps (install, sign in, check) that watches the machine
// through the back end: it polls while the agent is missing or signed out, checks again when
// the window comes back, opens the installer and sign-in consoles, offers the commands to type
// by hand, and can send what it saw to support.
import { type ReactNode, useState } from "react";
import {
  aiLocalOpenInstall,
  aiLocalOpenLogin,
  crashReport,
  errorText,
  type InstallMethod,
} from "../../../bridge";
import { thLocalSetup } from "../../../i18n/thAiSource";
import { LOCAL_TOOL_INFO, type LocalTool } from "../../../bridge/shapes/aiCatalog";
import {
  LOCAL_VENDORS,
  localSetupHelpUrl,
  problemText,
  setupReport,
  type SetupKind,
  type SetupProblem,
  type SetupStep,
} from "../../../lib/ai/localSetup";
import { Button } from "../../../ui";
import { Tip } from "../parts";
import { openChat, openHelp } from "../../../lib/help/open";
import {
  CheckStep,
  InstallStep,
  LoginStep,
  ManualInstall,
  ManualLogin,
  type StepKit,
  WizardHead,
} from "./wizardSteps";
import { useSetupWatch } from "./useSetupWatch";
import "./aiSource.css";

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
  const [request, setRequest] = useState<"install" | "login" | null>(null);
  const [manualInstall, setManualInstall] = useState(false);
  const [installOpenFailed, setInstallOpenFailed] = useState(false);
  const [manualLogin, setManualLogin] = useState(false);
  const [hiddenHelp, setHiddenHelp] = useState(false);
  const [method, setMethod] = useState<InstallMethod>("native");
  const [copied, setCopied] = useState<string | null>(null);
  const [report, setReport] = useState<Report>("idle");
  const watch = useSetupWatch({ tool, onError, ...(onState ? { onState } : {}), pollMs });
  const { status, test, busy, refresh, view, installOpenedAt, loginOpenedAt, now, alive } = watch;
  const { setInstallOpenedAt, setLoginOpenedAt } = watch;
  const [install, login, check] = view.steps;
  const os = osKey(status?.os);
  const nodeOk = status?.node.ok === true;
  const loginCommand = status?.loginCommand || status?.status.loginCommand || info.loginCommand;

  const openInstaller = async () => {
    setRequest("install");
    setInstallOpenFailed(false);
    try {
      await aiLocalOpenInstall(tool, method);
      setInstallOpenedAt(Date.now());
      setHiddenHelp(false);
    } catch {
      // Said beside the button, in the page's words, above the manual steps it opens.
      setInstallOpenFailed(true);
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

  const manualInstallSection = (
    <ManualInstall
      tool={tool}
      os={os}
      status={status}
      method={method}
      onMethod={setMethod}
      loginCommand={loginCommand}
      line={commandLine}
    />
  );

  const manualLoginSection = (
    <ManualLogin tool={tool} os={os} loginCommand={loginCommand} line={commandLine} />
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

  const head = <WizardHead tool={tool} os={os} view={view} />;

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

  const kit: StepKit = { problem, manualInstall: manualInstallSection };
  const installStep = (
    <InstallStep
      step={install}
      tool={tool}
      os={os}
      status={status}
      installOpenedAt={installOpenedAt}
      now={now}
      blocked={request !== null}
      canInstall={!(method === "npm" && !nodeOk)}
      onInstall={() => void openInstaller()}
      hiddenHelp={hiddenHelp}
      onHiddenHelp={() => setHiddenHelp((shown) => !shown)}
      manual={manualInstall}
      onManual={setManualInstall}
      openFailed={installOpenFailed}
      kit={kit}
    />
  );

  const loginStep = (
    <LoginStep
      step={login}
      tool={tool}
      blocked={request !== null}
      onLogin={() => void openLogin()}
      manual={manualLogin}
      onManual={setManualLogin}
      manualSection={manualLoginSection}
      kit={kit}
    />
  );

  const checkStep = (
    <CheckStep
      step={check}
      tool={tool}
      busy={busy}
      onRetry={() => void refresh({ force: true })}
      reportState={reportState}
      reportButton={reportButton(test !== null && test !== "running" ? test.code : "check_failed")}
      kit={kit}
    />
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
