// The storage row of the general section: where projects live, the folder in the file manager,
// and the move to another folder behind a confirmation that shows the plan, then the progress
// and the report. A failed move leaves every project where it was and offers another try.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, openDialog } from "../../bridge";
import {
  listenStorageMoveProgress,
  storageInfo,
  storageMove,
  storagePlan,
  systemOpenProjectsDir,
  type StorageFolder,
} from "../../bridge/storage";
import { thSettings } from "../../i18n/thSettings";
import { formatBytes } from "../../lib/output/settings";
import { useStore } from "../../store";
import { Button, OverlayPanel } from "../../ui";
import { SettingRow, Tag } from "./parts";
import { canClose, movePercent, type MoveState } from "./storageMove";

const T = thSettings.storage;

export function StorageRow({
  reloadPage = () => window.location.reload(),
}: {
  reloadPage?: () => void;
}) {
  const { flush } = useStore();
  const [info, setInfo] = useState<StorageFolder | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [state, setState] = useState<MoveState>({ step: "idle" });
  const alive = useRef(true);

  const load = useCallback(async () => {
    try {
      const next = await storageInfo();
      if (alive.current) setInfo(next);
    } catch {
      // Without an answer the row stays hidden.
    }
  }, []);

  useEffect(() => {
    alive.current = true;
    void load();
    return () => {
      alive.current = false;
    };
  }, [load]);

  const change = async () => {
    setError(null);
    const picked = await openDialog({ directory: true, title: T.pickTitle }).catch(() => null);
    const folder = picked?.[0];
    if (!folder) return;
    await planMove(folder);
  };

  // The original folder is gone after a move (the dialog cannot pick it), and a folder picked
  // beside it would get a "Zorvik" folder of its own: the way back names it as the back end does.
  const moveBack = async () => {
    if (!info || info.isDefault) return;
    setError(null);
    await planMove(info.defaultRoot);
  };

  const planMove = async (folder: string) => {
    setState({ step: "planning", folder });
    try {
      const plan = await storagePlan(folder);
      if (alive.current) setState({ step: "confirm", folder, plan });
    } catch (failure) {
      if (!alive.current) return;
      setState({ step: "idle" });
      setError(errorText(failure));
    }
  };

  const move = async () => {
    if (state.step !== "confirm") return;
    const { folder, plan } = state;
    setState({ step: "moving", folder, plan, progress: null });
    await flush();
    const stop = await listenStorageMoveProgress((progress) => {
      if (alive.current)
        setState((current) => (current.step === "moving" ? { ...current, progress } : current));
    }).catch(() => undefined);
    try {
      const report = await storageMove(folder);
      if (alive.current) setState({ step: "done", report });
    } catch (failure) {
      if (alive.current) setState({ step: "confirm", folder, plan, error: errorText(failure) });
    } finally {
      stop?.();
    }
  };

  const close = () => {
    if (!canClose(state)) return;
    const finished = state.step === "done";
    setState({ step: "idle" });
    if (finished) {
      void load();
      reloadPage();
    }
  };

  const openFolder = async () => {
    setError(null);
    try {
      await systemOpenProjectsDir();
    } catch {
      setError(T.openFailed);
    }
  };

  if (!info) return null;

  return (
    <>
      <SettingRow
        title={T.title}
        tip={info.exists ? T.tip(info.root, info.projects) : T.missingTip}
        tags={
          <>
            {info.preview ? <Tag>{T.sample}</Tag> : null}
            {!info.exists ? (
              <Tag tone="amber">{T.missing}</Tag>
            ) : info.freeBytes !== null ? (
              <Tag>{T.free(formatBytes(info.freeBytes))}</Tag>
            ) : null}
          </>
        }
      >
        <span className="set-path" title={info.root}>
          {info.root}
        </span>
        <Button size="sm" onClick={() => void change()} disabled={state.step === "planning"}>
          {state.step === "planning" ? T.planning : T.change}
        </Button>
        {!info.isDefault ? (
          <Button size="sm" onClick={() => void moveBack()} disabled={state.step === "planning"}>
            {T.moveBack}
          </Button>
        ) : null}
        <Button size="sm" onClick={() => void openFolder()}>
          {T.open}
        </Button>
      </SettingRow>
      {error ? (
        <p className="form-error" role="alert">
          {error}
        </p>
      ) : null}
      <MoveDialog state={state} root={info.root} onMove={() => void move()} onClose={close} />
    </>
  );
}

function MoveDialog({
  state,
  root,
  onMove,
  onClose,
}: {
  state: MoveState;
  root: string;
  onMove: () => void;
  onClose: () => void;
}) {
  const open = state.step === "confirm" || state.step === "moving" || state.step === "done";
  const footer =
    state.step === "done" ? (
      <Button variant="primary" onClick={onClose}>
        {T.ok}
      </Button>
    ) : (
      <>
        <Button onClick={onClose} disabled={state.step === "moving"}>
          {T.cancel}
        </Button>
        <Button
          variant="primary"
          onClick={onMove}
          disabled={
            state.step === "moving" || (state.step === "confirm" && !state.plan.enoughSpace)
          }
        >
          {state.step === "moving"
            ? T.moving
            : state.step === "confirm" && state.error
              ? T.retry
              : T.move}
        </Button>
      </>
    );
  return (
    <OverlayPanel
      open={open}
      onClose={onClose}
      variant="modal"
      width={480}
      title={state.step === "done" ? T.doneTitle : T.askTitle}
      footer={footer}
    >
      {state.step === "confirm" || state.step === "moving" ? (
        <div className="set-move">
          <p>
            <strong>{T.target}</strong> <span className="set-path">{state.plan.target}</span>
          </p>
          <p className="muted">{T.from(root)}</p>
          <p>
            {state.plan.projects > 0
              ? T.moveAll(state.plan.projects, formatBytes(state.plan.bytes))
              : T.nothingYet}
          </p>
          <p>
            {state.plan.sameVolume
              ? T.sameVolume
              : T.needs(formatBytes(state.plan.neededBytes)) +
                (state.plan.freeBytes !== null
                  ? T.targetFree(formatBytes(state.plan.freeBytes))
                  : "")}
          </p>
          {!state.plan.enoughSpace ? (
            <p className="form-error" role="alert">
              {T.notEnough}
            </p>
          ) : null}
          <p className="muted">{T.safety}</p>
          {state.step === "moving" ? <MoveProgress state={state} /> : null}
          {state.step === "confirm" && state.error ? (
            <p className="form-error" role="alert">
              {T.failed(state.error)}
            </p>
          ) : null}
        </div>
      ) : null}
      {state.step === "done" ? <MoveReport report={state.report} /> : null}
    </OverlayPanel>
  );
}

function MoveProgress({ state }: { state: Extract<MoveState, { step: "moving" }> }) {
  const { progress } = state;
  const pct = movePercent(progress);
  const phase = progress?.phase ?? "copy";
  const line =
    phase === "copy"
      ? T.copying(
          formatBytes(progress?.doneBytes ?? 0),
          formatBytes(progress?.totalBytes ?? state.plan.bytes),
        )
      : phase === "finish"
        ? T.switching
        : T.cleaning;
  return (
    <div className="set-move__progress" role="status" data-phase={phase} data-pct={pct}>
      <p>
        {line}
        {T.dontClose}
      </p>
      <progress max={100} value={pct} />
    </div>
  );
}

function MoveReport({ report }: { report: Extract<MoveState, { step: "done" }>["report"] }) {
  return (
    <div className="set-move" role="status">
      <p>
        {report.projects > 0 ? T.moved(report.projects, formatBytes(report.bytes)) : T.changed}
        {T.nowAt} <span className="set-path">{report.root}</span>
      </p>
      {report.leftovers.length > 0 ? (
        <p className="form-error">
          {T.leftovers(report.leftovers.length, report.leftovers.join(", "))}
        </p>
      ) : null}
    </div>
  );
}
