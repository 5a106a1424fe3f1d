// What the storyboard's preview plays: the ranges of the scene or of the whole clip (through the
// footage's proxies where they are made), the scene markers of the whole clip, the b-roll laid
// over it and the scene the whole clip is at.
import { assetUrl } from "../../bridge/assets";
import { clipBrollEntries, type BrollEntry } from "../../lib/broll/layers";
import { bubbleOfSlot } from "../preview/bubble";
import type { CutRange, ScenePlan } from "../../lib/cut/types";
import type { Clip, DisplayScene, Project } from "../../lib/project/types";
import type { PlaybackRange } from "../../lib/players/rangePlayer";
import { type PlayerBroll } from "../preview/ScenePlayer";
import { useProxies } from "./useProxies";
import { playablePath } from "../../lib/preview/proxyQueue";

/** Cut ranges as the player plays them, from each file's proxy where one is made. */
export function playbackOf(
  project: Project,
  proxies: ReturnType<typeof useProxies>,
  ranges: readonly CutRange[],
): PlaybackRange[] {
  return ranges.flatMap((r) => {
    const item = project.footage.find((f) => f.id === r.source);
    if (!item?.media?.path) return [];
    const url = assetUrl(playablePath(proxies[item.media.hash], item.media.path).path);
    return [{ url, start: r.start, end: r.end }];
  });
}

export function boardPlayback(input: {
  project: Project;
  clip: Clip;
  plans: readonly ScenePlan[];
  scene: DisplayScene;
  plan: ScenePlan | undefined;
  proxies: ReturnType<typeof useProxies>;
  /** The whole clip plays, not the scene (only when some scene has ranges). */
  wholeClip: boolean;
  clockAt: number | null;
}) {
  const { project, clip, plans, scene, plan, proxies, clockAt } = input;
  const whole = input.wholeClip;
  const scenes = clip.scenes ?? [];
  const toPlayback = (ranges: readonly CutRange[]) => playbackOf(project, proxies, ranges);
  const wholeRanges = toPlayback(plans.flatMap((p) => p.ranges));
  const playRanges = whole ? wholeRanges : toPlayback(plan?.ranges ?? []);
  const outStart = whole ? 0 : (plan?.outStart ?? 0);
  const markers = whole
    ? plans
        .filter((p) => p.ranges.length > 0)
        .map((p) => ({
          id: p.sceneId,
          label: scenes.find((s) => s.id === p.sceneId)?.kind ?? p.beat,
          start: p.outStart,
          end: p.outEnd,
        }))
    : [];
  const slots: BrollEntry[] = clipBrollEntries(clip, project.footage);
  const brollItems: PlayerBroll[] = slots.flatMap((slot) => {
    const at = plans.find((p) => p.sceneId === slot.sceneId);
    const path = slot.asset?.path;
    if (!at || !path || slot.skip) return [];
    if (!whole && slot.sceneId !== scene.id) return [];
    return [
      {
        id: slot.id,
        start: at.outStart + slot.offsetSec,
        duration: slot.durationSec,
        url: assetUrl(path),
        ...(slot.asset?.fileStart !== undefined ? { fileStart: slot.asset.fileStart } : {}),
        ...(slot.speed ? { speed: slot.speed } : {}),
        ...(slot.matte ? { matte: true, zoom: slot.zoom } : {}),
        ...(slot.bubble && !slot.matte ? { bubble: bubbleOfSlot(slot) } : {}),
      },
    ];
  });
  const playingScene =
    whole && clockAt !== null
      ? plans.find((p) => clockAt >= p.outStart && clockAt < p.outEnd)?.sceneId
      : undefined;
  return { whole, playRanges, outStart, markers, slots, brollItems, playingScene };
}
