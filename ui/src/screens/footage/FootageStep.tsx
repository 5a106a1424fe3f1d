// The footage step: clips, photos and sound come in (files, drops, links), the flow transcribes
// them, and the grid with the selected clip's panel shows where each one stands. The voice mode
// chosen here decides what the story step makes of them.
import {
  type FormEvent,
  Suspense,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
} from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useNavigate } from "react-router";
import { assetUrl } from "../../bridge/assets";
import { onDragDrop } from "../../bridge/dragdrop";
import { linkImportStatus } from "../../bridge/linkImport";
import { openInSystemBrowser } from "../../bridge/opener";
import { isInShell } from "../../bridge";
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import type { StepScreenProps } from "../../app/stepScreenProps";
import { stepLabel } from "../../app/steps";
import { builtOnFootage, clipsUsingFootage } from "../../flow/footage";
import type { Job } from "../../flow/tracker";
import { transcriptModelLabel } from "../../flow/transcription";
import { th } from "../../i18n/th";
import { thBoard } from "../../i18n/thBoard";
import { toDisplayError } from "../../lib/errors/display";
import { linkImportUrl } from "../../bridge/shapes/linkUrl";
import {
  playablePath,
  projectProxies,
  proxyQueue,
  proxySummary,
  type ProxyEntry,
} from "../../lib/preview/proxyQueue";
import type { Channel, FootageItem, Project, StoryMode } from "../../lib/project/types";
import { cutToLimit } from "../../lib/thai/graphemes";
import { useStore } from "../../store";
import { PageHeader } from "../../ui";
import { useTransientStatus } from "../../ui/useTransientStatus";
import { CostLine, ErrorBox, JobProgressRow } from "../shared/StatusWidgets";
import { answeringModels, useAiFacts } from "../shared/aiFacts";
import { estimateLine, paysDirectly } from "../shared/cost";
import { useProposalEstimate } from "../shared/usePricing";
import { MagicCard } from "../oneclick/MagicCard";
import { promptNeedsRetranscribe } from "../../lib/review/vocabulary";
import {
  advanceDemo,
  clockOf,
  currentVoiceMode,
  FOOTAGE_TEXTS as T,
  gridHeading,
  lookNeeded,
  scriptCovered,
  showVoiceCards,
  undescribedPictures,
  transcriptionPill,
  voiceOverRecommended,
} from "./footageRules";
import { StabilizeGroup } from "./StabilizeGroup";
import { type StabilizeState, useStabilizer } from "./stabilizer";
import "./footage.css";

// The recording panel and its AI loop load the first time the panel opens.
const ScreenRecPanel = lazyChunk(() => import("../screenrec/ScreenRecPanel"));
// The channel library's cards load the first time its dialog opens.
const LibraryPickDialog = lazyChunk(() => import("../library/LibraryPickDialog"));

const MAX_TITLE_CHARS = 80;
const MODES: readonly StoryMode[] = ["speech", "footage-vo", "music"];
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

function ImportJob({ job }: { job: Job }) {
  const flow = useFlow();
  if (job.status === "running") {
    return <JobProgressRow job={job} onCancel={() => flow.cancel(job.id)} />;
  }
  if (job.status === "error" && job.error) {
    return <ErrorBox error={toDisplayError(job.error)} onDismiss={() => flow.dismiss(job.id)} />;
  }
  if (job.status === "done" && job.message) {
    return (
      <div className="footage-flash import-done" role="status">
        {job.message}
        <button type="button" className="btn btn-sm" onClick={() => flow.dismiss(job.id)}>
          {T.detail.ok}
        </button>
      </div>
    );
  }
  return null;
}

function VoiceCards({
  project,
  mode,
  disabled,
  onChoose,
}: {
  project: Project;
  mode: StoryMode;
  disabled: boolean;
  onChoose: (mode: StoryMode) => void;
}) {
  const [asking, setAsking] = useState<StoryMode | null>(null);
  const made = project.storyOptions.length > 0 || project.clips.length > 0;
  const recommended = !project.storyMode && voiceOverRecommended(project.footage);
  return (
    <section className="voice-cards">
      <h2 id="voice-heading">{T.voiceHeading}</h2>
      <div role="radiogroup" aria-labelledby="voice-heading" className="voice-cards__list">
        {MODES.map((entry) => {
          const texts = T.modes[entry];
          const isRecommended = recommended && entry === "footage-vo";
          return (
            <button
              key={entry}
              type="button"
              role="radio"
              aria-checked={entry === mode}
              className={`voice-card${entry === mode ? " is-active" : ""}`}
              disabled={disabled && entry !== mode}
              title={isRecommended && !made ? `${texts.title}${T.recommendedWhy}` : texts.title}
              onClick={() => (made && entry !== mode ? setAsking(entry) : onChoose(entry))}
            >
              <strong>{texts.title}</strong>
              {isRecommended && <span className="pill tone-purple">{T.recommended}</span>}
              {"sub" in texts && <span className="muted">{texts.sub}</span>}
              <span className="voice-card__line">{texts.line}</span>
            </button>
          );
        })}
      </div>
      {made && <div className="muted">{mode === "music" ? T.alreadyCut : T.alreadyProposed}</div>}
      {asking && (
        <div className="footage-confirm" role="alertdialog" aria-label={T.changeModeAsk}>
          <span>{T.changeModeAsk}</span>
          <button
            type="button"
            className="btn btn-sm btn-primary"
            onClick={() => {
              onChoose(asking);
              setAsking(null);
            }}
          >
            {T.detail.ok}
          </button>
          <button type="button" className="btn btn-sm" onClick={() => setAsking(null)}>
            {T.detail.keep}
          </button>
        </div>
      )}
    </section>
  );
}

function DropZone({
  dragging,
  whisper,
  onPick,
}: {
  dragging: boolean;
  whisper: boolean;
  onPick: () => void;
}) {
  return (
    <div
      className={`drop-zone${dragging ? " is-over" : ""}`}
      data-testid="drop-zone"
      data-coach="footage"
    >
      <strong>{T.drop.zone}</strong>
      <span className="muted">{T.drop.formats}</span>
      <span className="muted">
        {whisper ? T.drop.local : T.drop.cloud}
        {T.drop.pictures}
      </span>
      <button type="button" className="btn btn-primary" onClick={onPick}>
        {T.drop.pick}
      </button>
    </div>
  );
}

function LinkForm({
  busy,
  inShell,
  onFetch,
}: {
  busy: boolean;
  inShell: boolean;
  onFetch: (url: string) => Promise<void>;
}) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const [toolMb, setToolMb] = useState<number | null>(null);
  useEffect(() => {
    if (!open || !inShell) return;
    let live = true;
    // The downloader comes on the first link import; say so while it is not there yet.
    linkImportStatus().then(
      (status) =>
        live && setToolMb(status.supported && !status.toolInstalled ? status.toolSizeMb : null),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [open, inShell]);
  if (!open) {
    return (
      <button type="button" className="btn" onClick={() => setOpen(true)}>
        {T.drop.link}
      </button>
    );
  }
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const url = linkImportUrl(text);
    if (!url) {
      setProblem(T.link.bad);
      return;
    }
    setProblem(null);
    void onFetch(url).then(() => setText(""));
  };
  return (
    <form className="link-form" onSubmit={submit}>
      <input
        className="field__input"
        value={text}
        placeholder={T.link.placeholder}
        aria-label={T.drop.link}
        onChange={(event) => setText(event.target.value)}
      />
      <button type="submit" className="btn" disabled={busy}>
        {busy ? T.link.fetching : T.link.fetch}
      </button>
      {problem && (
        <div role="alert" className="form-error">
          {problem}
        </div>
      )}
      <div className="muted">{T.link.owner}</div>
      <div className="muted">
        {T.link.tip}
        {toolMb !== null ? T.link.tool(Math.round(toolMb)) : ""}
      </div>
    </form>
  );
}

function ClipCard({
  item,
  selected,
  onSelect,
}: {
  item: FootageItem;
  selected: boolean;
  onSelect: () => void;
}) {
  const broken = item.sourceState === "missing" || item.sourceState === "changed";
  const picture = item.visual?.kind === "visual";
  const poster = item.media?.poster;
  return (
    <li
      role="option"
      aria-selected={selected}
      tabIndex={0}
      className={`clip-card${selected ? " is-selected" : ""}${
        item.transcriptStatus === "running" ? " is-transcribing" : ""
      }${broken ? " is-broken" : ""}`}
      data-footage-id={item.id}
      onClick={onSelect}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          onSelect();
        }
      }}
    >
      <div className="clip-card__poster">
        {poster && <img src={assetUrl(poster)} alt="" />}
        {broken && (
          <span className="pill tone-red">
            {item.sourceState === "missing" ? T.grid.missing : T.grid.changed}
          </span>
        )}
        {item.beatTag?.text && (
          <span className={`pill tone-${item.beatTag.tone}`}>{item.beatTag.text}</span>
        )}
        <span className="clip-card__duration">{item.duration}</span>
      </div>
      <div className="clip-card__name">{item.name}</div>
      <div className="clip-card__note muted">
        {picture && item.visual?.description ? T.grid.picture(item.visual.description) : item.note}
      </div>
    </li>
  );
}

function useProxy(folder: string | null, item: FootageItem, inShell: boolean) {
  const queue = inShell ? proxyQueue() : null;
  const snapshot = useSyncExternalStore(queue ? queue.subscribe : noSubscribe, () =>
    queue && folder ? queue.snapshot(folder) : NO_PROXIES,
  );
  useEffect(() => {
    if (folder) projectProxies(folder, [item], inShell);
  }, [folder, item.media?.hash, inShell]);
  return snapshot[item.media?.hash ?? ""] as ProxyEntry | undefined;
}
const noSubscribe = () => () => undefined;
const NO_PROXIES: Readonly<Record<string, ProxyEntry>> = Object.freeze({});

function ClipPanel({
  project,
  item,
  folder,
  inShell,
  paused,
  channel,
  jobs,
  removeBlocked,
  onRemove,
  flash,
  stabilize,
}: {
  project: Project;
  item: FootageItem;
  folder: string | null;
  inShell: boolean;
  paused: boolean;
  channel: Channel;
  jobs: Job[];
  removeBlocked: string | null;
  onRemove: (item: FootageItem) => Promise<void>;
  flash: (text: string) => void;
  stabilize: StabilizeState;
}) {
  const flow = useFlow();
  const [confirm, setConfirm] = useState<"ask" | "refused" | null>(null);
  const proxy = useProxy(folder, item, inShell);
  const hasMedia = !!item.media?.hash;
  const play = hasMedia ? playablePath(proxy, item.media.path) : null;
  const job = jobs.find(
    (entry) =>
      entry.kind === "transcribe" && entry.target === item.id && entry.status === "running",
  );
  const lastFailed = jobs
    .filter((entry) => entry.kind === "transcribe" && entry.target === item.id)
    .sort((a, b) => b.startedAt - a.startedAt)[0];
  const usedBy = confirm ? clipsUsingFootage(project, item.id) : [];
  const built = confirm ? builtOnFootage(project, item.id) : { stories: 0, highlights: 0 };
  const broken = item.sourceState === "missing" || item.sourceState === "changed";
  const audio = hasMedia && item.media.hasAudio;
  const channelEngine = channel.sttEngine;

  return (
    <aside className="clip-panel" aria-label={item.name}>
      <div className="clip-panel__head">
        <h3>{item.name}</h3>
        {item.beatTag?.text && (
          <span className={`pill tone-${item.beatTag.tone}`}>{item.beatTag.text}</span>
        )}
        <button
          type="button"
          className="btn btn-sm btn-danger"
          disabled={removeBlocked !== null}
          title={removeBlocked ?? undefined}
          onClick={() =>
            setConfirm(clipsUsingFootage(project, item.id).length > 0 ? "refused" : "ask")
          }
        >
          {T.detail.remove}
        </button>
      </div>
      <CreditLine credit={item.credit} />
      {confirm === "refused" && (
        <div className="footage-confirm" role="alertdialog" aria-label={T.detail.remove}>
          <span>{T.detail.inUse(usedBy.map((title) => `"${title}"`).join(", "))}</span>
          <button type="button" className="btn btn-sm" onClick={() => setConfirm(null)}>
            {T.detail.ok}
          </button>
        </div>
      )}
      {confirm === "ask" && (
        <div className="footage-confirm" role="alertdialog" aria-label={T.detail.remove}>
          <span>
            {[
              T.detail.removeAsk,
              ...(built.stories > 0 ? [T.detail.storiesGo(built.stories)] : []),
              ...(built.highlights > 0 ? [T.detail.highlightsGo(built.highlights)] : []),
            ].join(" · ")}
            {T.detail.sourceKept}
          </span>
          <button
            type="button"
            className="btn btn-sm btn-danger"
            onClick={() => {
              setConfirm(null);
              void onRemove(item);
            }}
          >
            {T.detail.remove}
          </button>
          <button type="button" className="btn btn-sm" onClick={() => setConfirm(null)}>
            {T.detail.keep}
          </button>
        </div>
      )}

      {broken && (
        <ErrorBox
          error={{
            code: "not_found",
            message: item.sourceState === "missing" ? T.detail.missing : T.detail.changed,
            hint: T.detail.relinkHint,
          }}
          onRetry={() => void flow.relink(project.id, item.id)}
        />
      )}

      {play && !broken && (
        <FootagePlayer
          src={assetUrl(play.path)}
          poster={item.media.poster ? assetUrl(item.media.poster) : undefined}
        />
      )}
      {hasMedia && inShell && folder && (
        <ProxyLine
          entry={proxy}
          original={play?.original ?? true}
          onCancel={() => proxyQueue().cancel(folder, item.media.hash)}
          onRetry={() => proxyQueue().retry(folder, item.media.hash)}
        />
      )}
      {hasMedia && (item.media.filmstrip?.length ?? 0) > 0 && (
        <div className="clip-panel__strip">
          {item.media.filmstrip!.slice(0, 6).map((frame) => (
            <img key={frame} src={assetUrl(frame)} alt="" />
          ))}
        </div>
      )}
      {hasMedia && (
        <div className="muted clip-panel__facts">
          {T.detail.size(item.media.width, item.media.height, clockOf(item.media.durationSec))}{" "}
          {item.media.path}
        </div>
      )}

      {audio && (
        <div className="clip-panel__engine">
          <label className="field">
            <span className="field__label">{T.detail.engine}</span>
            <select
              value={item.sttEngine ?? "auto"}
              onChange={(event) => void flow.setClipEngine(project.id, item.id, event.target.value)}
            >
              <option value="auto">
                {channelEngine ? T.detail.engineChannel : T.detail.engineApp}
                {channelEngine === "elevenlabs"
                  ? T.detail.effectiveCloud
                  : channelEngine === "whisper"
                    ? T.detail.effectiveLocal
                    : ""}
              </option>
              <option value="elevenlabs">{T.detail.engineCloud}</option>
              <option value="whisper">{T.detail.engineLocal}</option>
            </select>
          </label>
          {(item.transcriptStatus === "done" || item.transcriptStatus === "error") && (
            <button
              type="button"
              className="btn btn-sm"
              onClick={() => {
                void flow.retranscribe(project.id, item.id);
                flash(T.detail.retranscribed);
              }}
            >
              {T.detail.retranscribe}
            </button>
          )}
          {item.transcriptModel && (
            <span className="muted">{T.detail.by(transcriptModelLabel(item.transcriptModel))}</span>
          )}
          {promptNeedsRetranscribe(item, channel) && (
            <span className="tone-amber">{T.stale.item}</span>
          )}
        </div>
      )}

      {hasMedia && (
        <StabilizeGroup project={project} channel={channel} item={item} state={stabilize} />
      )}
      {hasMedia && <ClipKind project={project} item={item} />}

      <TranscriptState
        item={item}
        job={job}
        lastJob={lastFailed}
        paused={paused}
        onSkip={() => void flow.skipTranscription(project.id, item.id)}
        onRequeue={() => void flow.requeue(project.id, item.id)}
      />
    </aside>
  );
}

/**
 * The clip's player. When its file changes (a preview copy arriving) it goes on from the same
 * moment, playing if it played.
 */
function FootagePlayer({ src, poster }: { src: string; poster: string | undefined }) {
  const video = useRef<HTMLVideoElement | null>(null);
  const resume = useRef<{ src: string; at: number; playing: boolean } | null>(null);
  const shown = useRef(src);
  if (shown.current !== src) {
    const element = video.current;
    resume.current = element
      ? { src, at: element.currentTime, playing: !element.paused && !element.ended }
      : null;
    shown.current = src;
  }
  return (
    <video
      ref={video}
      className="footage-player"
      data-testid="footage-player"
      controls
      preload="metadata"
      src={src}
      poster={poster}
      onLoadedMetadata={(event) => {
        const wanted = resume.current;
        if (!wanted || wanted.src !== src) return;
        resume.current = null;
        const element = event.currentTarget;
        element.currentTime = Math.min(wanted.at, element.duration || wanted.at);
        if (wanted.playing) void element.play().catch(() => undefined);
      }}
    />
  );
}

/** "ภาพ: <name> · <source>" of stock footage, each part opening its page. */
function CreditLine({ credit }: { credit: unknown }) {
  if (typeof credit !== "object" || credit === null) return null;
  const { name, url, source, pageUrl } = credit as Record<string, unknown>;
  if (typeof name !== "string" || name.trim() === "") return null;
  const part = (text: string, link: unknown) =>
    typeof link === "string" && /^https:\/\//.test(link) ? (
      <button type="button" className="link-button" onClick={() => void openInSystemBrowser(link)}>
        {text}
      </button>
    ) : (
      <span>{text}</span>
    );
  return (
    <div className="muted clip-panel__credit">
      {T.detail.creditPrefix}
      {part(name, url)}
      {typeof source === "string" && source !== "" && (
        <>
          {" · "}
          {part(source, pageUrl)}
        </>
      )}
    </div>
  );
}

/**
 * Where the player's file stands: the players' own status line (copies being made, or playing
 * the original), a cancel while building, and after a failure or a cancel what plays instead.
 */
function ProxyLine({
  entry,
  original,
  onCancel,
  onRetry,
}: {
  entry: ProxyEntry | undefined;
  original: boolean;
  onCancel: () => void;
  onRetry: () => void;
}) {
  if (!entry) return null;
  const P = thBoard.player;
  const building = entry.status === "building" ? proxySummary({ one: entry }) : null;
  return (
    <div className="proxy-line muted">
      {building && (
        <div role="status">
          <span>{P.proxyBuilding(building.done, building.total, building.pct)}</span>
          <span className="proxy-line__bar">
            <span style={{ width: `${Math.max(3, building.pct)}%` }} />
          </span>{" "}
          <button type="button" className="btn btn-sm" onClick={onCancel}>
            {T.detail.proxyCancel}
          </button>
        </div>
      )}
      {entry.status === "cancelled" && original && T.detail.proxyCancelled}
      {entry.status === "error" && (
        <>
          {original ? T.detail.proxyOriginal : T.detail.proxyLow}
          {entry.error}{" "}
          <button type="button" className="btn btn-sm" onClick={onRetry}>
            {T.detail.proxyRetry}
          </button>
        </>
      )}
      {original && entry.status === "building" && (
        <div title={P.fromOriginalTip}>{P.fromOriginal}</div>
      )}
    </div>
  );
}

function TranscriptState({
  item,
  job,
  lastJob,
  paused,
  onSkip,
  onRequeue,
}: {
  item: FootageItem;
  job: Job | undefined;
  lastJob: Job | undefined;
  paused: boolean;
  onSkip: () => void;
  onRequeue: () => void;
}) {
  switch (item.transcriptStatus) {
    case "running":
      return job ? (
        <JobProgressRow job={job} label={T.detail.transcribing} onCancel={onSkip} />
      ) : (
        <div className="muted">{T.detail.transcribing}</div>
      );
    case "queued":
      return (
        <div className="transcript-state">
          <span>{paused ? T.detail.queuedPaused : T.detail.queued}</span>
          <button type="button" className="btn btn-sm" onClick={onSkip}>
            {T.detail.skip}
          </button>
        </div>
      );
    case "paused":
      return (
        <div className="transcript-state">
          <span>{T.detail.notTranscribed}</span>
          <button type="button" className="btn btn-sm" onClick={onRequeue}>
            {T.detail.transcribe}
          </button>
        </div>
      );
    case "error":
      return (
        <ErrorBox
          error={toDisplayError(
            lastJob?.status === "error" && lastJob.error
              ? lastJob.error
              : { code: "error", message: item.transcriptError || T.detail.failed },
          )}
          onRetry={onRequeue}
        />
      );
    case "no-audio":
      return <div className="muted">{T.detail.noAudio}</div>;
    default:
      return (
        <div className="transcript">
          <p className="muted">{item.summary || T.detail.noSummary}</p>
          <ol className="transcript__lines" title={T.detail.fillerTip}>
            {(item.transcript ?? []).map((line, index) => (
              <li key={index}>
                <span className="transcript__time">{line.t}</span>{" "}
                {line.parts.map((part, at) =>
                  part.filler ? <s key={at}>{part.text}</s> : <span key={at}>{part.text}</span>,
                )}
              </li>
            ))}
          </ol>
        </div>
      );
  }
}

function ClipKind({ project, item }: { project: Project; item: FootageItem }) {
  const flow = useFlow();
  const visual = item.visual;
  const [text, setText] = useState(visual?.description ?? "");
  useEffect(() => setText(visual?.description ?? ""), [visual?.description]);
  if (!visual) return null;
  const picture = visual.kind === "visual";
  const save = () => {
    if (text !== (visual.description ?? "")) {
      void flow.setClipVisual(project.id, item.id, { description: text });
    }
  };
  return (
    <div className="clip-kind">
      <div className="clip-panel__engine">
        <span className={`pill ${picture ? "tone-purple" : "tone-cyan"}`}>
          {picture ? T.kind.picture : T.kind.speech}
        </span>
        <span className="muted">{T.kind.facts(visual.speechSec ?? 0, visual.words ?? 0)}</span>
        <label className="field">
          <span className="field__label">{T.kind.use}</span>
          <select
            value={visual.kindByUser ? visual.kind : "auto"}
            onChange={(event) =>
              void flow.setClipVisual(project.id, item.id, {
                kind: event.target.value as "auto" | "speech" | "visual",
              })
            }
          >
            <option value="auto">
              {T.kind.auto(picture ? T.kind.asPicture : T.kind.asSpeech)}
            </option>
            <option value="speech">{T.kind.asSpeech}</option>
            <option value="visual">{T.kind.asPicture}</option>
          </select>
        </label>
      </div>
      {picture && (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            save();
          }}
        >
          <input
            className="field__input"
            aria-label={T.kind.describe}
            maxLength={140}
            placeholder={T.kind.describePlaceholder}
            value={text}
            onChange={(event) => setText(event.target.value)}
            onBlur={save}
          />
          <div className="muted">
            {T.kind.sources[visual.source ?? "none"]}
            {visual.shot ? ` · ${visual.shot}` : ""}
            {visual.tags?.length ? ` · ${visual.tags.join(", ")}` : ""}
            {visual.best ? ` · ${T.kind.best(visual.best.start, visual.best.end)}` : ""}
          </div>
        </form>
      )}
    </div>
  );
}
