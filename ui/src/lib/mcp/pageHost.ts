// The tools' view of the running page: the flow's store, board and operations (the same objects
// the wizard's screens use, so a tool's job shows in the app's job list and a running job is
// joined rather than started twice).
import type { FlowHost } from "../../flow/host";
import type { FlowOperations } from "../../flow/operations";
import type { VoiceoverOperations } from "../../flow/voiceover";
import type { AnimationQueue, PastedImage, ToolHost } from "./tools/context";

export interface PageFlow {
  host: FlowHost;
  operations: FlowOperations;
  voiceover: VoiceoverOperations;
}

export function pageToolHost(
  { host, operations, voiceover }: PageFlow,
  extra: Pick<ToolHost, "pastedImages" | "probeImage"> = {},
): ToolHost {
  let queue: Promise<AnimationQueue> | undefined;
  return {
    store: host.store,
    board: host.board,
    inShell: host.inShell,
    flow: {
      planFromPaste: (projectId, text) => voiceover.planFromPaste(projectId, text),
      synthesize: (projectId, clipId, only) => voiceover.synthesize(projectId, clipId, only),
      visuals: (projectId, clipId, only, kind) => voiceover.visuals(projectId, clipId, only, kind),
      pickAndImport: (projectId) => operations.pickAndImport(projectId),
      renderClip: (projectId, clipId, ratio) => operations.renderClip(projectId, clipId, ratio),
      saveRender: (projectId, clipId, ratio) => operations.saveRender(projectId, clipId, ratio),
      saveSrt: (projectId, clipId, ratio) => operations.saveSrt(projectId, clipId, ratio),
    },
    animations: () =>
      (queue ??= import("./animationQueue").then((m) => m.pageAnimationQueue(host.board))),
    ...extra,
  };
}

export type { PastedImage };
