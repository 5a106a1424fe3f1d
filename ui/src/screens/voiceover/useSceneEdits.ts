// The voice-over board's edits of its clip, each an undo step through the project store: the
// scene list, one scene's fields, pictures chosen by hand (the creator's files, pasted
// screenshots, finished animations) and the creator's own voice. The edits themselves are the
// flow's (`flow/voiceover.ts`); this hook only gives them their labels and undo keys.
import { type RefObject, useEffect, useRef } from "react";
import { isInShell } from "../../bridge";
import { pageError, type PageError, normalizeError } from "../../bridge/errors";
import { filesWritePng } from "../../bridge/files";
import { mediaProbe } from "../../bridge/media";
import {
  animationPicture,
  changeVoScenes,
  ownFootageChanges,
  ownVoiceClip,
  pastedShotVisual,
  pictureChange,
  probedVisual,
  selfVoiceChange,
  setVoScenes,
  type VoSceneChange,
  type VoSceneRecord,
} from "../../flow/voiceover";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import type { AnimationResult } from "../../lib/animation/jobs";
import { editClip } from "../../lib/project/clipEdit";
import type { Clip, Open, Project } from "../../lib/project/types";
import type { SceneVisual } from "../../lib/visuals/sources";
import { useProjectStore } from "../../store";
import { pngData } from "../shared/pngData";
import {
  addScene,
  deleteScene,
  duplicateScene,
  matchFiles,
  moveScene,
  pastedShotPath,
} from "./boardRules";
import { clipboardImage, pickFiles } from "./boardFiles";
import { pastedImage } from "./SceneCard";

type Store = ReturnType<typeof useProjectStore>;
type UpdateOptions = Parameters<Store["updateProject"]>[2];

export interface SceneEdits {
  /** A change of the whole clip (its cards, its music cut). */
  withClip(change: (c: Clip) => Clip, options: UpdateOptions): void;
  /** The scene list replaced, with the label the undo step and the notice show. */
  setScenes(next: readonly VoSceneRecord[], label: string): void;
  setScene(id: string, change: VoSceneChange, key?: string, label?: string): void;
  setVisual(id: string, visual: SceneVisual | Open, label?: string): void;
  applyAnimation(
    clipId: string,
    sceneId: string,
    result: AnimationResult,
    how: { label: string; batch: boolean },
    batchKey?: string,
  ): void;
  /** A new empty scene after `index` (at the end without one), its text field focused. */
  addAt(index?: number): void;
  move(index: number, by: number): void;
  duplicate(index: number): void;
  /** The scene removed, the focus on the one after it (or before, for the last). */
  remove(index: number): void;
  /** One file of the creator's as the scene's picture. */
  ownFile(id: string): void;
  pasteShot(id: string, image?: Blob): Promise<void>;
  ownFootage(targetIds: readonly string[]): void;
  selfVoice(id: string, on: boolean): void;
}

export function useSceneEdits(options: {
  project: Project;
  clip: Clip | undefined;
  scenes: readonly VoSceneRecord[];
  busyRef: RefObject<boolean>;
  /** The scene under the pointer, where a screenshot pasted anywhere goes. */
  hovered: RefObject<string | null>;
  run(work: () => Promise<unknown>): void;
  setNotice(text: string | null): void;
  setFailure(error: PageError | null): void;
}): SceneEdits {
  const { project, clip, scenes, run, setNotice, setFailure } = options;
  const store = useProjectStore();

  const update = (change: (p: Project) => Project, how: UpdateOptions) =>
    store.updateProject(project.id, change, how);

  const withClip: SceneEdits["withClip"] = (change, how) => {
    if (!clip) return;
    update((p) => editClip(p, clip.id, change), how);
  };

  const applyAnimation: SceneEdits["applyAnimation"] = (clipId, sceneId, result, how, batchKey) => {
    void import("../../lib/animation").then((toolkit) => {
      const visual = toolkit.animationVisual(result.draft, result.video);
      update(
        (p) => animationPicture(p, clipId, sceneId, visual),
        // The results of one batch fold into one step.
        how.batch && batchKey
          ? { history: true, key: batchKey, label: how.label }
          : { history: true, label: how.label },
      );
    });
  };

  const setScenes: SceneEdits["setScenes"] = (next, label) => {
    if (clip) update((p) => setVoScenes(p, clip.id, next), { history: true, label, toast: true });
    setNotice(label);
  };

  /** Scene edits: typing merges under its key; other edits are undo steps of their own. */
  const changeScenes = (
    changes: ReadonlyMap<string, VoSceneChange>,
    how: { key?: string; label?: string },
  ) => {
    if (!clip) return;
    update(
      (p) => changeVoScenes(p, clip.id, changes),
      how.key
        ? { key: how.key }
        : how.label
          ? { history: true, label: how.label }
          : { history: true },
    );
  };
  const setScene: SceneEdits["setScene"] = (id, change, key, label) =>
    changeScenes(new Map([[id, change]]), { ...(key ? { key } : {}), ...(label ? { label } : {}) });

  const setVisual: SceneEdits["setVisual"] = (id, visual, label) =>
    setScene(
      id,
      pictureChange(
        scenes.find((s) => s.id === id),
        visual,
      ),
      undefined,
      label,
    );

  // A scene added or removed moves the focus once it is drawn.
  const focusRef = useRef<string | null>(null);
  useEffect(() => {
    const id = focusRef.current;
    if (!id) return;
    focusRef.current = null;
    document.querySelector<HTMLTextAreaElement>(`[data-scene-text="${CSS.escape(id)}"]`)?.focus();
  });
  const addAt = (index?: number) => {
    const added = addScene(scenes, index);
    focusRef.current = String(added.scenes[added.at]!.id);
    setScenes(added.scenes, T.added(added.at + 1));
  };
  const move = (i: number, by: number) =>
    setScenes(moveScene(scenes, i, by), by < 0 ? T.movedUp(i + 1) : T.movedDown(i + 1));
  const duplicate = (i: number) => setScenes(duplicateScene(scenes, i), T.duplicated(i + 1));
  const remove = (i: number) => {
    const next = deleteScene(scenes, i);
    focusRef.current = String((next[i] ?? next[i - 1])?.id ?? "");
    setScenes(next, T.removed(i + 1));
  };

  const ownFile = (id: string) =>
    run(async () => {
      const [file] = await pickFiles(T.picture.ownDialog, { multiple: false, images: true });
      if (!file) return;
      setVisual(id, probedVisual(file), T.picture.change);
    });

  const pasteShot = async (id: string, image?: Blob) => {
    if (options.busyRef.current) return;
    setFailure(null);
    if (!isInShell()) {
      setNotice(T.pasteShot.appOnly);
      return;
    }
    const picture = image ?? (await clipboardImage());
    if (!picture) {
      setNotice(T.pasteShot.noImage);
      return;
    }
    try {
      const dir = await store.projectDir(project.id);
      if (!dir) throw pageError("not_found", T.pasteShot.appOnly);
      const rel = pastedShotPath(id, Date.now());
      const path = await filesWritePng(dir, rel, await pngData(picture));
      const probe = await mediaProbe(path).catch(() => null);
      setVisual(id, pastedShotVisual(path, rel, T.pasteShot.label, probe), T.pasteShot.done);
      setNotice(T.pasteShot.done);
    } catch (error) {
      setFailure(normalizeError(error));
    }
  };
  const pasteRef = useRef(pasteShot);
  pasteRef.current = pasteShot;

  // A screenshot pasted anywhere while the pointer rests on a scene goes to that scene.
  const hovered = options.hovered;
  useEffect(() => {
    const onPaste = (event: ClipboardEvent) => {
      const id = hovered.current;
      const image = id ? pastedImage(event.clipboardData) : null;
      if (!id || !image) return;
      event.preventDefault();
      void pasteRef.current(id, image);
    };
    document.addEventListener("paste", onPaste);
    return () => document.removeEventListener("paste", onPaste);
  }, [hovered]);

  /** The creator's files for the scenes, in order, as one undoable change. */
  const ownFootage = (targetIds: readonly string[]) =>
    run(async () => {
      const files = await pickFiles(T.ownFootage.dialog, { multiple: true, images: true });
      if (files.length === 0) return;
      const changes = ownFootageChanges(project, scenes, matchFiles(targetIds, files));
      changeScenes(changes, { label: T.ownFootage.undo });
      setNotice(T.ownFootage.done(changes.size));
    });

  const selfVoice = (id: string, on: boolean) =>
    run(async () => {
      const scene = scenes.find((s) => s.id === id);
      if (!scene) return;
      const label = on ? T.speaker.self : T.speaker.ai;
      const change = selfVoiceChange(scene, on);
      if (change) {
        setScene(id, change, undefined, label);
        return;
      }
      // The creator's voice comes from their own clip: one is asked for first.
      const [file] = await pickFiles(T.pickSelfClip, { multiple: false, images: false });
      if (!file) return;
      setScene(id, ownVoiceClip(probedVisual(file)), undefined, label);
    });

  return {
    withClip,
    setScenes,
    setScene,
    setVisual,
    applyAnimation,
    addAt,
    move,
    duplicate,
    remove,
    ownFile,
    pasteShot,
    ownFootage,
    selfVoice,
  };
}
