// The AI animation of a talking-head scene, shown as b-roll: the button that opens the animation
// dialog for a new slot, one revise button per animation slot of the scene, and the scene's
// status chip. A result fills the chosen slot or becomes a new one; the dialog loads on demand.
import { Suspense, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { thAnim } from "../../i18n/thAnim";
import { DEFAULT_BROLL_ZOOM, normalizeEntry, type BrollEntry } from "../../lib/broll/layers";
import type { AnimationJob, AnimationResult, UseResult } from "../../lib/animation/jobs";
import { brollAnimationSec, sceneChip } from "../../lib/animation/jobs";
import type { Channel, Clip, DisplayScene, Project, Ratio } from "../../lib/project/types";
import { useChannelEdits } from "../shared/useChannelEdits";
import { Button, Pill } from "../../ui";
import { useAnimationJobTracking, useSceneAnimation } from "../../app/sceneAnimations";
import "./animation.css";

const AnimationDialog = lazyChunk(() =>
  import("./AnimationDialog").then((m) => ({ default: m.AnimationDialog })),
);

const T = thAnim.broll;

interface AnimationAsset {
  path: string;
  relPath?: string;
  durationSec: number;
  animation: { key: string; htmlRelPath: string };
}

/** The animation a slot shows, when it shows one. */
export function slotAnimation(slot: BrollEntry): AnimationAsset | undefined {
  const asset = slot.asset as (BrollEntry["asset"] & { animation?: unknown }) | undefined;
  const animation = asset?.animation as { key?: unknown; htmlRelPath?: unknown } | undefined;
  if (!asset || typeof animation?.key !== "string" || typeof animation.htmlRelPath !== "string") {
    return undefined;
  }
  return {
    path: asset.path,
    ...(asset.relPath ? { relPath: asset.relPath } : {}),
    durationSec: asset.durationSec,
    animation: { key: animation.key, htmlRelPath: animation.htmlRelPath },
  };
}

/**
 * The slots with the result in place: the chosen slot takes it (its length the larger of its own
 * and the video's, within the scene), else a new slot at the scene's start, matte off.
 */
export function withAnimationSlot(
  entries: readonly BrollEntry[],
  sceneId: string,
  sceneSec: number,
  slotId: string | null,
  result: AnimationResult,
): BrollEntry[] {
  const { draft, video } = result;
  const asset = {
    path: video.path,
    relPath: video.relPath,
    kind: "local" as const,
    size: video.size,
    durationSec: video.durationSec,
    label: thAnim.generate.label + (draft.fallback ? thAnim.generate.fallbackSuffix : ""),
    animation: { key: video.key, htmlRelPath: video.htmlRelPath },
  };
  const chosen = slotId ? entries.find((e) => e.id === slotId) : undefined;
  if (chosen) {
    const room = Math.max(0, sceneSec - chosen.offsetSec);
    const durationSec = Math.min(room, Math.max(chosen.durationSec, video.durationSec));
    return entries.map((e) =>
      e.id === chosen.id ? normalizeEntry({ ...e, asset, durationSec, skip: false }, sceneSec) : e,
    );
  }
  let n = 1;
  while (entries.some((e) => e.id === `${sceneId}:anim-${n}`)) n += 1;
  const entry = normalizeEntry(
    {
      id: `${sceneId}:anim-${n}`,
      sceneId,
      keyword: thAnim.generate.label,
      query: "",
      offsetSec: 0,
      durationSec: Math.min(video.durationSec, sceneSec),
      zoom: DEFAULT_BROLL_ZOOM,
      userAdded: true,
      matte: false,
      asset,
    },
    sceneSec,
  );
  return [...entries, entry];
}

/** A scene's animation status: its progress while working, or a failure met in the background. */
export function AnimationChip(props: { job: AnimationJob | undefined }) {
  const chip = sceneChip(props.job);
  if (!chip) return null;
  return (
    <Pill
      tone={props.job?.status === "error" ? "red" : "purple"}
      {...(chip.title ? { title: chip.title } : {})}
    >
      {chip.text}
    </Pill>
  );
}

export function SceneAnimation(props: {
  project: Project;
  channel: Channel;
  clip: Clip;
  scene: DisplayScene;
  index: number;
  sceneSec: number;
  /** Where the scene starts in the clip. */
  sceneStart: number;
  slots: readonly BrollEntry[];
  ratio: Ratio;
  /** Changes the clip's slots as one undo step. */
  onSlots(change: (entries: BrollEntry[]) => BrollEntry[], label: string): void;
}) {
  const { project, clip, scene } = props;
  const channelEdits = useChannelEdits();
  const key = `${project.id}:${clip.id}:${scene.id}:broll`;
  const job = useSceneAnimation(key);
  const [dialog, setDialog] = useState<{ slotId: string | null } | null>(null);
  const label = thAnim.sceneLabel(props.index + 1);

  useAnimationJobTracking();

  const own = props.slots.filter((s) => s.sceneId === scene.id && !s.skip);
  const animated = own.flatMap((s) => {
    const animation = slotAnimation(s);
    return animation ? [{ slot: s, animation }] : [];
  });
  const chosen = dialog?.slotId ? own.find((s) => s.id === dialog.slotId) : undefined;
  const chosenAnimation = chosen ? slotAnimation(chosen) : undefined;

  // The last animation slot of the nearest earlier scene that has one.
  const previous = (() => {
    for (let i = props.index - 1; i >= 0; i--) {
      const earlier = clip.scenes[i];
      if (!earlier) continue;
      const found = props.slots
        .filter((s) => s.sceneId === earlier.id)
        .map(slotAnimation)
        .filter((a): a is AnimationAsset => a !== undefined)
        .at(-1);
      if (found) return { htmlRelPath: found.animation.htmlRelPath, label: T.previousLabel(i + 1) };
    }
    return undefined;
  })();

  const onUse: UseResult = (result, how) => {
    const slotId = dialog?.slotId ?? null;
    props.onSlots(
      (entries) => withAnimationSlot(entries, scene.id, props.sceneSec, slotId, result),
      how.label,
    );
  };

  const disabled = scene.text.trim() === "" || props.sceneSec < 1;
  const totalSec = typeof clip.board?.totalSec === "number" ? clip.board.totalSec : 0;

  return (
    <div className="sb-anim">
      <Button
        size="sm"
        disabled={disabled}
        title={T.buttonTip}
        onClick={() => setDialog({ slotId: null })}
      >
        {T.button}
      </Button>
      {animated.map(({ slot }) => (
        <Button
          key={slot.id}
          size="sm"
          variant="ghost"
          onClick={() => setDialog({ slotId: slot.id })}
        >
          {T.reviseSlot(slot.durationSec)}
        </Button>
      ))}
      <AnimationChip job={job} />
      {dialog && (
        <Suspense fallback={null}>
          <AnimationDialog
            open
            onClose={() => setDialog(null)}
            jobKey={key}
            label={label}
            context={{ channel: props.channel, project, clip }}
            line={scene.text}
            durationSec={brollAnimationSec(props.sceneSec, chosen?.durationSec)}
            ratio={props.ratio}
            projectId={project.id}
            {...(chosenAnimation
              ? {
                  existing: {
                    path: chosenAnimation.path,
                    htmlRelPath: chosenAnimation.animation.htmlRelPath,
                  },
                }
              : {})}
            {...(previous ? { previous } : {})}
            {...(totalSec > 0 ? { clip: { startSec: props.sceneStart, totalSec } } : {})}
            motionLead={props.index}
            onSaveStyle={(style) => channelEdits.saveAnimationStyle(props.channel.id, style)}
            onUse={onUse}
          />
        </Suspense>
      )}
    </div>
  );
}
