// The flow context: the job board (running and finished jobs, paused transcription queues,
// script drafts, clips' waiting change plans, whether the AI is the development stub) and the
// wizard's operations. Only the board lives in the page's start; the operations load with the
// first screen that calls one (src/flow/operations.ts), so each operation here forwards to that
// chunk, the grouped ones (the cut tools, the clip revisions) member by member.
import { createContext, type ReactNode, useContext, useEffect, useMemo, useState } from "react";
import { useSyncExternalStore } from "react";
import { isInShell } from "../bridge/start";
import { type BoardView, JobBoard, type TrackedHandle } from "../flow/board";
import type { FlowHost } from "../flow/host";
import type { FlowOperations } from "../flow/operations";
import type { JobKind } from "../flow/tracker";
import type { VoiceoverOperations } from "../flow/voiceover";
import { useProjectStore } from "../store";

export { anyJobRunning } from "../flow/tracker";
export type { FlowHost } from "../flow/host";
export type { Job, JobKind, JobStatus } from "../flow/tracker";

export interface FlowValue extends BoardView, FlowOperations {
  /** The voice-over clip flows; their chunk loads with the first call. */
  voiceover: VoiceoverOperations;
  /** Registers a job run outside the flow's operations. */
  track(
    kind: JobKind,
    projectId: string,
    label: string,
    target?: string,
    abort?: AbortController,
  ): TrackedHandle;
  cancel(jobId: string): void;
  /** Removes a finished job from the list. */
  dismiss(jobId: string): void;
}

// Every operation forwards to its chunk's, loaded with the first call. Each forward is typed by
// the operation it stands for (its arguments and answer inferred from it), and the object literal
// is checked against the operations' type: a member left out or no longer there fails to compile.

function forwardedVoiceover(host: FlowHost): VoiceoverOperations {
  let loading: Promise<VoiceoverOperations> | undefined;
  const load = () =>
    (loading ??= import("../flow/voiceover").then((module) =>
      module.createVoiceoverOperations(host),
    ));
  return {
    ensureClip: (...args) => load().then((o) => o.ensureClip(...args)),
    addClip: (...args) => load().then((o) => o.addClip(...args)),
    plan: (...args) => load().then((o) => o.plan(...args)),
    planFromPaste: (...args) => load().then((o) => o.planFromPaste(...args)),
    fromFootage: (...args) => load().then((o) => o.fromFootage(...args)),
    fromBeats: (...args) => load().then((o) => o.fromBeats(...args)),
    setAmbience: (...args) => load().then((o) => o.setAmbience(...args)),
    synthesize: (...args) => load().then((o) => o.synthesize(...args)),
    visuals: (...args) => load().then((o) => o.visuals(...args)),
    makeAll: (...args) => load().then((o) => o.makeAll(...args)),
    animateScenes: (...args) => load().then((o) => o.animateScenes(...args)),
    prepareScreenSteps: (...args) => load().then((o) => o.prepareScreenSteps(...args)),
    addRecording: (...args) => load().then((o) => o.addRecording(...args)),
    setScreenFrame: (...args) => load().then((o) => o.setScreenFrame(...args)),
    render: (...args) => load().then((o) => o.render(...args)),
    srtCues: (...args) => load().then((o) => o.srtCues(...args)),
    exportTimeline: (...args) => load().then((o) => o.exportTimeline(...args)),
    voiceConfig: (...args) => load().then((o) => o.voiceConfig(...args)),
    quickVideo: (...args) => load().then((o) => o.quickVideo(...args)),
  };
}

function forwardedOperations(host: FlowHost): FlowOperations {
  let loading: Promise<FlowOperations> | undefined;
  const load = () =>
    (loading ??= import("../flow/operations").then((module) => module.createFlowOperations(host)));
  return {
    openProject: (...args) => load().then((o) => o.openProject(...args)),
    importPaths: (...args) => load().then((o) => o.importPaths(...args)),
    pickAndImport: (...args) => load().then((o) => o.pickAndImport(...args)),
    importLink: (...args) => load().then((o) => o.importLink(...args)),
    relink: (...args) => load().then((o) => o.relink(...args)),
    removeFootage: (...args) => load().then((o) => o.removeFootage(...args)),
    setTranscriptionPaused: (...args) => load().then((o) => o.setTranscriptionPaused(...args)),
    requeue: (...args) => load().then((o) => o.requeue(...args)),
    retranscribe: (...args) => load().then((o) => o.retranscribe(...args)),
    setClipEngine: (...args) => load().then((o) => o.setClipEngine(...args)),
    skipTranscription: (...args) => load().then((o) => o.skipTranscription(...args)),
    loadTranscripts: (...args) => load().then((o) => o.loadTranscripts(...args)),
    writeScript: (...args) => load().then((o) => o.writeScript(...args)),
    reviseBeat: (...args) => load().then((o) => o.reviseBeat(...args)),
    lookAtFootage: (...args) => load().then((o) => o.lookAtFootage(...args)),
    setClipVisual: (...args) => load().then((o) => o.setClipVisual(...args)),
    proposeStories: (...args) => load().then((o) => o.proposeStories(...args)),
    buildStoryboards: (...args) => load().then((o) => o.buildStoryboards(...args)),
    reviseScene: (...args) => load().then((o) => o.reviseScene(...args)),
    findHighlights: (...args) => load().then((o) => o.findHighlights(...args)),
    makeHighlightClips: (...args) => load().then((o) => o.makeHighlightClips(...args)),
    renderClip: (...args) => load().then((o) => o.renderClip(...args)),
    renderReusable: (...args) => load().then((o) => o.renderReusable(...args)),
    clipRevise: (...args) => load().then((o) => o.clipRevise(...args)),
    saveRender: (...args) => load().then((o) => o.saveRender(...args)),
    saveSrt: (...args) => load().then((o) => o.saveSrt(...args)),
    translateDub: (...args) => load().then((o) => o.translateDub(...args)),
    autoPickBroll: (...args) => load().then((o) => o.autoPickBroll(...args)),
    tightness: {
      set: (...args) => load().then((o) => o.tightness.set(...args)),
      arrange: (...args) => load().then((o) => o.tightness.arrange(...args)),
      setColdOpen: (...args) => load().then((o) => o.tightness.setColdOpen(...args)),
      trim: (...args) => load().then((o) => o.tightness.trim(...args)),
      restore: (...args) => load().then((o) => o.tightness.restore(...args)),
      smooth: (...args) => load().then((o) => o.tightness.smooth(...args)),
      aiDelete: (...args) => load().then((o) => o.tightness.aiDelete(...args)),
      restoreCut: (...args) => load().then((o) => o.tightness.restoreCut(...args)),
      restoreAll: (...args) => load().then((o) => o.tightness.restoreAll(...args)),
    },
    revise: {
      plan: (...args) => load().then((o) => o.revise.plan(...args)),
      discard: (...args) => load().then((o) => o.revise.discard(...args)),
      apply: (...args) => load().then((o) => o.revise.apply(...args)),
      keepBeforeRender: (...args) => load().then((o) => o.revise.keepBeforeRender(...args)),
      restore: (...args) => load().then((o) => o.revise.restore(...args)),
    },
  };
}

const FlowContext = createContext<{
  host: FlowHost;
  operations: FlowOperations;
  voiceover: VoiceoverOperations;
} | null>(null);

export function FlowProvider({ children, board }: { children?: ReactNode; board?: JobBoard }) {
  const store = useProjectStore();
  const [value] = useState(() => {
    const host: FlowHost = { board: board ?? new JobBoard(), store, inShell: isInShell() };
    return {
      host,
      operations: forwardedOperations(host),
      voiceover: forwardedVoiceover(host),
    };
  });
  useEffect(() => {
    // Asked once per page; the answer never changes while it runs. The files client comes with
    // the screens that write files, not with the page's start.
    void import("../bridge/files")
      .then((files) => files.filesDevFlags())
      .then((flags) => value.host.board.setStub(flags.stubLlm));
  }, [value]);
  return <FlowContext.Provider value={value}>{children}</FlowContext.Provider>;
}

/** The flow context; fails outside its provider. */
export function useFlow(): FlowValue {
  const context = useContext(FlowContext);
  if (!context) throw new Error("useFlow must be used inside <FlowProvider>");
  const { host, operations, voiceover } = context;
  const { board } = host;
  const view = useSyncExternalStore(board.subscribe, board.getView);
  return useMemo(
    () => ({
      ...view,
      ...operations,
      voiceover,
      track: (kind, projectId, label, target, abort) =>
        board.track(kind, projectId, label, target, abort),
      cancel: (jobId) => board.cancel(jobId),
      dismiss: (jobId) => board.dismiss(jobId),
    }),
    [view, operations, voiceover, board],
  );
}

/** The board and store behind the flow, for code that runs outside React (tests, runners). */
/**
 * Opens the project in the flow once per session, whichever of its pages is shown first: its
 * sources are checked, its transcription queue starts, and what its last page left running is
 * taken up. Reads the flow's context alone, so the page around it is not drawn again with every
 * job's progress.
 */
export function useOpenProject(projectId: string): void {
  const context = useContext(FlowContext);
  if (!context) throw new Error("useFlow must be used inside <FlowProvider>");
  const { operations } = context;
  useEffect(() => {
    void operations.openProject(projectId).catch(() => undefined);
  }, [operations, projectId]);
}

export function useFlowHost(): FlowHost {
  const context = useContext(FlowContext);
  if (!context) throw new Error("useFlow must be used inside <FlowProvider>");
  return context.host;
}
