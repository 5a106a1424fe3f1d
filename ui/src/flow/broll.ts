// The automatic b-roll pick of a footage clip as a flow job: the empty slots of the clip's board
// are filled from the creator's own picture clips and the stock catalogues (through the AI finder),
// each pick or failure stored on the clip the moment it comes, so a run that stops half-way keeps
// what it found.
import { editClip } from "../lib/project/clipEdit";
import { cancelledError, pageError } from "../bridge/errors";
import { thFlowBroll } from "../i18n/thFlowBroll";
import { brollFinder, usedStockKeys } from "../lib/aimedia/broll";
import { channelContext } from "../lib/ai/context";
import { clipBrollEntries, type BrollEntry, type BrollLook } from "../lib/broll/layers";
import type { Clip, Project } from "../lib/project/types";
import { ratioFrame } from "../lib/style/frames";
import { autoPickBroll as pickSlots, type BrollEntryPatch } from "../lib/visuals/autoBroll";
import type { BrollFinder, BrollFindResult } from "../lib/visuals/finder";
import { ownClipsFromFootage } from "../lib/visuals/ownClips";
import { orientationOf } from "../lib/visuals/scoring";
import { autoBrollInputs, channelBrollLook } from "../lib/visuals/slots";
import { runJob } from "./board";
import { changeProject, channelOf, type FlowHost, latestProject, projectFolder } from "./host";
import { runningJobOf } from "./tracker";

export { channelBrollLook };

export interface BrollOperations {
  /** Fills the clip's empty b-roll slots (inside the app; one run per clip at a time). */
  autoPickBroll(projectId: string, clipId: string): Promise<void>;
}

type CheckMode = NonNullable<BrollFindResult["mode"]>;

/**
 * The clip with one slot's pick or failure stored: the entry as the board shows it, with the
 * patch over it. A pick clears an earlier failure; a failure never removes a picture.
 */
export function withSlotPatch(
  clip: Clip,
  project: Project,
  look: BrollLook,
  slotId: string,
  patch: BrollEntryPatch,
): Clip {
  const entries = clipBrollEntries(clip, project.footage, look);
  if (!entries.some((entry) => entry.id === slotId)) return clip;
  const next = entries.map((entry): BrollEntry => {
    if (entry.id !== slotId) return entry;
    if (!patch.asset) return entry.asset ? entry : { ...entry, ...patch };
    const picked = { ...entry, ...patch } as BrollEntry & Record<string, unknown>;
    if (patch.autoError === undefined) delete picked.autoError;
    delete picked.skip;
    return picked as BrollEntry;
  });
  return { ...clip, broll: next };
}

/** How the pictures were checked, as the end of the job's summary. */
function checkedText(modes: ReadonlySet<CheckMode>): string {
  const t = thFlowBroll;
  if (modes.has("vision")) return t.byVision;
  if (modes.has("text")) return t.byText;
  if (modes.has("heuristic")) return t.byTitle;
  return "";
}

export function createBrollOperations(host: FlowHost): BrollOperations {
  const { board } = host;

  return {
    async autoPickBroll(projectId, clipId) {
      if (!host.inShell) return;
      const project = latestProject(host, projectId);
      const clip = project.clips.find((entry) => entry.id === clipId);
      if (!clip?.board) return;
      if (runningJobOf(board.getView().jobs, projectId, "broll", clipId)) return;
      const inputs = autoBrollInputs(clip, project.footage);
      if (inputs.slots.length === 0) return;

      const t = thFlowBroll;
      const abort = new AbortController();
      const jobId = board.start({
        kind: "broll",
        projectId,
        label: t.label,
        target: clipId,
        phase: "search",
        abort,
      });
      await runJob(board, jobId, async () => {
        const projectDir = await projectFolder(host, projectId);
        board.throwIfCancelled(jobId);
        const channel = channelOf(host, project);
        const look = channelBrollLook(channel);
        const frame = ratioFrame(clip.ratios[0] ?? project.brief.ratio);
        const modes = new Set<CheckMode>();
        const stockFinder = brollFinder({
          context: channelContext(channel, project, clip, { brief: true, brand: true }),
          projectDir,
          title: clip.title,
          topic: project.brief.topic,
          // The finder falls back to the titles when the AI source cannot see pictures.
          vision: true,
          onStatus: (message) => board.progress(jobId, { pct: 0, message }),
          isCancelled: () => board.isCancelled(jobId),
          step: { signal: abort.signal },
        });
        const finder: BrollFinder = {
          plan: (items, own) => stockFinder.plan(items, own),
          async find(request) {
            const answer = await stockFinder.find(request);
            if (answer.mode) modes.add(answer.mode);
            return answer;
          },
        };
        const store = (slotId: string, patch: BrollEntryPatch) =>
          changeProject(host, projectId, (p) =>
            editClip(p, clipId, (entry) => withSlotPatch(entry, p, look, slotId, patch)),
          );
        const result = await pickSlots({
          projectDir,
          slots: inputs.slots,
          orientation: orientationOf(frame.width, frame.height),
          output: frame,
          matteDefault: look.matteDefault === true,
          bubbleDefault: look.bubbleDefault === true,
          ownClips: project.startMode === "longform" ? [] : ownClipsFromFootage(project.footage),
          ownUses: inputs.ownUses,
          usedKeys: inputs.usedKeys,
          avoidKeys: usedStockKeys(host.store.state.projects, project.channelId, {
            projectId,
            clipId,
          }),
          finder,
          signal: abort.signal,
          onStatus: (message) => board.progress(jobId, { pct: 0, message }),
          onProgress: ({ done, total, keyword }) =>
            board.progress(jobId, {
              phase: "search",
              pct: total > 0 ? Math.round((done / total) * 100) : 0,
              ...(keyword ? { message: t.slot(done + 1, total, keyword) } : {}),
            }),
          onSlot: store,
        });
        if (result.stopped === "cancelled" || board.isCancelled(jobId)) throw cancelledError();
        const first = result.failed[0];
        if (result.picked.length === 0 && first) {
          throw pageError(first.error.code, t.nonePicked(first.error.message));
        }
        const tried = result.picked.length + result.failed.length;
        const parts = [t.filled(result.picked.length, tried)];
        if (result.ownPicked > 0) parts.push(t.own(result.ownPicked));
        if (result.failed.length > 0) parts.push(t.failed(result.failed.length));
        return { value: undefined, message: parts.join(" · ") + checkedText(modes) };
      });
    },
  };
}
