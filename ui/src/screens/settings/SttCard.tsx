// The speech-to-text card: the engine choice, and Whisper's install, models, engine packs and
// graphics switch. Downloads of several items run one after another under fresh job ids, with
// one percentage over all of them; "ยกเลิก" stops the batch after the item that runs.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, newJobId, normalizeError } from "../../bridge";
import {
  sttDeleteModel,
  sttDownloadModel,
  sttSetEngine,
  sttSetGpu,
  sttSetModel,
  sttStatus,
  type SttStatus,
} from "../../bridge/media";
import { BackendJob } from "../../flow/follow";
import { thSettings } from "../../i18n/thSettings";
import { Button } from "../../ui";
import { SettingRow, Switch, Tag, Tip } from "./parts";
import {
  batchPercent,
  engineTag,
  installList,
  installSizeMb,
  lastSpeedText,
  shownPacks,
  sizeText,
  STT_ENGINES,
  whisperOpenByDefault,
  type SttEngine,
  type SttItem,
} from "./sttRules";

const T = thSettings.stt;
const LOW_SPACE_MB = 5000;

interface Batch {
  /** Where the batch was started: "install" or an item id. */
  origin: string;
  label: string;
  pct: number;
}

export function SttCard({ onEngine }: { onEngine?: (engine: SttEngine) => void }) {
  const [status, setStatus] = useState<SttStatus | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [batch, setBatch] = useState<Batch | null>(null);
  const [whisperOpen, setWhisperOpen] = useState(false);
  const [advanced, setAdvanced] = useState(false);
  const running = useRef<{ cancelled: boolean; job: BackendJob | null } | null>(null);
  const alive = useRef(true);

  const reload = useCallback(async () => {
    try {
      const next = await sttStatus();
      if (alive.current) setStatus(next);
    } catch (failure) {
      if (alive.current) setError(errorText(failure));
    }
  }, []);

  useEffect(() => {
    alive.current = true;
    void reload();
    return () => {
      alive.current = false;
      const current = running.current;
      if (current) {
        current.cancelled = true;
        current.job?.cancel();
      }
    };
  }, [reload]);

  const download = async (items: readonly SttItem[], origin: string) => {
    if (running.current || items.length === 0) return;
    const run = { cancelled: false, job: null as BackendJob | null };
    running.current = run;
    setError(null);
    const total = installSizeMb(items);
    let finished = 0;
    try {
      for (const item of items) {
        if (run.cancelled) break;
        const jobId = newJobId("sttdl");
        const show = (pct: number) =>
          alive.current &&
          setBatch({
            origin,
            label: item.name,
            pct: batchPercent(finished, item.sizeMb, pct, total),
          });
        show(0);
        const job = new BackendJob(jobId, (progress) => show(progress.pct));
        run.job = job;
        try {
          const next = await sttDownloadModel(item.id, jobId);
          if (alive.current) setStatus(next);
        } finally {
          job.stop();
        }
        finished += item.sizeMb;
      }
    } catch (failure) {
      if (normalizeError(failure).code !== "cancelled" && alive.current) {
        setError(errorText(failure));
      }
      await reload();
    } finally {
      running.current = null;
      if (alive.current) setBatch(null);
    }
  };

  const cancel = () => {
    const run = running.current;
    if (!run) return;
    run.cancelled = true;
    run.job?.cancel();
  };

  const act = async (work: () => Promise<SttStatus>) => {
    setError(null);
    try {
      setStatus(await work());
    } catch (failure) {
      setError(errorText(failure));
      await reload();
    }
  };

  const chooseEngine = (engine: SttEngine) => {
    if (!status || status.engine === engine) return;
    setStatus({ ...status, engine });
    onEngine?.(engine);
    void act(() => sttSetEngine(engine));
  };

  if (!status) {
    return (
      <section className="card set-card" id="set-stt" aria-label={T.title}>
        <h2>{T.title}</h2>
        {error ? <p role="alert">{error}</p> : null}
      </section>
    );
  }

  const engine = (STT_ENGINES as readonly string[]).includes(status.engine)
    ? (status.engine as SttEngine)
    : "auto";
  const showWhisper = engine !== "elevenlabs" && (whisperOpenByDefault(status) || whisperOpen);
  const toInstall = installList(status);
  const installMb = installSizeMb(toInstall);
  const withGpuPack = toInstall.some((item) => item.type === "pack" && item.gpu);

  const progress = (origin: string) =>
    batch?.origin === origin ? (
      <span className="set-progress" role="status">
        {T.progress(batch.label, batch.pct)}
        <Button size="sm" onClick={cancel}>
          {T.cancel}
        </Button>
      </span>
    ) : null;

  const itemRow = (item: SttItem) => {
    const inUse = item.type === "model" && item.installed && status.model === item.id;
    const tip =
      item.type === "pack" && item.installedSizeMb > 0
        ? item.note + T.installedSize(sizeText(item.installedSizeMb))
        : item.note;
    let actions;
    if (batch?.origin === item.id) actions = progress(item.id);
    else if (item.downloading) actions = <span className="muted">{T.downloadingElsewhere}</span>;
    else if (item.installed)
      actions = (
        <>
          {item.type === "model" && !inUse ? (
            <Button size="sm" onClick={() => void act(() => sttSetModel(item.id))}>
              {T.useModel}
            </Button>
          ) : null}
          <Button size="sm" onClick={() => void act(() => sttDeleteModel(item.id))}>
            {T.remove(sizeText(item.sizeMb))}
          </Button>
        </>
      );
    else
      actions = (
        <Button size="sm" disabled={batch !== null} onClick={() => void download([item], item.id)}>
          {item.type === "model" && item.partialMb > 0
            ? T.resume(sizeText(item.sizeMb))
            : T.download(sizeText(item.sizeMb))}
        </Button>
      );
    return (
      <li key={`${item.type}:${item.id}`} className="set-item" data-item={item.id}>
        <span className="set-item__name">{item.name}</span>
        {tip ? <Tip text={tip} /> : null}
        {item.type === "model" && item.recommended ? <Tag tone="blue">{T.recommended}</Tag> : null}
        {inUse ? <Tag tone="green">{T.inUse}</Tag> : null}
        {item.installed ? <Tag>{T.installed}</Tag> : null}
        <span className="set-item__actions">{actions}</span>
      </li>
    );
  };

  const modelName = status.models.find((model) => model.id === status.model)?.name ?? status.model;
  const speed = lastSpeedText(status);
  const free = status.freeMb;

  return (
    <section className="card set-card" id="set-stt" aria-label={T.title}>
      <div className="set-card__head">
        <h2>{T.title}</h2>
        <Tip text={T.tip} />
      </div>
      <div className="set-radios" role="radiogroup" aria-label={T.engineGroup}>
        {STT_ENGINES.map((id) => {
          const tag = engineTag(id, status);
          return (
            <label key={id} className="set-radio">
              <input
                type="radio"
                name="stt-engine"
                checked={engine === id}
                onChange={() => chooseEngine(id)}
              />
              <span>{T.engines[id].name}</span>
              <Tip text={T.engines[id].tip} />
              <Tag tone={tag.ok ? "green" : "amber"}>{tag.text}</Tag>
            </label>
          );
        })}
      </div>
      {engine !== "elevenlabs" && !whisperOpenByDefault(status) ? (
        <Button size="sm" variant="ghost" onClick={() => setWhisperOpen((open) => !open)}>
          {T.whisperSetup}
        </Button>
      ) : null}
      {showWhisper ? (
        <div className="set-whisper">
          {status.whisperReady ? (
            <p>
              <Tag tone="green">{T.ready}</Tag> {modelName}
              {status.gpu.active ? T.onGpu : T.onCpu}
              {speed ? <span className="muted"> · {speed}</span> : null}
            </p>
          ) : status.binaryOk ? (
            <p className="muted" data-testid="stt-engine-only">
              {T.engineOnly(status.whisperCpp)}
            </p>
          ) : null}
          {toInstall.length > 0 ? (
            <div className="set-install">
              {batch?.origin === "install" ? (
                progress("install")
              ) : (
                <Button
                  variant="primary"
                  disabled={batch !== null}
                  title={free !== null ? T.freeTitle(sizeText(free)) : undefined}
                  onClick={() => void download(toInstall, "install")}
                >
                  {status.whisperReady
                    ? T.installGpu(sizeText(installMb))
                    : T.install(sizeText(installMb))}
                </Button>
              )}
              {withGpuPack ? <Tip text={T.gpuPackTip(status.gpu.name ?? "NVIDIA")} /> : null}
              {free !== null && free < Math.max(LOW_SPACE_MB, installMb) ? (
                <span className="set-warn">{T.lowSpace(sizeText(free))}</span>
              ) : null}
            </div>
          ) : null}
          <details open={advanced} onToggle={(event) => setAdvanced(event.currentTarget.open)}>
            <summary>{T.advanced}</summary>
            {status.gpu.available ? (
              <SettingRow
                title={T.useGpu}
                tip={
                  T.gpuTip(status.gpu.name ?? status.gpu.kind ?? "") +
                  (status.gpu.needsPack ? T.needsPack : "")
                }
              >
                <Switch
                  label={T.useGpu}
                  checked={status.gpu.enabled}
                  onChange={(on) => void act(() => sttSetGpu(on))}
                />
              </SettingRow>
            ) : (
              <p className="muted">{T.noGpu(status.threads)}</p>
            )}
            <ul className="set-items">
              {status.models.map((model) => itemRow({ type: "model", ...model }))}
              {shownPacks(status).map((pack) => itemRow({ type: "pack", ...pack }))}
            </ul>
          </details>
        </div>
      ) : null}
      {error ? (
        <p className="form-error" role="alert">
          {error}
        </p>
      ) : null}
    </section>
  );
}
