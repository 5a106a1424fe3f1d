// The animations of the voice-over board's scenes: the dialog of one scene, the question before a
// batch (with the scenes it skips) and the queue that makes them, each result applied to its scene;
// and the switch that has the main button animate the scenes that call for it.
import { useState } from "react";
import { isInShell } from "../../bridge";
import { pageError } from "../../bridge/errors";
import { sceneAnimations } from "../../app/sceneAnimations";
import { thAnim } from "../../i18n/thAnim";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import type { AnimationResult } from "../../lib/animation/jobs";
import { animationAutoOn, setAnimationAuto } from "../../lib/animation/source";
import type { Project } from "../../lib/project/types";
import { useProjectStore } from "../../store";
import {
  animateScenes,
  animationKey,
  ConfirmAnimation,
  SceneAnimationDialog,
  type SceneContext,
  sceneRequest,
} from "./animations";
import type { SceneEdits } from "./useSceneEdits";

export function useBoardAnimations(options: {
  project: Project;
  applyAnimation: SceneEdits["applyAnimation"];
  run(work: () => Promise<unknown>): void;
  setNotice(text: string | null): void;
}) {
  const { project, applyAnimation, run, setNotice } = options;
  const store = useProjectStore();
  const [animFor, setAnimFor] = useState<string | null>(null);
  const [confirm, setConfirm] = useState<{ ids: string[]; skipped: number } | null>(null);
  const [auto, setAuto] = useState(animationAutoOn);

  /** Animates the scenes through the queue, each result applied to its scene. */
  const start = (ctx: SceneContext, targets: readonly string[]) =>
    run(async () => {
      if (!isInShell()) {
        setNotice(thAnim.dialog.onlyInApp);
        return;
      }
      const dir = await store.projectDir(project.id);
      if (!dir) throw pageError("not_found", thAnim.dialog.onlyInApp);
      const clipId = ctx.clip.id;
      const batchKey = `vo-anim:${clipId}:${Date.now()}`;
      const items = targets.flatMap((id) => {
        const index = ctx.scenes.findIndex((s) => String(s.id) === id);
        if (index < 0) return [];
        return [
          {
            key: animationKey(project.id, clipId, id),
            label: thAnim.sceneLabel(index + 1),
            input: sceneRequest(ctx, index, dir),
            onUse: (result: AnimationResult, how: { label: string; batch: boolean }) =>
              applyAnimation(clipId, id, result, how, batchKey),
          },
        ];
      });
      void animateScenes(sceneAnimations, `${project.id}:${clipId}`, items, {
        versionLabel: (title) => thAnim.dialog.withConcept(thAnim.dialog.versionLabels.made, title),
      });
    });

  return {
    auto,
    setAuto(on: boolean) {
      setAnimationAuto(on);
      setAuto(on);
    },
    /** Opens one scene's animation dialog. */
    open: setAnimFor,
    /** Asks before animating the scenes; says so when every one of them was skipped. */
    ask(targets: { ids: string[]; skipped: number }) {
      setNotice(
        targets.skipped > 0 && targets.ids.length === 0 ? T.skipped(targets.skipped) : null,
      );
      if (targets.ids.length > 0) setConfirm(targets);
    },
    dialogs: (ctx: SceneContext) => (
      <>
        {animFor && (
          <SceneAnimationDialog
            ctx={ctx}
            sceneId={animFor}
            onClose={() => setAnimFor(null)}
            onUse={(result, how) => applyAnimation(ctx.clip.id, animFor, result, how)}
          />
        )}
        {confirm && (
          <ConfirmAnimation
            count={confirm.ids.length}
            skipped={confirm.skipped}
            onCancel={() => setConfirm(null)}
            onStart={() => {
              setConfirm(null);
              start(ctx, confirm.ids);
            }}
          />
        )}
      </>
    ),
  };
}
