// The render step: a clip's sizes render into MP4 files here, with the checklist of what the
// render does, the player, the kept versions, the clip's score and the way on to export.
import { useEffect, useMemo, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { isInShell } from "../../bridge";
import { assetUrl } from "../../bridge/assets";
import { mediaEngineInfoCached } from "../../bridge/media";
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import type { StepScreenProps } from "../../app/stepScreenProps";
import { stepLabel } from "../../app/steps";
import { renderTarget } from "../../flow/render";
import { latestJobOf, type Job } from "../../flow/tracker";
import { thRender } from "../../i18n/thRender";
import { clock } from "../../lib/cut/replan";
import { toDisplayError } from "../../lib/errors/display";
import { finishKey } from "../../lib/finish";
import {
  effectiveExportSettings,
  exportSettingsOverrides,
  qualityLabel,
  type ExportSettings,
  type OutputPlan,
} from "../../lib/output";
import type { Channel, Clip, Project, Ratio, RenderRecord } from "../../lib/project/types";
import { clipVersions, liveVersionNumber, versionLabel } from "../../lib/revise/versions";
import { useStore } from "../../store";
import { Button, OverlayPanel, PageHeader } from "../../ui";
import { useTransientStatus } from "../../ui/useTransientStatus";
import { MagicSummary } from "../oneclick/MagicSummary";
import { ErrorBox } from "../shared/StatusWidgets";
import { FileSettings } from "../style/FileSettings";
import { ClipScorePanel } from "./ClipScorePanel";
import { DecorationSummary } from "./DecorationSummary";
import { RevisePanel, type RevisePanelHandle } from "./RevisePanel";
import {
  ALL_RATIOS,
  blockingText,
  checklistRows,
  clipRatios,
  entryClip,
  exportReadiness,
  renderIsStale,
  type RatioRow,
} from "./renderRules";
import { useCurrentPlans } from "./useCurrentPlans";
import "./render.css";

const T = thRender.screen;
const V = thRender.versions;
const FLASH_MS = 4000;

export function RenderStep({ project, channel }: StepScreenProps) {
  const [params] = useSearchParams();
  const clip = entryClip(project, params.get("clip"));
  if (!clip || (!clip.board && !clip.voiceover)) return <RenderDemo project={project} />;
  return <ClipRender key={clip.id} project={project} channel={channel} clip={clip} />;
}

function ClipRender({
  project,
  channel,
  clip,
}: {
  project: Project;
  channel: Channel;
  clip: Clip;
}) {
  const flow = useFlow();
  const { updateProject, projectDir } = useStore();
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const [flash, showFlash] = useTransientStatus(FLASH_MS);
  // A render that ends after this moment may be scored on its own.
  const [openedAt] = useState(() => Date.now());
  const revise = useRef<RevisePanelHandle>(null);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [confirming, setConfirming] = useState<{ stale: Ratio[]; missing: Ratio[] } | null>(null);
  const [preview, setPreview] = useState<number | null>(null);
  const inShell = isInShell();
  const ratios = clipRatios(project, clip);
  const [selected, setSelected] = useState<Ratio>(ratios[0]!);
  const ratio = ratios.includes(selected) ? selected : ratios[0]!;
  const plans = useCurrentPlans(project, channel, clip, ratios);
  const decoration = useMemo(() => finishKey(channel, clip), [channel, clip]);

  // Changing clip or size ends a version preview.
  useEffect(() => setPreview(null), [ratio]);

  // A fix asked from elsewhere (the export step's score) fills the request box once; the
  // address loses it without a new history entry.
  const asked = params.get("revise");
  useEffect(() => {
    if (asked === null) return;
    revise.current?.fill(asked);
    setParams(
      (current) => {
        const next = new URLSearchParams(current);
        next.delete("revise");
        return next;
      },
      { replace: true },
    );
  }, [asked, setParams]);

  const rows: RatioRow[] = ratios.map((r) => {
    const rendered = clip.renders?.[r];
    const running = latestJobOf(flow.jobs, project.id, "render", renderTarget(clip.id, r));
    return {
      ratio: r,
      rendered: rendered?.outPath ? rendered : undefined,
      running: running?.status === "running" ? running : undefined,
      stale: renderIsStale(rendered, { settingsKey: plans[r]?.key, finishKey: decoration }),
    };
  });
  const row = rows.find((r) => r.ratio === ratio)!;
  const job = latestJobOf(flow.jobs, project.id, "render", renderTarget(clip.id, ratio));
  const anyRunning = rows.some((r) => r.running);
  const readiness = exportReadiness(rows);
  const blocked = blockingText(readiness);
  const exportPath = projectStepPath(project.id, "export", `?clip=${encodeURIComponent(clip.id)}`);
  const finishPath = projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`);

  const render = (r: Ratio) => {
    void flow.renderClip(project.id, clip.id, r).catch((error: unknown) => {
      showFlash(toDisplayError(error).message);
    });
  };

  const goExport = () => {
    if (readiness.kind === "ready") navigate(exportPath);
    else if (readiness.kind === "confirm") setConfirming(readiness);
  };

  const setRatios = (next: Ratio[]) =>
    updateProject(project.id, (p) => ({
      ...p,
      clips: p.clips.map((c) => (c.id === clip.id ? { ...c, ratios: next } : c)),
    }));

  const openFolder = (path: string) => {
    if (!inShell) {
      showFlash(V.folderAppOnly);
      return;
    }
    void (async () => {
      const { coverReveal } = await import("../../bridge/covers");
      await coverReveal((await projectDir(project.id)) ?? "", path);
    })().catch((error: unknown) => showFlash(toDisplayError(error).message));
  };

  const versions = clipVersions(clip).sort((a, b) => b.n - a.n);
  const liveN = liveVersionNumber(clip);
  const previewed = preview === null ? null : versions.find((v) => v.n === preview);
  const shown: RenderRecord | undefined = previewed ? previewed.renders[ratio] : row.rendered;
  const reviseBusy = Object.values(flow.jobs).some(
    (j) =>
      j.projectId === project.id &&
      j.status === "running" &&
      (j.kind === "render" || j.kind === "clip-revise") &&
      (j.target === undefined || j.target.startsWith(`${clip.id}`)),
  );

  const exportButton = (
    <Button
      variant="primary"
      disabled={blocked !== null}
      title={blocked ?? undefined}
      onClick={goExport}
    >
      {T.toExport}
    </Button>
  );

  return (
    <div className="screen render-step" data-step="render">
      <PageHeader
        eyebrow={stepLabel(project, "render")}
        title={anyRunning ? T.titleRunning(clip.title) : T.title(clip.title)}
        actions={
          <>
            {flash && (
              <span role="status" className="render-step__flash">
                {flash}
              </span>
            )}
            {ratios.length > 1 && (
              <select
                aria-label={T.ratioPicker}
                value={ratio}
                onChange={(e) => setSelected(e.target.value as Ratio)}
              >
                {ratios.map((r) => (
                  <option key={r} value={r}>
                    {r}
                  </option>
                ))}
              </select>
            )}
            {exportButton}
          </>
        }
        menu={[{ id: "finish", label: T.backToFinish, onSelect: () => navigate(finishPath) }]}
      />
      <div className="render-step__body">
        <section
          className={`render-step__player${ratio === "16:9" ? " is-wide" : ""}`}
          aria-label={T.result}
        >
          <Player
            shown={shown}
            running={row.running}
            inShell={inShell}
            ratio={ratio}
            autoPlay={previewed !== null}
            onStart={() => render(ratio)}
          />
          {previewed ? (
            <div className="render-step__version">
              {T.watching(previewed.n)}{" "}
              <Button size="sm" onClick={() => setPreview(null)}>
                {T.backToLatest}
              </Button>
            </div>
          ) : (
            row.rendered && <div className="render-step__version">{T.latest(liveN)}</div>
          )}
          {shown ? (
            <div className="render-step__file">
              {clock(shown.durationSec)} · {shown.width}×{shown.height}
              {typeof shown.fps === "number" ? ` · ${Math.round(shown.fps)}fps` : ""} ·{" "}
              {(shown.size / 1e6).toFixed(1)} MB
            </div>
          ) : (
            typeof clip.board?.totalSec === "number" && (
              <div className="render-step__file">
                {clock(clip.board.totalSec)} · {ratio}
              </div>
            )
          )}
          {shown && <CheckLine check={shown.check} />}
          {!previewed && row.stale && <div className="render-step__stale">{T.staleLine}</div>}
          {row.rendered && !row.running && (
            <Button size="sm" onClick={() => render(ratio)}>
              {T.again}
            </Button>
          )}
        </section>

        <div className="render-step__side">
          <MagicSummary project={project} clipId={clip.id} />
          <section className="render-step__checklist" aria-label={T.aiDid}>
            <h3>
              {T.aiDid}{" "}
              {row.running && (
                <Button size="sm" onClick={() => flow.cancel(row.running!.id)}>
                  {T.cancel}
                </Button>
              )}
            </h3>
            <ol>
              {checklistRows(project, clip, job, row.rendered).map((p) => (
                <li key={p.phase} data-state={p.state}>
                  {p.label}
                  {p.state === "active" && row.running ? ` · ${Math.round(row.running.pct)}%` : ""}
                </li>
              ))}
            </ol>
            {job?.status === "error" && job.error && (
              <ErrorBox
                error={toDisplayError(job.error)}
                onRetry={() => render(ratio)}
                onDismiss={() => flow.dismiss(job.id)}
              />
            )}
            {job?.status === "cancelled" && <p role="status">{T.cancelledNote}</p>}
            {job?.status === "done" && job.message && <p role="status">{job.message}</p>}
          </section>

          {(Object.values(clip.renders ?? {}).some((r) => r?.outPath) || versions.length > 0) && (
            <RevisePanel
              ref={revise}
              projectId={project.id}
              clipId={clip.id}
              ratios={ratios}
              rendering={anyRunning}
              onFlash={showFlash}
            />
          )}

          {row.rendered && !row.running && (
            <ClipScorePanel
              project={project}
              channel={channel}
              clip={clip}
              ratio={ratio}
              openedAt={openedAt}
              rendering={anyRunning}
              onFix={(request) => revise.current?.fill(request)}
              onFlash={showFlash}
            />
          )}

          {versions.length > 0 && (
            <section className="render-step__versions">
              <h3 title={V.tip}>{V.heading}</h3>
              <p>{V.current(liveN)}</p>
              <ul>
                {versions.map((v) => {
                  const first = Object.values(v.renders)[0];
                  const has = !!v.renders[ratio];
                  return (
                    <li key={v.n} data-version={v.n}>
                      <span>{versionLabel({ n: v.n, keptAt: first?.renderedAt ?? v.keptAt })}</span>{" "}
                      <span>{Object.keys(v.renders).join(" · ")}</span>
                      {v.changedAfter && v.changedAfter.length > 0 && (
                        <div>{V.changedAfter(v.changedAfter.join(" · "))}</div>
                      )}
                      <div className="render-step__version-actions">
                        <Button
                          size="sm"
                          disabled={!has}
                          title={has ? undefined : V.noRatio(ratio)}
                          onClick={() => setPreview(preview === v.n ? null : v.n)}
                        >
                          {preview === v.n ? T.backToLatest : V.view}
                        </Button>
                        {first && (
                          <Button
                            size="sm"
                            variant="ghost"
                            onClick={() => openFolder(first.outPath)}
                          >
                            {V.openFolder}
                          </Button>
                        )}
                        <Button
                          size="sm"
                          disabled={reviseBusy}
                          title={reviseBusy ? V.busy : undefined}
                          onClick={() => {
                            setPreview(null);
                            void flow.revise.restore(project.id, clip.id, v.n).then(
                              () => showFlash(V.restored(v.n)),
                              (error: unknown) => showFlash(toDisplayError(error).message),
                            );
                          }}
                        >
                          {V.use}
                        </Button>
                      </div>
                    </li>
                  );
                })}
              </ul>
            </section>
          )}

          <DecorationSummary
            project={project}
            channel={channel}
            clip={clip}
            ratio={ratio}
            stale={row.stale}
            onEdit={() => navigate(finishPath)}
            onRender={() => render(ratio)}
          />

          <section className="render-step__sizes">
            <h3>{T.sizes}</h3>
            <div className="render-step__chips">
              {rows.map((r) => (
                <span key={r.ratio} className="render-step__chip" data-selected={r.ratio === ratio}>
                  <button type="button" onClick={() => setSelected(r.ratio)}>
                    {r.ratio}{" "}
                    {r.running
                      ? T.chipRunning(Math.round(r.running.pct))
                      : r.rendered
                        ? r.stale
                          ? T.chipStale
                          : "✓"
                        : T.chipNotYet}
                  </button>
                  {ratios.length > 1 && !r.running && (
                    <button
                      type="button"
                      aria-label={T.removeRatio(r.ratio)}
                      title={T.removeRatio(r.ratio)}
                      onClick={() => setRatios(ratios.filter((x) => x !== r.ratio))}
                    >
                      ×
                    </button>
                  )}
                </span>
              ))}
              {ALL_RATIOS.filter((r) => !ratios.includes(r)).map((r) => (
                <Button
                  key={r}
                  size="sm"
                  onClick={() => {
                    setRatios([...ratios, r]);
                    setSelected(r);
                    render(r);
                  }}
                >
                  + {r}
                </Button>
              ))}
            </div>
            <FileSettingsLine
              plan={plans[ratio]?.plan}
              own={exportSettingsOverrides(channel.style?.export, clip.export).length > 0}
              open={settingsOpen}
              onToggle={() => setSettingsOpen(!settingsOpen)}
              rendered={!!row.rendered}
              channelExport={channel.style?.export}
              clipExport={clip.export}
              ratios={ratios}
              durationSec={clip.board?.totalSec}
              onChange={(change) =>
                updateProject(
                  project.id,
                  (p) => ({
                    ...p,
                    clips: p.clips.map((c) =>
                      c.id === clip.id
                        ? {
                            ...c,
                            export: {
                              ...effectiveExportSettings(channel.style?.export, c.export),
                              ...change,
                            },
                          }
                        : c,
                    ),
                  }),
                  { history: true, label: T.fileSettingsStep, key: `export:${clip.id}` },
                )
              }
              onChannel={() =>
                updateProject(project.id, (p) => ({
                  ...p,
                  clips: p.clips.map((c) => {
                    if (c.id !== clip.id) return c;
                    const next = { ...c };
                    delete next.export;
                    return next;
                  }),
                }))
              }
            />
          </section>
        </div>
      </div>
      <footer className="render-step__footer">
        {blocked && <span>{blocked}</span>}
        {exportButton}
      </footer>
      <OverlayPanel
        open={confirming !== null}
        variant="modal"
        onClose={() => setConfirming(null)}
        title={T.confirmTitle}
        footer={
          <>
            <Button
              onClick={() => {
                setConfirming(null);
                navigate(exportPath);
              }}
            >
              {T.useExisting}
            </Button>
            <Button
              variant="primary"
              onClick={() => {
                const again = [...(confirming?.stale ?? []), ...(confirming?.missing ?? [])];
                setConfirming(null);
                if (!again.includes(ratio) && again[0]) setSelected(again[0]);
                for (const r of again) render(r);
              }}
            >
              {T.renderFirst}
            </Button>
          </>
        }
      >
        <ul>
          {confirming?.stale.map((r) => (
            <li key={`s${r}`}>{T.confirmStale(r)}</li>
          ))}
          {confirming?.missing.map((r) => (
            <li key={`m${r}`}>{T.confirmMissing(r)}</li>
          ))}
        </ul>
      </OverlayPanel>
    </div>
  );
}

function Player({
  shown,
  running,
  inShell,
  ratio,
  autoPlay,
  onStart,
}: {
  shown: RenderRecord | undefined;
  running: Job | undefined;
  inShell: boolean;
  ratio: Ratio;
  autoPlay: boolean;
  onStart: () => void;
}) {
  if (running) {
    return (
      <div className="render-step__screen" role="status">
        <strong>{Math.round(running.pct)}%</strong>
        <span>{running.message || T.working}</span>
      </div>
    );
  }
  if (shown && inShell) {
    return (
      <video
        key={shown.outPath}
        className="render-step__video"
        src={assetUrl(shown.outPath)}
        controls
        autoPlay={autoPlay}
      />
    );
  }
  if (shown) return <div className="render-step__screen">{T.outsideShell}</div>;
  return (
    <div className="render-step__screen">
      <span>{T.notRendered(ratio)}</span>
      <Button variant="primary" onClick={onStart}>
        {T.start}
      </Button>
    </div>
  );
}

function CheckLine({ check }: { check: unknown }) {
  if (!check || typeof check !== "object") return null;
  const { tone, line, details } = check as { tone?: string; line?: string; details?: unknown };
  if (typeof line !== "string" || !line) return null;
  const tip = Array.isArray(details) ? details.filter((d) => typeof d === "string").join("\n") : "";
  return (
    <div
      className="render-step__check"
      data-tone={tone === "error" || tone === "warn" ? tone : "ok"}
      title={tip ? `${T.checkTip}\n${tip}` : T.checkTip}
    >
      {line}
    </div>
  );
}

/** Shown while the project has no clip to render: a still example of what this step does. */
function RenderDemo({ project }: { project: Project }) {
  const [pct, setPct] = useState(64);
  useEffect(() => {
    if (pct >= 100) return;
    const timer = setTimeout(() => setPct((p) => Math.min(100, p + 3)), 500);
    return () => clearTimeout(timer);
  }, [pct]);
  return (
    <div className="screen render-step render-step--demo" data-step="render">
      <PageHeader eyebrow={stepLabel(project, "render")} title={T.title(project.title)} />
      <div className="render-step__demo-phone" aria-hidden />
      <p role="status">{pct >= 100 ? T.demoDone : T.demoProgress(pct)}</p>
    </div>
  );
}

function FileSettingsLine({
  plan,
  own,
  open,
  onToggle,
  rendered,
  channelExport,
  clipExport,
  ratios,
  durationSec,
  onChange,
  onChannel,
}: {
  plan: OutputPlan | undefined;
  own: boolean;
  open: boolean;
  onToggle: () => void;
  rendered: boolean;
  channelExport: unknown;
  clipExport: unknown;
  ratios: readonly Ratio[];
  durationSec: number | undefined;
  onChange: (change: Partial<ExportSettings>) => void;
  onChannel: () => void;
}) {
  const [hevc, setHevc] = useState(false);
  useEffect(() => {
    if (!open) return;
    let live = true;
    void mediaEngineInfoCached().then(
      (info) => live && setHevc(info.hasLibx265),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [open]);
  if (!plan) return null;
  const { width, height, fps, quality, codec } = plan.output;
  return (
    <div className="render-step__file-settings">
      <div>
        {T.fileLine(width, height, Math.round(fps * 100) / 100, qualityLabel(quality))}
        {codec === "hevc" ? " · HEVC" : ""}
        {own && <span className="render-step__own"> {T.ownSettings}</span>}{" "}
        <Button size="sm" variant="ghost" aria-expanded={open} onClick={onToggle}>
          {open ? T.hideSettings : T.showSettings}
        </Button>
      </div>
      {!open &&
        plan.upscale?.warning &&
        plan.notes.map((n) => (
          <div key={n} className="render-step__stale">
            {n}
          </div>
        ))}
      {open && (
        <div className="render-step__settings-editor">
          <p>
            {own ? (
              <>
                {T.ownNote}{" "}
                <Button size="sm" variant="ghost" onClick={onChannel}>
                  {T.useChannel}
                </Button>
              </>
            ) : (
              <span title={T.channelSettingsTip}>{T.useChannel}</span>
            )}
            {rendered ? T.afterRender : ""}
          </p>
          <FileSettings
            value={effectiveExportSettings(channelExport, clipExport)}
            onChange={onChange}
            hasLibx265={hevc}
            ratios={ratios}
            {...(durationSec ? { durationSec } : {})}
            {...(plan.main?.fps ? { sourceFps: plan.main.fps } : {})}
          />
        </div>
      )}
    </div>
  );
}
