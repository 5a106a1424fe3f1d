// The page's one store of scene animations, shared by the storyboard screens and the tools that
// animate scenes (../mcp): its toasts go to the toast stack and its runs join the flow's job list
// once a screen or a tool hands it the flow.
import { useEffect, useSyncExternalStore } from "react";
import { useFlowHost } from "./flow";
import { normalizeError } from "../bridge/errors";
import { AnimationJobs, type AnimationJob, type JobHost, TOAST_MS } from "../lib/animation/jobs";
import { showToast } from "../ui";

const toast: JobHost["toast"] = (text, tone) =>
  void showToast(text, { tone: tone === "ok" ? "success" : "error", durationMs: TOAST_MS });

export const sceneAnimations = new AnimationJobs({ toast });

/** Hands the store the flow's job tracking (a screen calls this when it mounts). */
export function trackSceneAnimations(track: JobHost["track"]): void {
  sceneAnimations.setHost({ toast, ...(track ? { track } : {}) });
}

/**
 * Tracks every run as a flow job of kind `animation` on the clip of its record's key
 * (`<project>:<clip>:<scene>…`), from the screen that calls this on.
 */
export function useAnimationJobTracking(): void {
  const { board } = useFlowHost();
  useEffect(() => {
    trackSceneAnimations((label, abort, key) => {
      const [projectId = "", clipId] = key.split(":");
      const handle = board.track("animation", projectId, label, clipId, abort);
      return {
        progress: (pct, message) => handle.progress(pct, message),
        finish: (error) => handle.finish(error === undefined ? undefined : normalizeError(error)),
      };
    });
  }, [board]);
}

/** The record of a key, kept up to date. */
export function useSceneAnimation(key: string): AnimationJob | undefined {
  useSyncExternalStore(sceneAnimations.subscribe, sceneAnimations.version);
  return sceneAnimations.get(key);
}
