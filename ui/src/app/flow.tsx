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

// Every operation of src/flow/operations.ts, forwarded until its chunk is here. The check below
// fails to compile when the list and the operations differ.
const OPERATIONS = [
  "openProject",
  "importPaths",
  "pickAndImport",
  "importLink",
  "relink",
  "removeFootage",
  "setTranscriptionPaused",
  "requeue",
  "retranscribe",
  "setClipEngine",
  "skipTranscription",
  "loadTranscripts",
  "writeScript",
  "reviseBeat",
  "lookAtFootage",
  "setClipVisual",
  "proposeStories",
  "buildStoryboards",
  "reviseScene",
  "findHighlights",
  "makeHighlightClips",
  "renderClip",
  "renderReusable",
  "clipRevise",
  "saveRender",
  "saveSrt",
  "translateDub",
  "autoPickBroll",
] as const satisfies readonly (keyof FlowOperations)[];

// The operations that come as a group of their own, with every member of each.
const GROUPS = {
  tightness: [
    "set",
    "arrange",
    "setColdOpen",
    "trim",
    "restore",
    "smooth",
    "aiDelete",
    "restoreCut",
    "restoreAll",
  ],
  revise: ["plan", "discard", "apply", "keepBeforeRender", "restore"],
} as const satisfies { [G in keyof FlowOperations]?: readonly (keyof FlowOperations[G])[] };
type Groups = typeof GROUPS;
type UnlistedMember = {
  [G in keyof Groups]: Exclude<keyof FlowOperations[G], Groups[G][number]>;
}[keyof Groups];

type Unlisted = Exclude<keyof FlowOperations, (typeof OPERATIONS)[number] | keyof Groups>;
const everyOperationListed: [Unlisted | UnlistedMember] extends [never]
  ? true
  : Unlisted | UnlistedMember = true;
void everyOperationListed;

const VOICEOVER_OPERATIONS = [
  "ensureClip",
  "addClip",
  "plan",
  "planFromPaste",
  "fromFootage",
  "fromBeats",
  "setAmbience",
  "synthesize",
  "visuals",
  "makeAll",
  "animateScenes",
  "prepareScreenSteps",
  "addRecording",
  "setScreenFrame",
  "render",
  "srtCues",
  "exportTimeline",
  "voiceConfig",
  "quickVideo",
] as const satisfies readonly (keyof VoiceoverOperations)[];
type UnlistedVoiceover = Exclude<keyof VoiceoverOperations, (typeof VOICEOVER_OPERATIONS)[number]>;
const everyVoiceoverListed: [UnlistedVoiceover] extends [never] ? true : UnlistedVoiceover = true;
void everyVoiceoverListed;

type AnyOperation = (...args: unknown[]) => Promise<unknown>;

function forwardedVoiceover(host: FlowHost): VoiceoverOperations {
  let loading: Promise<VoiceoverOperations> | undefined;
  const load = () =>
    (loading ??= import("../flow/voiceover").then((module) =>
      module.createVoiceoverOperations(host),
    ));
  const forwarded: Record<string, AnyOperation> = {};
  for (const name of VOICEOVER_OPERATIONS) {
    forwarded[name] = (...args) =>
      load().then((operations) => (operations[name] as AnyOperation)(...args));
  }
  // Built member by member from the same names, each forwarding to the loaded operation.
  return forwarded as unknown as VoiceoverOperations;
}

function forwardedOperations(host: FlowHost): FlowOperations {
  let loading: Promise<FlowOperations> | undefined;
  const load = () =>
    (loading ??= import("../flow/operations").then((module) => module.createFlowOperations(host)));
  const forwarded: Record<string, unknown> = {};
  for (const name of OPERATIONS) {
    forwarded[name] = ((...args) =>
      load().then((operations) => (operations[name] as AnyOperation)(...args))) as AnyOperation;
  }
  for (const [group, members] of Object.entries(GROUPS) as [keyof Groups, readonly string[]][]) {
    const entry: Record<string, AnyOperation> = {};
    for (const member of members) {
      entry[member] = (...args) =>
        load().then((operations) =>
          // The member by its listed name: the names are checked against the group's keys above.
          (operations[group] as unknown as Record<string, AnyOperation>)[member]!(...args),
        );
    }
    forwarded[group] = entry;
  }
  // Built group by group from the same names, each member forwarding to the loaded operation.
  return forwarded as unknown as FlowOperations;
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
