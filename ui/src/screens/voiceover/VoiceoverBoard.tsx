// The voice-over storyboard: the clip's narration scenes with their voice and picture, the main
// button that makes whatever is missing, the paste panel of pasted-script projects, the jobs of the
// clip, the pictures chosen by hand (stock, files, pasted screenshots, screen recordings, cards),
// and the whole-clip preview. Its edits of the clip are the flow's (`useSceneEdits`); each panel is
// a component of its own.
import { Suspense, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useNavigate } from "react-router";
import { type FlowValue, type Job, useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import { normalizeError, type PageError } from "../../bridge/errors";
import { voSceneRecords } from "../../flow/voiceover";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { effectiveSettings } from "../../lib/ai/effective";
import { speedValue } from "../../lib/dub/voices";
import { boardTimings } from "../../lib/edl/voiceover";
import type { Channel, Project, Ratio } from "../../lib/project/types";
import { ErrorBox } from "../shared/StatusWidgets";
import { useProjectFolder } from "../preview/usePreviewServices";
import { sceneAnimations, useAnimationJobTracking } from "../../app/sceneAnimations";
import type { BoardDialog } from "./BoardDialogs";
import { BatchLine, type SceneContext, stopWaiting, useBatchView } from "./animations";
import { BoardMenu, SelectionBar } from "./BoardActions";
import { AmbienceToggle, BoardSummary, BoardTitle, ClipTabs, VoiceBanner } from "./BoardHead";
import { BoardPreview } from "./BoardPreview";
import {
  allAnimationTargets,
  completeness,
  selectionTargets,
  toggleSelection,
  voiceEstimate,
  type SelectionAction,
} from "./boardRules";
import { EmptyBoard } from "./EmptyBoard";
import { BoardNotice, JobList } from "./JobList";
import type { SceneHandlers } from "./SceneCard";
import { SceneList } from "./SceneList";
import { useBoardAnimations } from "./useBoardAnimations";
import { useSceneEdits } from "./useSceneEdits";
import { useVoiceConfig, useVoiceKey } from "./useVoiceConfig";
import { VoiceDialog } from "./VoiceDialog";
import "./voiceover.css";

const BoardDialogs = lazyChunk(() => import("./BoardDialogs"));

const BUSY_KINDS = new Set(["storyboard", "voice", "visuals", "oneclick", "render"]);

/** The clip's jobs: those running, those the list shows, and whether one keeps the board busy. */
function clipJobs(all: Record<string, Job>, projectId: string, clipId: string | undefined) {
  const jobs = Object.values(all).filter(
    (j) => j.projectId === projectId && (j.target === clipId || j.target?.startsWith(`${clipId}:`)),
  );
  const running = jobs.filter((j) => j.status === "running");
  // Animation runs show in the batch line and on their scenes.
  const listed = jobs.filter((j) => j.kind !== "animation");
  return { running, listed, busy: running.some((j) => BUSY_KINDS.has(j.kind)) };
}

/**
 * The AI's cut of the script into lines, true once planned. Its job shows the failure, as the
 * voice and picture jobs' do, so the board keeps no copy of it.
 */
function planLines(flow: FlowValue, projectId: string, clipId: string): Promise<boolean> {
  return flow.voiceover.plan(projectId, clipId).then(
    () => true,
    () => false,
  );
}

/** The retry of a failed plan: its job goes and the clip is planned again; other jobs have none. */
function planRetry(flow: FlowValue, plan: (() => void) | null) {
  return (job: Job) =>
    plan && job.kind === "storyboard"
      ? () => {
          flow.dismiss(job.id);
          plan();
        }
      : undefined;
}

export function VoiceoverBoard(props: {
  project: Project;
  channel: Channel;
  clipId: string | null;
}) {
  const { project, channel } = props;
  const clip =
    project.clips.find((c) => c.id === props.clipId && c.voiceover) ??
    project.clips.find((c) => c.voiceover && !c.voiceover.beatCut);
  const flow = useFlow();
  const navigate = useNavigate();
  const folder = useProjectFolder(project.id);
  const [notice, setNotice] = useState<string | null>(null);
  const [failure, setFailure] = useState<PageError | null>(null);
  const [preview, setPreview] = useState(true);
  const [play, setPlay] = useState<{ n: number } | null>(null);
  const [playing, setPlaying] = useState<string | null>(null);
  const [chosen, setChosen] = useState<Set<string>>(new Set());
  const [last, setLast] = useState<{ id: string; on: boolean } | null>(null);
  const [dialog, setDialog] = useState<BoardDialog | null>(null);
  const hovered = useRef<string | null>(null);
  const [voiceDialog, setVoiceDialog] = useState(false);
  const [reloads, setReloads] = useState(0);
  useAnimationJobTracking();
  useSyncExternalStore(sceneAnimations.subscribe, sceneAnimations.version);
  const batch = useBatchView(`${project.id}:${clip?.id ?? ""}`);
  const voiceReload = JSON.stringify([channel.voice, project.override, reloads]);
  const voice = useVoiceConfig(project.id, clip?.id, voiceReload);
  const keyOf = useVoiceKey(voice.config);

  const { running, listed, busy } = clipJobs(flow.jobs, project.id, clip?.id);
  const scenes = useMemo(() => voSceneRecords(clip), [clip]);
  const busyRef = useRef(busy);
  busyRef.current = busy;

  const run = (work: () => Promise<unknown>) => {
    setFailure(null);
    void work().catch((error) => setFailure(normalizeError(error)));
  };
  const edits = useSceneEdits({
    project,
    clip,
    scenes,
    busyRef,
    hovered,
    run,
    setNotice,
    setFailure,
  });
  const { setScene, setVisual } = edits;
  const animations = useBoardAnimations({
    project,
    applyAnimation: edits.applyAnimation,
    run,
    setNotice,
  });

  const hasScript = project.script.some((line) => line.text.trim());
  const pasted = project.startMode === "pasted-script";
  const header = clip ? `${T.header} · ${clip.title}` : T.header;
  const ratio: Ratio = clip?.ratios[0] ?? project.brief.ratio;
  const openClip = (id: string) =>
    navigate(projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(id)}`));
  const tabs = <ClipTabs project={project} clip={clip} />;

  const dialogs = dialog && clip && (
    <Suspense fallback={null}>
      <BoardDialogs
        dialog={dialog}
        project={project}
        channel={channel}
        clip={clip}
        ratio={ratio}
        scenes={scenes}
        onClose={() => setDialog(null)}
        onVisual={(id, visual) => setVisual(id, visual, T.picture.change)}
        onCard={(id, visual) => setScene(id, { visual }, `vo-card:${clip.id}:${id}`)}
        onNotice={setNotice}
        onError={(error) => setFailure(normalizeError(error))}
      />
    </Suspense>
  );

  const voiceChooser = voiceDialog && (
    <VoiceDialog
      channel={channel}
      errorCode={voice.error?.code ?? null}
      onClose={() => {
        setVoiceDialog(false);
        setReloads((n) => n + 1);
      }}
    />
  );

  if (!clip || scenes.length === 0) {
    // Only a clip that cannot be made is this board's own failure; a failed plan's job offers
    // its retry below.
    const plan = () =>
      run(async () => {
        const title = project.title || project.brief.topic;
        const id = await flow.voiceover.ensureClip(project.id, title, clip?.id);
        if (!(await planLines(flow, project.id, id))) return;
        setNotice(T.planned);
        openClip(id);
      });
    return (
      <div className="screen screen--wide vo-board">
        <h2>{header}</h2>
        {tabs}
        <EmptyBoard
          project={project}
          channel={channel}
          clip={clip}
          voice={voice}
          busy={busy}
          planning={running.some((j) => j.kind === "storyboard")}
          hasScript={hasScript}
          onPlan={plan}
          onStartScreen={() =>
            run(async () => {
              const id = await flow.voiceover.ensureClip(project.id, undefined, clip?.id);
              if (id !== clip?.id) openClip(id);
              setDialog({ kind: "screen", sceneIds: [] });
            })
          }
        />
        {failure && <ErrorBox error={failure} onDismiss={() => setFailure(null)} />}
        <BoardNotice text={notice} />
        <JobList
          jobs={listed}
          onCancel={flow.cancel}
          onDismiss={flow.dismiss}
          // Pasted-script projects plan from their paste panel, which has its own buttons.
          retryOf={planRetry(flow, hasScript && !pasted ? plan : null)}
        />
        {dialogs}
        {voiceChooser}
      </div>
    );
  }

  const settings = effectiveSettings(channel, project, clip);
  const speed = speedValue(settings.voiceSpeed.value);
  const timings = boardTimings(clip.voiceover!, speed);
  const total = timings.at(-1)?.end ?? 0;
  const done = completeness(scenes, keyOf);
  const ids = scenes.map((s) => String(s.id));
  const chosenIds = ids.filter((id) => chosen.has(id));
  const ctx: SceneContext = { channel, project, clip, scenes, timings, ratio };
  const queue = sceneAnimations.queueState();

  const vo = clip.voiceover!;
  const visuals = (only?: string[], kind?: string) =>
    run(() => flow.voiceover.visuals(project.id, clip.id, only, kind));

  const onSelection = (action: SelectionAction) => {
    const { ids: targets, skipped } = selectionTargets(action, scenes, chosen);
    if (action === "animation") {
      animations.ask({ ids: targets, skipped });
      return;
    }
    setNotice(skipped > 0 ? T.skipped(skipped) : null);
    if (targets.length === 0) return;
    if (action === "replace") visuals(targets);
    else if (action === "card") visuals(targets, "card");
    else if (action === "own") edits.ownFootage(targets);
    else if (action === "screen") setDialog({ kind: "screen", sceneIds: targets });
  };

  const handlers: SceneHandlers = {
    toggle(id, shift) {
      const next = toggleSelection(ids, chosen, last, id, shift);
      setChosen(next.chosen);
      setLast(next.last);
    },
    setScene: (id, change, key) => setScene(id, change, key),
    move: edits.move,
    addAfter: edits.addAt,
    duplicate: edits.duplicate,
    remove: edits.remove,
    voice: (id, force) => run(() => flow.voiceover.synthesize(project.id, clip.id, [id], force)),
    findPicture: (id) => visuals([id]),
    cardAi: (id) => visuals([id], "card"),
    searchStock: (id) => setDialog({ kind: "stock", sceneId: id }),
    ownFile: edits.ownFile,
    screen: (id) => setDialog({ kind: "screen", sceneIds: [id] }),
    pasteShot: (id, image) => void edits.pasteShot(id, image),
    editCard: (id) => setDialog({ kind: "card", sceneId: id }),
    animation: (id) => animations.open(id),
    selfVoice: edits.selfVoice,
    editClip: (change) => edits.withClip(change, { history: true }),
  };

  return (
    <div className="screen screen--wide vo-board">
      <BoardTitle
        header={header}
        busy={busy}
        onNewClip={() => run(async () => openClip(await flow.voiceover.addClip(project.id)))}
        onPlayAll={() => {
          setPreview(true);
          setPlay((p) => ({ n: (p?.n ?? 0) + 1 }));
        }}
        onNext={() =>
          navigate(projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`))
        }
      />
      {tabs}
      <BoardSummary
        project={project}
        channel={channel}
        clip={clip}
        scenes={scenes}
        total={total}
        voice={voice.config}
        estimate={voiceEstimate(scenes, keyOf, speed)}
      />
      {voice.error && (
        <VoiceBanner error={voice.error} channel={channel} onChoose={() => setVoiceDialog(true)} />
      )}
      <AmbienceToggle project={project} clip={clip} />
      <BoardMenu
        busy={busy}
        voiceReady={!!voice.config}
        done={done}
        hasScript={hasScript}
        pending={queue.pending}
        auto={animations.auto}
        actions={{
          // With the automatic animation on, the main button animates the scenes that call for it.
          makeMissing: () =>
            run(() => flow.voiceover.makeAll(project.id, clip.id, { animate: animations.auto })),
          voiceMissing: () => run(() => flow.voiceover.synthesize(project.id, clip.id)),
          picturesMissing: () => visuals(),
          ownFootage: () => edits.ownFootage(ids),
          screenAll: () => setDialog({ kind: "screen", sceneIds: ids }),
          screenNew: () => setDialog({ kind: "screen", sceneIds: [] }),
          replan: () => run(() => planLines(flow, project.id, clip.id)),
          animateFill: () => run(() => flow.voiceover.animateScenes(project.id, clip.id)),
          stopAnimations: () => stopWaiting(sceneAnimations),
          animateAll: () => animations.ask(allAnimationTargets(scenes)),
          setAuto: animations.setAuto,
        }}
      />
      <JobList jobs={listed} onCancel={flow.cancel} onDismiss={flow.dismiss} />
      {batch && <BatchLine view={batch} onStop={() => stopWaiting(sceneAnimations)} />}
      {failure && <ErrorBox error={failure} onDismiss={() => setFailure(null)} />}
      <BoardNotice text={notice} />
      {(vo.warnings ?? []).map((w) => (
        <p key={w} className="vo-board__warning">
          {w}
        </p>
      ))}
      {chosenIds.length > 0 && (
        <SelectionBar
          count={chosenIds.length}
          busy={busy}
          onAction={onSelection}
          onSelectAll={() => setChosen(new Set(ids))}
          onClear={() => setChosen(new Set())}
        />
      )}
      <div className="vo-board__body">
        <SceneList
          project={project}
          channel={channel}
          clip={clip}
          scenes={scenes}
          timings={timings}
          ratio={ratio}
          folder={folder}
          busy={busy}
          voiceReady={!!voice.config}
          keyOf={keyOf}
          chosen={chosen}
          mixed={settings.speaker.value === "mixed"}
          playing={playing}
          hovered={hovered}
          handlers={handlers}
          onAdd={() => edits.addAt()}
        />
        {preview && (
          <BoardPreview
            project={project}
            channel={channel}
            clip={clip}
            ratio={ratio}
            play={play}
            onScene={setPlaying}
            onHide={() => setPreview(false)}
          />
        )}
      </div>
      {dialogs}
      {voiceChooser}
      {animations.dialogs(ctx)}
    </div>
  );
}
