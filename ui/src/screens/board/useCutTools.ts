// The cut tools the storyboard works through: the flow's own (`tightness`) when it offers them,
// else the same engine bound to the store and the flow's job board here, so a cut, a restore or
// a scene move is one re-planned store update and one step of the project's history.
import { useMemo } from "react";
import { useFlow } from "../../app/flow";
import { planSpeech } from "../../lib/board/speech";
import { createCutTools, type CutTools } from "../../lib/cut/tools";
import { smoothStep, trimStep } from "../../lib/review";
import { useProjectStore } from "../../store";
import { useBoardFlow } from "./flowAccess";

export function useCutTools(): CutTools {
  const flow = useBoardFlow();
  const full = useFlow();
  const store = useProjectStore();
  const own = flow.tightness as CutTools | undefined;
  return useMemo(
    () =>
      own ??
      createCutTools({
        updateProject: (id, change, options) => store.updateProject(id, change, options),
        getProject: (id) => store.state.projects.find((p) => p.id === id),
        getChannel: (project) => store.channelById(project.channelId),
        speech: async (projectId) => planSpeech(await flow.loadTranscripts(projectId)),
        async runJob(kind, label, projectId, work) {
          const abort = new AbortController();
          const job = full.track(kind, projectId, label, undefined, abort);
          try {
            const result = await work({ signal: abort.signal });
            job.finish();
            return result;
          } catch (error) {
            job.finish(error);
            throw error;
          }
        },
        trimStep: (request) => trimStep(request),
        smoothStep: (request) => smoothStep(request),
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [own, store],
  );
}
