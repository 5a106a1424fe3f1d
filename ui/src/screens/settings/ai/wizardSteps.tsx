// The steps of the local agent's setup wizard, one component each (install, sign in, check),
// with their marks and the commands to type by hand when a console does not open.
import type { ReactNode } from "react";
import { openInSystemBrowser, type InstallMethod, type LocalSetupStatus } from "../../../bridge";
import { thLocalSetup } from "../../../i18n/thAiSource";
import { LOCAL_TOOL_INFO, type LocalTool } from "../../../bridge/shapes/aiCatalog";
import {
  elapsedClock,
  LOCAL_VENDORS,
  localSetupHelpUrl,
  plansWithoutAccount,
  type SetupStep,
  type setupView,
} from "../../../lib/ai/localSetup";
import { Button } from "../../../ui";
import { openHelp } from "../../../lib/help/open";

const T = thLocalSetup.wizard;

type Os = "windows" | "macos" | "other";

/** What the steps share of the wizard: a step's problem line and the manual install section. */
export interface StepKit {
  problem(step: SetupStep, asWarning?: boolean): ReactNode;
  manualInstall: ReactNode;
}

export function StepMarker({ step, n }: { step: SetupStep; n: number }) {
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
}

export function ManualInstall(props: {
  tool: LocalTool;
  os: Os;
  status: LocalSetupStatus | null;
  method: InstallMethod;
  onMethod(method: InstallMethod): void;
  loginCommand: string;
  line(command: string): ReactNode;
}) {
  const { tool, os, status, method } = props;
  const vendor = LOCAL_VENDORS[tool];
  const methods = status?.methods ?? [];
  const chosen = methods.find((entry) => entry.method === method) ?? methods[0];
  const loginCommand = props.loginCommand;
  return (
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
        <li>{T.openTerminal[os]}</li>
        <li>
          {os === "windows" ? T.goHome.windows : T.goHome.other}{" "}
          {props.line(os === "windows" ? "cd C:\\" : "cd ~")}
        </li>
        {chosen ? (
          <li>
            {T.pasteCommand} {props.line(chosen.manual)}
          </li>
        ) : null}
        <li>{T.waitThenLogin(loginCommand)}</li>
        <li>{T.comeBack}</li>
      </ol>
      {method === "native" && methods.some((entry) => entry.method === "npm") ? (
        <Button size="sm" variant="ghost" onClick={() => props.onMethod("npm")}>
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
          <Button size="sm" variant="ghost" onClick={() => props.onMethod("native")}>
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
}

export function ManualLogin(props: {
  tool: LocalTool;
  os: Os;
  loginCommand: string;
  line(command: string): ReactNode;
}) {
  const { os, loginCommand } = props;
  const vendor = LOCAL_VENDORS[props.tool];
  return (
    <section className="lsw-manual" aria-label={T.manualLoginTitle(T.osNames[os])}>
      <h4>{T.manualLoginTitle(T.osNames[os])}</h4>
      <ol>
        <li>{T.openTerminal[os]}</li>
        <li>
          {T.pasteLogin} {props.line(loginCommand)}
        </li>
        <li>{T.browserOpens(vendor.plans)}</li>
      </ol>
    </section>
  );
}

export function InstallStep(props: {
  step: SetupStep;
  tool: LocalTool;
  os: Os;
  status: LocalSetupStatus;
  installOpenedAt: number | null;
  now: number;
  /** A console is being opened. */
  blocked: boolean;
  /** The chosen way to install can run (npm needs Node). */
  canInstall: boolean;
  onInstall(): void;
  hiddenHelp: boolean;
  onHiddenHelp(): void;
  manual: boolean;
  onManual(open: boolean): void;
  /** The install window could not be opened: the manual steps are offered below instead. */
  openFailed: boolean;
  kit: StepKit;
}) {
  const { step, os, status, installOpenedAt, now, kit } = props;
  const info = LOCAL_TOOL_INFO[props.tool];
  return (
    <li className="lsw-step" data-step="install" data-state={step.state}>
      <StepMarker step={step} n={1} />
      {step.state === "done" ? (
        <strong>
          {T.installDone(info.program)}
          {status.status.version ? ` (v${status.status.version})` : ""}
        </strong>
      ) : step.state === "waiting" ? (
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
          {kit.problem(step)}
          <Button size="sm" variant="ghost" onClick={props.onHiddenHelp}>
            {T.noWindow}
          </Button>
          {props.hiddenHelp ? (
            <p>
              {T.hiddenWindow}
              {os === "macos" ? T.dock : T.taskbar}
              {T.or}{" "}
              <Button size="sm" disabled={props.blocked} onClick={props.onInstall}>
                {T.reopenWindow}
              </Button>
              <Button size="sm" variant="ghost" onClick={() => props.onManual(true)}>
                {T.installYourself}
              </Button>
            </p>
          ) : null}
        </div>
      ) : (
        <div>
          <strong>{T.installTitle(info.plan, info.program)}</strong>
          {step.state === "current" ? (
            <>
              <p>{T.installLine}</p>
              <Button
                size="sm"
                variant="ghost"
                aria-expanded={props.manual}
                onClick={() => props.onManual(!props.manual)}
              >
                {props.manual ? T.manualInstallHide : T.manualInstallShow}
              </Button>
              <Button
                variant="primary"
                size="sm"
                disabled={props.blocked || !props.canInstall}
                onClick={props.onInstall}
              >
                {T.installButton}
              </Button>
            </>
          ) : null}
        </div>
      )}
      {props.openFailed && step.state !== "done" ? (
        // Beside the button that failed, just above the steps it points to.
        <p className="form-error" role="alert">
          {T.installOpenFailed}
        </p>
      ) : null}
      {step.state !== "done" && props.manual ? kit.manualInstall : null}
    </li>
  );
}

export function LoginStep(props: {
  step: SetupStep;
  tool: LocalTool;
  blocked: boolean;
  onLogin(): void;
  manual: boolean;
  onManual(open: boolean): void;
  manualSection: ReactNode;
  kit: StepKit;
}) {
  const { step, kit } = props;
  const vendor = LOCAL_VENDORS[props.tool];
  return (
    <li className="lsw-step" data-step="login" data-state={step.state}>
      <StepMarker step={step} n={2} />
      {step.state === "done" ? (
        <strong>{T.loginDone(vendor.account)}</strong>
      ) : step.state === "todo" ? (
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
          {step.state === "waiting" ? <p>{T.loginWaiting}</p> : null}
          {kit.problem(step, step.problem?.kind !== "login_slow")}
          <Button
            size="sm"
            variant="ghost"
            aria-expanded={props.manual}
            onClick={() => props.onManual(!props.manual)}
          >
            {props.manual ? T.manualLoginHide : T.manualLoginShow}
          </Button>
          <Button variant="primary" size="sm" disabled={props.blocked} onClick={props.onLogin}>
            {step.state === "waiting" ? T.loginReopen : T.loginButton}
          </Button>
          {props.manual ? props.manualSection : null}
        </div>
      )}
    </li>
  );
}

export function CheckStep(props: {
  step: SetupStep;
  tool: LocalTool;
  busy: boolean;
  onRetry(): void;
  reportState: ReactNode;
  reportButton: ReactNode;
  kit: StepKit;
}) {
  const { step, kit } = props;
  const info = LOCAL_TOOL_INFO[props.tool];
  const vendor = LOCAL_VENDORS[props.tool];
  const usageLimit = step.problem?.kind === "usage_limit";
  return (
    <li className="lsw-step" data-step="check" data-state={step.state}>
      <StepMarker step={step} n={3} />
      {step.state === "done" ? (
        <strong>{T.checkDone}</strong>
      ) : step.state === "waiting" ? (
        <div>
          <strong>{T.checkWaiting(info.plan)}</strong>
          <p className="muted">{T.checkWaitingLine}</p>
        </div>
      ) : step.state === "failed" ? (
        <div>
          <strong>{usageLimit ? T.checkUsageLimit : T.checkFailed(info.plan)}</strong>
          {kit.problem(step)}
          {props.reportState}
          <Button size="sm" disabled={props.busy} onClick={props.onRetry}>
            {props.busy ? T.checkingBusy : T.retry}
          </Button>
          {usageLimit ? (
            <Button size="sm" onClick={() => void openInSystemBrowser(vendor.plansUrl)}>
              {T.seePlans}
            </Button>
          ) : (
            props.reportButton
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
}

/** The wizard's head: large while nothing is installed, else one line of what is left. */
export function WizardHead(props: { tool: LocalTool; os: Os; view: ReturnType<typeof setupView> }) {
  const { tool, os, view } = props;
  const info = LOCAL_TOOL_INFO[tool];
  const vendor = LOCAL_VENDORS[tool];
  const install = view.steps[0];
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

  return large ? (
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
}
