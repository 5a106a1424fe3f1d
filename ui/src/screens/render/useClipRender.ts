// The render step's state for one clip: the size shown, each size's row, the version being
// previewed, the way on to export and the edits the step makes to the clip.
import { useEffect, useMemo, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { isInShell } from "../../bridge";
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import { renderTarget } from "../../flow/render";
import { latestJobOf } from "../../flow/tracker";
import { thRender } from "../../i18n/thRender";
import { toDisplayError } from "../../lib/errors/display";
import { finishKey } from "../../lib/finish";
import type { ExportSettings } from "../../lib/output";
import type { Channel, Clip, Project, Ratio, RenderRecord } from "../../lib/project/types";
import { clipVersions, liveVersionNumber, versionOfPath } from "../../lib/revise/versions";
import { useStore } from "../../store";
import { useTransientStatus } from "../../ui/useTransientStatus";
import type { RevisePanelHandle } from "./RevisePanel";
import {
  blockingText,
  clipRatios,
  exportReadiness,
  renderIsStale,
  type RatioRow,
} from "./renderRules";
import { useCurrentPlans } from "./useCurrentPlans";
import { useRenderEdits } from "./useRenderEdits";

const V = thRender.versions;
const FLASH_MS = 4000;

export interface ClipRenderProps {
  project: Project;
  channel: Channel;
  clip: Clip;
}

export type ClipRenderState = ReturnType<typeof useClipRender>;

/** A fix asked from elsewhere (the export step's score) fills the request box once. */
function useAskedRevision() {
  const [params, setParams] = useSearchParams();
  const revise = useRef<RevisePanelHandle>(null);
  // The address loses the request without a new history entry.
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
  return revise;
}

export function useClipRender({ project, channel, clip }: ClipRenderProps) {
  const flow = useFlow();
  const { projectDir } = useStore();
  const edits = useRenderEdits(project.id, clip.id);
  const navigate = useNavigate();
  const [flash, showFlash] = useTransientStatus(FLASH_MS);
  // A render that ends after this moment may be scored on its own.
  const [openedAt] = useState(() => Date.now());
  const revise = useAskedRevision();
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
  // A voicing of the clip the closed app left unfinished (a re-voice by request among them):
  // the render voices what is left first, so it is told here, beside the render.
  const voicing = latestJobOf(flow.jobs, project.id, "voice", clip.id);
  const voiceLeft =
    voicing?.status === "error" && voicing.error?.code === "interrupted" ? voicing : undefined;
  const readiness = exportReadiness(rows);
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

  /** The export confirmation's "render first": every stale or missing size renders. */
  const renderConfirmed = () => {
    const again = [...(confirming?.stale ?? []), ...(confirming?.missing ?? [])];
    setConfirming(null);
    if (!again.includes(ratio) && again[0]) setSelected(again[0]);
    for (const r of again) render(r);
  };

  const setRatios = edits.setRatios;

  const addRatio = (r: Ratio) => {
    setRatios([...ratios, r]);
    setSelected(r);
    render(r);
  };

  const changeExport = (change: Partial<ExportSettings>) =>
    edits.changeExport(change, channel.style?.export);
  const backToChannelExport = edits.backToChannelExport;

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

  const restore = (n: number) => {
    setPreview(null);
    void flow.revise.restore(project.id, clip.id, n).then(
      () => showFlash(V.restored(n)),
      (error: unknown) => showFlash(toDisplayError(error).message),
    );
  };

  const versions = clipVersions(clip).sort((a, b) => b.n - a.n);
  const liveN = liveVersionNumber(clip);
  // A render again keeps the live file as a version first, which moves the live number on while
  // the file is still the earlier version's, until the new one is in: the number names the file
  // only when no render of the size runs and the file is not another version's.
  const liveFile = row.rendered ? versionOfPath(row.rendered.outPath, clip.id) : null;
  const liveNamed = !!row.rendered && !row.running && (liveFile === null || liveFile === liveN);
  const previewed = preview === null ? null : versions.find((v) => v.n === preview);
  const shown: RenderRecord | undefined = previewed ? previewed.renders[ratio] : row.rendered;
  const reviseBusy = Object.values(flow.jobs).some(
    (j) =>
      j.projectId === project.id &&
      j.status === "running" &&
      (j.kind === "render" || j.kind === "clip-revise") &&
      (j.target === undefined || j.target.startsWith(`${clip.id}`)),
  );

  return {
    flow,
    navigate,
    flash,
    showFlash,
    openedAt,
    revise,
    settingsOpen,
    toggleSettings: () => setSettingsOpen(!settingsOpen),
    confirming,
    setConfirming,
    preview,
    setPreview,
    inShell,
    ratios,
    ratio,
    setSelected,
    plans,
    rows,
    row,
    job,
    voiceLeft,
    anyRunning: rows.some((r) => r.running),
    blocked: blockingText(readiness),
    exportPath,
    finishPath,
    render,
    goExport,
    renderConfirmed,
    setRatios,
    addRatio,
    changeExport,
    backToChannelExport,
    openFolder,
    restore,
    versions,
    liveN,
    liveNamed,
    previewed,
    shown,
    reviseBusy,
  };
}
