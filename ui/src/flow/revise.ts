// Changing a rendered clip by a request in plain words, as the flow context offers it: `revise`
// (project and clip first) and the plans waiting for the creator's choice, published on the
// board as `revisePlans`. Both `revise` and the per-clip `clipRevise` work on the render flow's
// one revise module per clip, so a plan made through either shows in `revisePlans`.
import type { Ratio } from "../lib/project/types";
import type { ApplyOutcome, EditOp, RevisionPlan } from "../lib/revise";
import type { FlowHost } from "./host";
import type { ClipRevise, RenderOperations } from "./render";

export interface ReviseModuleOperations {
  /** Asks the AI what to change for the request; the plan waits in `revisePlans`. */
  plan(projectId: string, clipId: string, request: string): Promise<RevisionPlan | null>;
  /** Drops the waiting plan. */
  discard(projectId: string, clipId: string): Promise<void>;
  /** Carries out the chosen operations (the waiting plan's when none are given), renders again. */
  apply(projectId: string, clipId: string, ops?: readonly EditOp[]): Promise<ApplyOutcome>;
  /** Keeps the live render of a size as a version before it is rendered again. */
  keepBeforeRender(projectId: string, clipId: string, ratio: Ratio): Promise<void>;
  /** Brings back a kept version's files and settings. */
  restore(projectId: string, clipId: string, n: number): Promise<void>;
}

export interface ReviseOperations {
  revise: ReviseModuleOperations;
  clipRevise: RenderOperations["clipRevise"];
}

export const revisePlanKey = (projectId: string, clipId: string) => `${projectId}:${clipId}`;

export function createReviseOperations(
  host: FlowHost,
  clipRevise: RenderOperations["clipRevise"],
): ReviseOperations {
  const { board } = host;

  /** The clip's revise module, every plan change of it published on the board. */
  const published = async (projectId: string, clipId: string): Promise<ClipRevise> => {
    const inner = await clipRevise(projectId, clipId);
    const publish = () => board.setRevisePlan(revisePlanKey(projectId, clipId), inner.pending());
    const publishing = <T>(work: Promise<T>): Promise<T> => work.finally(publish);
    return {
      plan: (request) => publishing(inner.plan(request)),
      pending: (drop) => {
        const plan = inner.pending(drop);
        publish();
        return plan;
      },
      // A failed apply keeps the plan for another try; a carried-out one is gone.
      apply: (ops) => publishing(inner.apply(ops)),
      restore: (n) => inner.restore(n),
      keepBeforeRender: (ratio) => inner.keepBeforeRender(ratio),
    };
  };

  return {
    clipRevise: published,
    revise: {
      plan: async (projectId, clipId, request) =>
        (await published(projectId, clipId)).plan(request),
      discard: async (projectId, clipId) => {
        (await published(projectId, clipId)).pending(true);
      },
      apply: async (projectId, clipId, ops) => {
        const module = await published(projectId, clipId);
        const chosen = ops ?? module.pending()?.ops ?? [];
        return module.apply(chosen);
      },
      keepBeforeRender: async (projectId, clipId, ratio) =>
        (await published(projectId, clipId)).keepBeforeRender(ratio),
      restore: async (projectId, clipId, n) => (await published(projectId, clipId)).restore(n),
    },
  };
}
