// The AI animations of the voice-over storyboard: the request of one scene, the dialog of a
// scene's picture, the queue that animates many scenes (three at a time) after a confirmation,
// and the clip's batch line. A batch outlives the screen, like the scene records themselves.
import { Suspense, useEffect, useSyncExternalStore } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { thAnim } from "../../i18n/thAnim";
import type { AnimationRequest } from "../../lib/animation/generate";
import {
  type AnimationJobs,
  type BatchView,
  batchLine,
  batchStatus,
  sceneAnimationSec,
  type SceneItem,
  TOAST_MS,
  type UseResult,
} from "../../lib/animation/jobs";
import { neighbourConcepts } from "../../lib/animation/scenes";
import type { SceneTiming } from "../../lib/edl/voiceover";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { Button, OverlayPanel } from "../../ui";
import { sceneAnimations } from "../../app/sceneAnimations";
import { useChannelEdits } from "../shared/useChannelEdits";
import { isJsonRecord, type JsonRecord } from "../../lib/json/record";

const AnimationDialog = lazyChunk(() =>
  import("../board/AnimationDialog").then((m) => ({ default: m.AnimationDialog })),
);

const textOf = (s: JsonRecord | undefined) => (s && typeof s.text === "string" ? s.text : "");

/** The record key of a voice-over scene's animation. */
export const animationKey = (projectId: string, clipId: string, sceneId: string): string =>
  `${projectId}:${clipId}:${sceneId}`;

/** The page a scene's animation was rendered from, when its picture is one. */
export function sceneAnimationPage(
  scene: JsonRecord | undefined,
): { path: string; htmlRelPath: string } | undefined {
  const v = isJsonRecord(scene?.visual) ? scene.visual : undefined;
  const data = isJsonRecord(v?.data) ? v.data : undefined;
  if (v?.source !== "animation" || typeof v.path !== "string") return undefined;
  if (typeof data?.htmlRelPath !== "string") return undefined;
  return { path: v.path, htmlRelPath: data.htmlRelPath };
}

export interface SceneContext {
  channel: Channel;
  project: Project;
  clip: Clip;
  scenes: readonly JsonRecord[];
  timings: readonly (SceneTiming | undefined)[];
  ratio: Ratio;
}

/** What the generation of scene `index` takes: its line and neighbours, length and place. */
export function sceneRequest(
  ctx: SceneContext,
  index: number,
  projectDir: string,
): AnimationRequest {
  const scene = ctx.scenes[index];
  const timing = ctx.timings[index];
  const total = ctx.timings.at(-1)?.end ?? 0;
  const before = textOf(ctx.scenes[index - 1]);
  const after = textOf(ctx.scenes[index + 1]);
  const neighbours = neighbourConcepts(ctx.scenes as never, index, 4);
  return {
    context: { channel: ctx.channel, project: ctx.project, clip: ctx.clip },
    line: textOf(scene),
    ...(before ? { before } : {}),
    ...(after ? { after } : {}),
    ...(typeof scene?.beat === "string" && scene.beat ? { beat: scene.beat } : {}),
    durationSec: sceneAnimationSec(timing ? timing.end - timing.start : undefined),
    ratio: ctx.ratio,
    projectDir,
    ...(timing && total > 0 ? { clip: { startSec: timing.start, totalSec: total } } : {}),
    ...(neighbours.length > 0 ? { neighbours } : {}),
    motionLead: index,
  };
}

// ---------------------------------------------------------------------------------------------
// Batches, one per clip

interface Batch {
  keys: string[];
  /** Versions of each record when the batch began: more than that means it finished. */
  baseline: Record<string, number>;
}

const batches = new Map<string, Batch>();
const batchListeners = new Set<() => void>();
let batchSeq = 0;

function publishBatches(): void {
  batchSeq += 1;
  for (const listener of batchListeners) listener();
}

const subscribeBatches = (listener: () => void) => {
  batchListeners.add(listener);
  return () => batchListeners.delete(listener);
};

/**
 * Animates the scenes of a clip through the queue; each result is applied to its scene, the
 * batch's results folded into one undo step. The finished line stays for 4.5 seconds.
 */
export async function animateScenes(
  jobs: AnimationJobs,
  clipKey: string,
  items: readonly SceneItem[],
  options: { versionLabel(title: string): string },
): Promise<{ ok: number; failed: number }> {
  const toolkit = await import("../../lib/animation");
  const baseline: Record<string, number> = {};
  for (const item of items) baseline[item.key] = jobs.get(item.key)?.versions.length ?? 0;
  const batch: Batch = { keys: items.map((i) => i.key), baseline };
  batches.set(clipKey, batch);
  publishBatches();
  try {
    return await jobs.animateAll(items, {
      make: (input, o) => toolkit.makeAnimation(input, o),
      versionLabel: (made) =>
        options.versionLabel(made.draft.concept?.concepts[made.draft.concept.pick]?.title ?? ""),
    });
  } finally {
    setTimeout(() => {
      if (batches.get(clipKey) !== batch) return;
      batches.delete(clipKey);
      publishBatches();
    }, TOAST_MS);
  }
}

/**
 * Drops the scenes still waiting in the queue; they leave their batches too, counted neither as
 * made nor as failed. Scenes already running go on.
 */
export function stopWaiting(jobs: AnimationJobs): void {
  const waiting = new Set(jobs.queueState().keys.filter((key) => jobs.isQueued(key)));
  jobs.cancelQueue();
  if (waiting.size === 0) return;
  for (const batch of batches.values()) batch.keys = batch.keys.filter((k) => !waiting.has(k));
  publishBatches();
}

/** The batch view of a clip, kept up to date with its records. */
export function useBatchView(clipKey: string): BatchView | undefined {
  useSyncExternalStore(subscribeBatches, () => batchSeq);
  useSyncExternalStore(sceneAnimations.subscribe, sceneAnimations.version);
  const batch = batches.get(clipKey);
  return batch ? batchStatus(sceneAnimations, batch.keys, batch.baseline) : undefined;
}

/** The batch line: progress with its bar and the stop of the waiting rest, or how it ended. */
export function BatchLine(props: { view: BatchView; onStop(): void }) {
  const { view } = props;
  const failedAll = view.kind === "finished" && view.ok === 0;
  return (
    <div
      role="status"
      className={`vo-board__anim${failedAll ? " vo-board__anim--failed" : ""}`}
      data-anim-batch={view.kind}
    >
      <span>{batchLine(view)}</span>
      {view.kind === "running" && (
        <>
          <span className="vo-board__anim-track">
            <i style={{ width: `${Math.max(3, Math.min(100, view.pct))}%` }} />
          </span>
          {view.queued > 0 && (
            <Button size="sm" onClick={props.onStop}>
              {thAnim.jobs.stopRest}
            </Button>
          )}
        </>
      )}
    </div>
  );
}

/** Asks before a batch: how many scenes, one AI use each, and the chosen scenes left out. */
export function ConfirmAnimation(props: {
  count: number;
  skipped: number;
  onCancel(): void;
  onStart(): void;
}) {
  return (
    <OverlayPanel
      open
      variant="modal"
      width={440}
      title={thAnim.generate.label}
      onClose={props.onCancel}
      footer={
        <>
          <Button onClick={props.onCancel}>{thAnim.jobs.confirmCancel}</Button>
          <Button variant="primary" onClick={props.onStart}>
            {thAnim.jobs.confirmStart}
          </Button>
        </>
      }
    >
      <p>{thAnim.jobs.confirmAll(props.count, props.skipped)}</p>
    </OverlayPanel>
  );
}

/** The animation dialog of one scene; the nearest earlier animated scene is its previous page. */
export function SceneAnimationDialog(props: {
  ctx: SceneContext;
  sceneId: string;
  onClose(): void;
  onUse: UseResult;
}) {
  const { ctx } = props;
  const channelEdits = useChannelEdits();
  const index = ctx.scenes.findIndex((s) => String(s.id) === props.sceneId);
  useEffect(() => {
    if (index < 0) props.onClose();
  });
  if (index < 0) return null;
  const scene = ctx.scenes[index]!;
  const request = sceneRequest(ctx, index, "");
  const existing = sceneAnimationPage(scene);
  const previous = (() => {
    for (let i = index - 1; i >= 0; i--) {
      const page = sceneAnimationPage(ctx.scenes[i]);
      if (page) return { htmlRelPath: page.htmlRelPath, label: thAnim.sceneLabel(i + 1) };
    }
    return undefined;
  })();
  return (
    <Suspense fallback={null}>
      <AnimationDialog
        open
        onClose={props.onClose}
        jobKey={animationKey(ctx.project.id, ctx.clip.id, props.sceneId)}
        label={thAnim.sceneLabel(index + 1)}
        context={request.context}
        line={request.line}
        {...(request.before ? { before: request.before } : {})}
        {...(request.after ? { after: request.after } : {})}
        {...(request.beat ? { beat: request.beat } : {})}
        durationSec={request.durationSec}
        ratio={ctx.ratio}
        projectId={ctx.project.id}
        {...(existing ? { existing } : {})}
        {...(previous ? { previous } : {})}
        {...(request.neighbours ? { neighbours: request.neighbours } : {})}
        {...(request.clip ? { clip: request.clip } : {})}
        motionLead={index}
        onSaveStyle={(style) => channelEdits.saveAnimationStyle(ctx.channel.id, style)}
        onUse={props.onUse}
      />
    </Suspense>
  );
}
