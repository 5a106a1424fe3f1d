// The page's one store of scene animations, shared by the storyboard screens: its toasts go to
// the toast stack and its runs join the flow's job list once a screen hands it the flow.
import { useSyncExternalStore } from "react";
import { AnimationJobs, type AnimationJob, type JobHost, TOAST_MS } from "../../lib/animation/jobs";
import { showToast } from "../../ui";

const toast: JobHost["toast"] = (text, tone) =>
  void showToast(text, { tone: tone === "ok" ? "success" : "error", durationMs: TOAST_MS });

export const sceneAnimations = new AnimationJobs({ toast });

/** Hands the store the flow's job tracking (a screen calls this when it mounts). */
export function trackSceneAnimations(track: JobHost["track"]): void {
  sceneAnimations.setHost({ toast, ...(track ? { track } : {}) });
}

/** The record of a key, kept up to date. */
export function useSceneAnimation(key: string): AnimationJob | undefined {
  useSyncExternalStore(sceneAnimations.subscribe, sceneAnimations.version);
  return sceneAnimations.get(key);
}
