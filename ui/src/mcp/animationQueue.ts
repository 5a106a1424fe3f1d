// The page's animation queue as the tools drive it: the page's one store of scene
// animations (a few runs at a time, each a flow job of kind `animation` on the board), with the
// AI's generation and its review pass. Loaded with the first animation a tool asks for.
import { normalizeError } from "../bridge/errors";
import type { JobBoard } from "../flow/board";
import { thAnim } from "../i18n/thAnim";
import { sceneAnimations, trackSceneAnimations } from "../app/sceneAnimations";
import { animationVisual, makeAnimation, type AnimationRequest } from "../lib/animation/generate";
import type { AnimationResult } from "../lib/animation/jobs";
import type { AnimationQueue } from "./tools/context";

export function pageAnimationQueue(board: JobBoard): AnimationQueue {
  return {
    async animate(items, onSettled) {
      // Runs join the flow's job list under their project and clip (keys are project:clip:scene).
      trackSceneAnimations((label, abort, key) => {
        const [projectId = "", clipId] = key.split(":");
        const handle = board.track("animation", projectId, label, clipId, abort);
        return {
          progress: (pct, message) => handle.progress(pct, message),
          finish: (error) => handle.finish(error === undefined ? undefined : normalizeError(error)),
        };
      });
      await sceneAnimations.animateAll(
        items.map((item) => ({
          key: item.key,
          label: item.label,
          input: item.input as AnimationRequest,
          onUse: (result: AnimationResult) => item.apply(this.visualOf(result)),
        })),
        {
          versionLabel: thAnim.dialog.versionLabels.made,
          make: async (input, options) => {
            try {
              return await makeAnimation(input, { ...options, review: true });
            } finally {
              onSettled();
            }
          },
        },
      );
    },
    cancelQueue: () => sceneAnimations.cancelQueue(),
    visualOf(result) {
      const { draft, video } = result as AnimationResult;
      return animationVisual(draft, video);
    },
  };
}
