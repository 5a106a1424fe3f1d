// The scene animation dialog's state: the creator's choices (remembered words, reference
// pictures, free mode, theme, pattern, continuity), the scene's current page, and the runs it
// starts in the page's store of scene animations (new, again, another idea, a revision, a tweak
// by hand), the pictures it imports and the style it saves.
import { type ClipboardEvent, useEffect, useMemo, useState } from "react";
import { errorText, filesWritePng, isInShell, openDialog } from "../../bridge";
import { importReferenceImage, readAnimationSource } from "../../bridge/animation";
import { coverFrame } from "../../bridge/covers";
import { thAnim } from "../../i18n/thAnim";
import { estimateCostFromTokens } from "../../lib/ai/cost";
import {
  type AnimationRequest,
  type Concept,
  draftSource,
  estimateAnimation,
  makeAnimation,
  newStyleId,
  renderAnimationSource,
  resolveAnimationTheme,
  resolveSavedStyles,
  themePreset,
} from "../../lib/animation";
import type { AnimationJob, MakeFn } from "../../lib/animation/jobs";
import { sceneAnimations } from "../../app/sceneAnimations";
import { useAiFacts } from "../shared/aiFacts";
import { useAiCost } from "../shared/cost";
import { pngData } from "../shared/pngData";
import { useProjectFolder } from "../preview/usePreviewServices";
import type { AnimationDialogProps } from "./animationDialogProps";
import {
  dialogRequest,
  guidanceOf,
  MAX_PICTURES,
  notesOf,
  styleNameOf,
  titleOf,
} from "./animationDialogRules";

const T = thAnim.dialog;
const J = thAnim.jobs;
const GUIDANCE_PREF = "zorvik.pref.animation.guidance";
const PICTURE_EXTENSIONS = ["png", "jpg", "jpeg", "webp"];

function readPref(): string {
  try {
    return localStorage.getItem(GUIDANCE_PREF) ?? "";
  } catch {
    return "";
  }
}

function writePref(text: string): void {
  try {
    localStorage.setItem(GUIDANCE_PREF, text);
  } catch {
    // A full or blocked storage only loses the remembered words.
  }
}

function useCanSeePictures(): boolean {
  // The same read as the cost line's; outside the app every source is assumed to see them.
  const facts = useAiFacts();
  return !isInShell() || facts?.status?.mode !== "rorov";
}

const thaiDate = () =>
  new Date().toLocaleDateString("th-TH", { timeZone: "Asia/Bangkok", dateStyle: "medium" });

/** The scene's own animation page, read once while no result is shown. */
function useExistingSource(
  existing: AnimationDialogProps["existing"],
  projectDir: string | null | undefined,
  hasResult: boolean,
): string | null {
  const [existingSource, setExistingSource] = useState<string | null>(null);
  useEffect(() => {
    if (!existing || !projectDir || hasResult) return;
    let live = true;
    void readAnimationSource(projectDir, existing.htmlRelPath).then(
      (source) => live && setExistingSource(source),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [existing, projectDir, hasResult]);
  return existingSource;
}

export function useAnimationDialog(
  props: AnimationDialogProps & { job: AnimationJob | undefined },
) {
  const { job } = props;
  const channel = props.context.channel;
  const projectDir = useProjectFolder(props.projectId);
  const canSee = useCanSeePictures();
  const [guidance, setGuidance] = useState(readPref);
  const [pictures, setPictures] = useState<string[]>([]);
  const [free, setFree] = useState(false);
  const [noTheme, setNoTheme] = useState(false);
  const [themeId, setThemeId] = useState("");
  const [pattern, setPattern] = useState("");
  const [continuePrevious, setContinuePrevious] = useState(true);
  const [instruction, setInstruction] = useState("");
  const [styleName, setStyleName] = useState("");
  const [notice, setNotice] = useState("");
  const working = job?.status === "working";
  const result = job?.result;

  const savedStyles = useMemo(
    () => resolveSavedStyles(channel?.style?.animationStyles),
    [channel?.style?.animationStyles],
  );
  const channelTheme = themePreset(resolveAnimationTheme(channel?.style?.animationTheme).preset);
  const themeName = themeId ? themePreset(themeId).name : channelTheme.name;

  const baseRequest = (): AnimationRequest =>
    dialogRequest(
      props,
      projectDir ?? "",
      { guidance, pictures, canSee, free, noTheme, themeId, pattern },
      savedStyles,
    );

  const estimateKey = `${props.jobKey}|${props.line}|${guidance}|${pattern}|${themeId}|${free}|${noTheme}`;
  const cost = useAiCost(estimateKey, (models) => {
    if (!models.animation) return null;
    const estimate = estimateAnimation(baseRequest());
    return estimateCostFromTokens(models.animation, estimate.inputTokens, estimate.outputTokens);
  });

  // The current page: the shown result's, else the scene's own animation (read once).
  const existingSource = useExistingSource(props.existing, projectDir, !!result);
  const currentSource = result ? draftSource(result.draft) : existingSource;

  const item = (input: AnimationRequest) => ({
    key: props.jobKey,
    label: props.label,
    input,
    onUse: props.onUse,
  });
  const remember = () => {
    if (guidance.trim()) writePref(guidance.trim());
  };

  const generate = async (kind: "made" | "redo" | "idea", concept?: Concept) => {
    if (!projectDir) return;
    remember();
    const request = baseRequest();
    if (concept) request.concept = concept;
    if (continuePrevious && props.previous) {
      const previous = await readAnimationSource(projectDir, props.previous.htmlRelPath).catch(
        () => undefined,
      );
      if (previous) request.previous = previous;
    }
    const make: MakeFn = (input, options) => makeAnimation(input, { ...options, review: true });
    const base = T.versionLabels[kind];
    void sceneAnimations.run(item(request), {
      versionLabel: (made) => (kind === "idea" ? base : T.withConcept(base, titleOf(made))),
      firstText: J.firstNew,
      make,
      notes: (made) => notesOf(made, false),
    });
  };

  const revise = () => {
    const text = instruction.trim();
    if (!text || !projectDir) return;
    remember();
    if (!currentSource) {
      void generate("made");
      return;
    }
    setInstruction("");
    const make: MakeFn = (input, options) =>
      makeAnimation(
        input,
        { ...options, review: true },
        { source: currentSource, instruction: text },
      );
    void sceneAnimations.run(item(baseRequest()), {
      versionLabel: T.versionLabels.revise(text),
      firstText: J.firstRevision,
      make,
      notes: (made) => notesOf(made, true),
    });
  };

  const applyManual = (fragment: string) => {
    if (!projectDir) return;
    const make: MakeFn = async (input, options) => {
      options.onStage("render", 50, T.manualStage);
      return renderAnimationSource(input, fragment, { signal: options.signal });
    };
    void sceneAnimations.run(item(baseRequest()), {
      versionLabel: T.versionLabels.manual,
      firstText: T.manualStage,
      make,
    });
  };

  const addPicture = async (src: string) => {
    if (!projectDir) return;
    try {
      const imported = await importReferenceImage(projectDir, src);
      setPictures((list) =>
        list.includes(imported.path) || list.length >= MAX_PICTURES
          ? list
          : [...list, imported.path],
      );
    } catch (error) {
      setNotice(errorText(error));
    }
  };

  const attach = async () => {
    if (!projectDir) return;
    const chosen = await openDialog({
      title: T.attachTitle,
      multiple: true,
      filters: [{ name: T.pictures, extensions: PICTURE_EXTENSIONS }],
    }).catch(() => null);
    for (const path of (chosen ?? []).slice(0, MAX_PICTURES)) await addPicture(path);
  };

  const onPaste = (event: ClipboardEvent) => {
    const file = Array.from(event.clipboardData.items)
      .find((entry) => entry.kind === "file" && entry.type.startsWith("image/"))
      ?.getAsFile();
    if (!file || !projectDir || pictures.length >= MAX_PICTURES) return;
    event.preventDefault();
    const relPath = `assets/pasted/scene_animation-ref_${Date.now()}.png`;
    // The writer takes PNG bytes only: another format pasted is drawn anew.
    void pngData(file)
      .then((png) => filesWritePng(projectDir, relPath, png))
      .then(addPicture)
      .catch((error: unknown) => setNotice(errorText(error)));
  };

  const saveStyle = async () => {
    if (!result || !props.onSaveStyle) return;
    const name = styleNameOf(styleName, thaiDate());
    const at = Math.round(result.video.durationSec * 0.7 * 100) / 100;
    const thumbnail = await coverFrame(result.video.path, at, 240).catch(() => undefined);
    props.onSaveStyle({
      id: newStyleId(),
      name,
      source: draftSource(result.draft),
      ...(thumbnail && thumbnail.length <= 120000 ? { thumbnail } : {}),
      ...(guidance.trim() ? { prompt: guidanceOf(guidance) } : {}),
      createdAt: Date.now(),
    });
    setStyleName("");
    setNotice(T.styleSaved(name));
  };

  return {
    job,
    channel,
    projectDir,
    canSee,
    inApp: isInShell(),
    working,
    result,
    guidance,
    setGuidance,
    pictures,
    removePicture: (path: string) => setPictures((list) => list.filter((p) => p !== path)),
    free,
    setFree,
    noTheme,
    setNoTheme,
    themeId,
    setThemeId,
    pattern,
    setPattern,
    continuePrevious,
    setContinuePrevious,
    instruction,
    setInstruction,
    styleName,
    setStyleName,
    notice,
    savedStyles,
    channelTheme,
    themeName,
    cost,
    currentSource,
    baseRequest,
    generate,
    revise,
    applyManual,
    attach,
    onPaste,
    saveStyle,
  };
}

export type AnimationDialogState = ReturnType<typeof useAnimationDialog>;
