// What pricing the footage and story steps' AI work needs: the project's transcripts, read only
// for a creator the estimate is shown to, and the estimate of the AI's story proposal, whose heavy
// request builder loads with the first estimate.
import { useEffect, useState } from "react";
import { useFlow } from "../../app/flow";
import type { SourceModels } from "../../bridge/commands.gen";
import type { CachedTranscript } from "../../flow/transcription";
import type { CostEstimate } from "../../lib/ai/cost";
import type { Channel, Project } from "../../lib/project/types";
import { projectStoryMode } from "../../lib/story/storyStep";
import { useAiFacts } from "./aiFacts";
import { paysDirectly } from "./cost";

export type Transcripts = Readonly<Record<string, CachedTranscript>>;

/** What the transcripts depend on: the footage, its media and its transcription. */
export const transcriptsBasis = (project: Project): string =>
  project.footage.map((f) => `${f.id}:${f.media?.hash ?? ""}:${f.transcriptStatus}`).join("|");

/**
 * The project's transcripts for pricing, read (again when the transcribed footage changes) only
 * while the creator pays directly; null until then.
 */
export function usePricingTranscripts(project: Project | undefined): Transcripts | null {
  const flow = useFlow();
  const paying = paysDirectly(useAiFacts()) && project !== undefined;
  const projectId = project?.id ?? "";
  const basis = project ? `${projectId}|${transcriptsBasis(project)}` : "";
  const [loaded, setLoaded] = useState<{ basis: string; transcripts: Transcripts } | null>(null);
  useEffect(() => {
    if (!paying) return;
    let live = true;
    flow.loadTranscripts(projectId).then(
      (transcripts) => live && setLoaded({ basis, transcripts }),
      () => undefined,
    );
    return () => {
      live = false;
    };
    // The basis names what the transcripts depend on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [projectId, basis, paying]);
  return paying && loaded?.basis === basis ? loaded.transcripts : null;
}

// The footage step and its one-click card show the same proposal estimate: it is made once.
let lastProposal: { key: string; estimate: CostEstimate } | null = null;

/**
 * The estimate of the AI's story proposal for the project as it stands, for a creator who pays
 * directly; made again when the story mode, the transcribed footage, the models or the channel
 * change.
 */
export function useProposalEstimate(
  project: Project,
  channel: Channel | undefined,
  models: SourceModels | undefined,
): CostEstimate | undefined {
  const transcripts = usePricingTranscripts(project);
  const key =
    transcripts && models
      ? JSON.stringify([
          project.id,
          projectStoryMode(project),
          transcriptsBasis(project),
          models,
          channel?.id,
        ])
      : null;
  const [made, setMade] = useState<{ key: string; estimate: CostEstimate } | null>(null);
  const latest = { project, channel };
  useEffect(() => {
    if (!key || !transcripts || !models) return;
    if (lastProposal?.key === key) {
      setMade(lastProposal);
      return;
    }
    let live = true;
    // The proposal's request is heavy to build: its code loads with the first estimate.
    import("./proposalEstimate").then(
      (module) => {
        if (!live) return;
        const estimate = module.proposalEstimate(
          latest.project,
          latest.channel,
          transcripts,
          models,
        );
        lastProposal = { key, estimate };
        setMade(lastProposal);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
    // The key names everything the estimate depends on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return key && made?.key === key ? made.estimate : undefined;
}
