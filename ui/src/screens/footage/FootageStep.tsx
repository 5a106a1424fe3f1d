// The footage step: clips, photos and sound come in (files, drops, links), the flow transcribes
// them, and the grid with the selected clip's panel shows where each one stands. The voice mode
// chosen here decides what the story step makes of them.
import { Suspense, useEffect, useMemo, useRef, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useNavigate } from "react-router";
import { onDragDrop } from "../../bridge/dragdrop";
import { isInShell } from "../../bridge";
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import type { StepScreenProps } from "../../app/stepScreenProps";
import { stepLabel } from "../../app/steps";
import { th } from "../../i18n/th";
import type { FootageItem, Project } from "../../lib/project/types";
import { cutToLimit } from "../../lib/thai/graphemes";
import { useStore } from "../../store";
import { PageHeader } from "../../ui";
import { useTransientStatus } from "../../ui/useTransientStatus";
import { CostLine } from "../shared/StatusWidgets";
import { answeringModels, useAiFacts } from "../shared/aiFacts";
import { estimateLine, paysDirectly } from "../shared/cost";
import { useProposalEstimate } from "../shared/usePricing";
import { MagicCard } from "../oneclick/MagicCard";
import { promptNeedsRetranscribe } from "../../lib/review/vocabulary";
import {
  advanceDemo,
  currentVoiceMode,
  FOOTAGE_TEXTS as T,
  gridHeading,
  lookNeeded,
  scriptCovered,
  showVoiceCards,
  undescribedPictures,
  transcriptionPill,
} from "./footageRules";
import { useStabilizer } from "./stabilizer";
import "./footage.css";
import { ClipPanel } from "./ClipPanel";
import { ImportJob, VoiceCards, DropZone, LinkForm, ClipCard } from "./FootageParts";

// The recording panel and its AI loop load the first time the panel opens.
const ScreenRecPanel = lazyChunk(() => import("../screenrec/ScreenRecPanel"));
// The channel library's cards load the first time its dialog opens.
const LibraryPickDialog = lazyChunk(() => import("../library/LibraryPickDialog"));

const MAX_TITLE_CHARS = 80;
const FLASH_MS = 3500;

export function FootageStep({ project, channel }: StepScreenProps) {
  const flow = useFlow();
  const { updateProject, projectDir } = useStore();
  const navigate = useNavigate();
  const [flash, showFlash] = useTransientStatus(FLASH_MS);
  const [selectedId, setSelectedId] = useState<string | null>(project.footage[0]?.id ?? null);
  const [folder, setFolder] = useState<string | null>(null);
  const [dragging, setDragging] = useState(false);
  const [screenRec, setScreenRec] = useState(false);
  const [libraryOpen, setLibraryOpen] = useState(false);
  const inShell = isInShell();
  const projectId = project.id;

  useEffect(() => {
    // A project left (and discarded) before this settles has nothing to open.
    flow.openProject(projectId).catch(() => undefined);
    let live = true;
    void projectDir(projectId).then((dir) => live && setFolder(dir));
    return () => {
      live = false;
    };
    // Once per project: the flow's own guard keeps it to once per session.
  }, [projectId]);

  // Inside the shell a drop on the zone imports the dropped files.
  useEffect(() => {
    if (!inShell) return;
    return onDragDrop((event) => {
      if (event.type === "enter" || event.type === "over") setDragging(true);
      else if (event.type === "leave") setDragging(false);
      else if (event.type === "drop") {
        setDragging(false);
        if (event.paths.length > 0) void flow.importPaths(projectId, event.paths);
      }
    });
  }, [inShell, projectId, flow.importPaths]);

  // Shake removal runs while the step is open; leaving it cancels the running clip.
  const stabilize = useStabilizer(
    folder,
    inShell,
    project.footage,
    channel.rules.stabilize,
    (itemId, stab) =>
      updateProject(
        projectId,
        (p) => ({
          ...p,
          footage: p.footage.map((item) => (item.id === itemId ? { ...item, stab } : item)),
        }),
        { history: false },
      ),
  );

  const selected =
    project.footage.find((item) => item.id === selectedId) ?? project.footage[0] ?? null;
  const projectJobs = useMemo(
    () => Object.values(flow.jobs).filter((job) => job.projectId === projectId),
    [flow.jobs, projectId],
  );
  const importJobs = projectJobs.filter((job) => job.kind === "import");
  const busyStories = projectJobs.some(
    (job) => job.status === "running" && (job.kind === "stories" || job.kind === "storyboard"),
  );
  const busyHighlights = projectJobs.some(
    (job) => job.status === "running" && job.kind === "highlights",
  );

  // Once every clip is transcribed, the pictures are looked at without the AI describing them,
  // at most once per project and pair of counts.
  const lookKey = lookNeeded(project.footage);
  const looking = projectJobs.some(
    (job) => job.kind === "footage-look" && job.status === "running",
  );
  const lookedFor = useRef<string | null>(null);
  useEffect(() => {
    if (!lookKey || looking || lookedFor.current === lookKey) return;
    lookedFor.current = lookKey;
    flow.lookAtFootage(projectId, { describe: false }).catch(() => undefined);
  }, [lookKey, looking, projectId]);
  const toDescribe = undescribedPictures(project.footage);

  // Outside the app, demo clips pretend to be transcribed.
  const demoRunning = !inShell && advanceDemo(project.footage) !== null;
  useEffect(() => {
    if (!demoRunning) return;
    const timer = setInterval(() => {
      updateProject(
        projectId,
        (p) => {
          const footage = advanceDemo(p.footage);
          return footage ? { ...p, footage } : p;
        },
        { history: false },
      );
    }, 900);
    return () => clearInterval(timer);
  }, [demoRunning, projectId]);

  const stale = project.footage.filter((item) => promptNeedsRetranscribe(item, channel));

  const mode = currentVoiceMode(project);
  const paused = flow.paused[projectId] ?? false;
  const pill = transcriptionPill(project.footage, paused);
  const { heading, kinds } = gridHeading(project.footage);

  const setTitle = (value: string) => {
    const title = cutToLimit(value, MAX_TITLE_CHARS);
    updateProject(projectId, (p) => ({ ...p, title }), { label: th.history.titleEdit });
  };

  const removeSelected = async (item: FootageItem) => {
    const index = project.footage.findIndex((entry) => entry.id === item.id);
    const reply = await flow.removeFootage(projectId, item.id);
    if (!reply.ok) {
      showFlash(T.detail.inUseFlash(reply.use.clips[0] ?? ""));
      return;
    }
    const rest = project.footage.filter((entry) => entry.id !== item.id);
    setSelectedId(rest[Math.min(index, rest.length - 1)]?.id ?? null);
    showFlash(T.detail.removed(item.name));
  };

  const hasMedia = project.footage.some((item) => item.media?.hash);
  // The next step's AI work: the story proposal, made with the voice mode the button stores.
  const proposes = project.startMode !== "longform" && mode !== "music" && hasMedia;
  const ai = useAiFacts();
  const proposal = useProposalEstimate(
    showVoiceCards(project, mode) ? { ...project, storyMode: mode } : project,
    channel,
    proposes && paysDirectly(ai) ? answeringModels(ai) : undefined,
  );
  const nextCost = proposes ? estimateLine(ai, proposal) : null;
  const goNext = () => {
    if (project.startMode !== "longform" && hasMedia) {
      if (showVoiceCards(project, mode) && project.storyMode !== mode) {
        updateProject(projectId, (p) => ({ ...p, storyMode: mode }), { history: false });
      }
      flow.proposeStories(projectId).catch(() => undefined);
    }
    navigate(projectStepPath(projectId, "story"));
  };

  return (
    <div className="screen step-screen footage-step" data-step="footage">
      <PageHeader
        eyebrow={stepLabel(project, "footage")}
        title={T.title}
        actions={
          <>
            <span className="pill" role="status">
              {pill.text}
            </span>
            {pill.busy && (
              <button
                type="button"
                className="btn btn-sm"
                onClick={() => void flow.setTranscriptionPaused(projectId, !paused)}
              >
                {paused ? T.pill.resume : T.pill.pause}
              </button>
            )}
            {mode !== "music" && (
              <button
                type="button"
                className="btn btn-primary"
                disabled={busyStories || (hasMedia && !readyForStories(project))}
                title={nextCost ?? undefined}
                onClick={goNext}
              >
                {project.startMode === "longform" ? T.next.highlights : T.next.stories}
              </button>
            )}
          </>
        }
      />
      <label className="field">
        <span className="field__label">{T.projectTitle}</span>
        <input
          className="field__input"
          value={project.title}
          onChange={(event) => setTitle(event.target.value)}
        />
      </label>

      {flash && (
        <div className="footage-flash" role="status">
          {flash}
        </div>
      )}

      {stale.length > 0 && (
        <div className="footage-flash" role="status">
          {T.stale.banner(stale.length)}{" "}
          <button
            type="button"
            className="btn btn-sm"
            onClick={() => {
              for (const item of stale) void flow.retranscribe(projectId, item.id);
              showFlash(T.stale.started(stale.length));
            }}
          >
            {T.stale.redo(stale.length)}
          </button>
        </div>
      )}

      {importJobs.map((job) => (
        <ImportJob key={job.id} job={job} />
      ))}

      {showVoiceCards(project, mode) && (
        <VoiceCards
          project={project}
          mode={mode}
          disabled={busyStories}
          onChoose={(next) => {
            if (next === mode) return;
            const wasMusic = mode === "music";
            updateProject(projectId, (p) => ({ ...p, storyMode: next }), {
              label: T.voiceHeading,
            });
            if (next === "music") void flow.setTranscriptionPaused(projectId, true);
            else if (wasMusic) void flow.setTranscriptionPaused(projectId, false);
          }}
        />
      )}

      <DropZone
        dragging={dragging}
        whisper={(channel.sttEngine ?? "") === "whisper"}
        onPick={() => void flow.pickAndImport(projectId)}
      />
      <MagicCard project={project} />
      <button type="button" className="btn" onClick={() => setLibraryOpen(true)}>
        {T.drop.library}
      </button>
      {libraryOpen && (
        <Suspense fallback={null}>
          <LibraryPickDialog
            channel={channel}
            onClose={() => setLibraryOpen(false)}
            onAdd={(paths) => {
              setLibraryOpen(false);
              void flow.importPaths(projectId, paths);
            }}
          />
        </Suspense>
      )}
      <button type="button" className="btn" onClick={() => setScreenRec((open) => !open)}>
        {T.drop.screen}
      </button>
      {screenRec && (
        <Suspense fallback={null}>
          <ScreenRecPanel
            profile={channel.id}
            brandColor={channel.style.brand.color}
            getProjectDir={() => projectDir(projectId)}
            onRecorded={(video) => void flow.importPaths(projectId, [video])}
            onClose={() => setScreenRec(false)}
          />
        </Suspense>
      )}
      <LinkForm
        busy={importJobs.some((job) => job.status === "running" && job.target === "link")}
        inShell={inShell}
        onFetch={async (url) => {
          const fetched = await flow.importLink(projectId, url);
          if (fetched) showFlash(T.link.fetched);
        }}
      />

      {project.footage.length > 0 && (
        <section className="footage-body">
          <div className="footage-grid-head">
            <h2>{heading}</h2>
            <div className="muted">{kinds}</div>
            <CostLine text={nextCost} />
            {project.script.length > 0 && (
              <div className="muted">
                {T.grid.script(scriptCovered(project), project.beats.length)}
              </div>
            )}
            {toDescribe > 0 && (
              <button
                type="button"
                className="btn btn-sm"
                disabled={looking}
                onClick={() => void flow.lookAtFootage(projectId, { describe: true })}
              >
                {T.look.button(toDescribe)}
              </button>
            )}
          </div>
          {projectJobs
            .filter((job) => job.kind === "footage-look" && job.status !== "done")
            .map((job) => (
              <ImportJob key={job.id} job={job} />
            ))}
          <div className="footage-layout">
            <ul className="footage-grid" role="listbox" aria-label={T.grid.list}>
              {project.footage.map((item) => (
                <ClipCard
                  key={item.id}
                  item={item}
                  selected={item.id === selected?.id}
                  onSelect={() => setSelectedId(item.id)}
                />
              ))}
            </ul>
            {selected && (
              <ClipPanel
                key={selected.id}
                project={project}
                item={selected}
                folder={folder}
                inShell={inShell}
                paused={paused}
                channel={channel}
                jobs={projectJobs}
                removeBlocked={
                  busyStories
                    ? T.detail.waitStories
                    : busyHighlights
                      ? T.detail.waitHighlights
                      : null
                }
                onRemove={removeSelected}
                flash={showFlash}
                stabilize={stabilize}
              />
            )}
          </div>
        </section>
      )}
    </div>
  );
}

/** The next step needs a transcribed clip or a picture clip once media are in. */
function readyForStories(project: Project): boolean {
  return project.footage.some(
    (item) =>
      item.media?.hash &&
      (item.transcriptStatus === "done" ||
        item.transcriptStatus === "no-audio" ||
        item.visual?.kind === "visual"),
  );
}
