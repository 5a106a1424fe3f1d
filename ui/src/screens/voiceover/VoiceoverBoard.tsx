// The voice-over storyboard: the clip's narration scenes with their voice and picture, the main
// button that makes whatever is missing, the paste panel of pasted-script projects, the jobs of the
// clip, the pictures chosen by hand (stock, files, pasted screenshots, screen recordings, cards),
// and the whole-clip preview.
import { Suspense, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { Link, useNavigate } from "react-router";
import { useFlow, type Job } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import { isInShell } from "../../bridge";
import { openDialog } from "../../bridge/dialog";
import { normalizeError, pageError, type PageError } from "../../bridge/errors";
import { filesWritePng } from "../../bridge/files";
import { mediaProbe } from "../../bridge/media";
import type { SourceModels } from "../../bridge/commands.gen";
import type { VoiceConfig } from "../../flow/voiceover";
import type { CostEstimate } from "../../lib/ai/cost";
import { voiceoverPlanRequest } from "../../flow/voiceoverRules";
import { thAnim } from "../../i18n/thAnim";
import { thEdit } from "../../i18n/thEdit";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { effectiveSettings } from "../../lib/ai/effective";
import type { AnimationResult } from "../../lib/animation/jobs";
import { animationAutoOn, setAnimationAuto } from "../../lib/animation/source";
import { geminiCostBaht, speedValue, voiceCacheKey } from "../../lib/dub/voices";
import { boardTimings } from "../../lib/edl/voiceover";
import { frameChoice, FRAME_CHOICES } from "../../lib/finish/devices";
import type { Channel, Clip, Open, Project, Ratio } from "../../lib/project/types";
import { paceLabel } from "../../lib/story/montage";
import { IMAGE_EXTENSIONS, visualFromFile, type SceneVisual } from "../../lib/visuals/sources";
import { useProjectStore } from "../../store";
import { Button, DropdownMenu } from "../../ui";
import { AiCostLine } from "../shared/AiCostLine";
import { requestEstimate } from "../shared/cost";
import { pngData } from "../shared/pngData";
import { ErrorBox, JobProgressRow } from "../shared/StatusWidgets";
import { stepModelRequest } from "../../lib/writing/common";
import { splitVoiceoverStep } from "../../lib/writing/voiceover";
import { VoiceoverPreview } from "../preview/VoiceoverPreview";
import { useProjectFolder } from "../preview/usePreviewServices";
import { sceneAnimations, useAnimationJobTracking } from "../../app/sceneAnimations";
import { musicTrackName } from "../board/Timeline";
import type { BoardDialog } from "./BoardDialogs";
import {
  animateScenes,
  animationKey,
  BatchLine,
  ConfirmAnimation,
  SceneAnimationDialog,
  type SceneContext,
  sceneRequest,
  stopWaiting,
  useBatchView,
} from "./animations";
import {
  addScene,
  allAnimationTargets,
  clock,
  completeness,
  deleteScene,
  duplicateScene,
  mainLabel,
  mainTitle,
  matchFiles,
  moveScene,
  pastedShotPath,
  selectionTargets,
  toggleSelection,
  voiceEstimate,
  type SelectionAction,
} from "./boardRules";
import { PastePanel } from "./PastePanel";
import { pastedImage, SceneCard, type SceneHandlers } from "./SceneCard";
import { VoiceDialog } from "./VoiceDialog";
import "./voiceover.css";

const BoardDialogs = lazyChunk(() => import("./BoardDialogs"));

type Rec = Record<string, unknown>;
const isRecord = (v: unknown): v is Rec => typeof v === "object" && v !== null && !Array.isArray(v);
const r3 = (x: number) => Math.round(x * 1000) / 1000;

const PROVIDERS: Record<string, string> = { elevenlabs: "ElevenLabs", gemini: "Gemini" };
const BUSY_KINDS = new Set(["storyboard", "voice", "visuals", "oneclick", "render"]);
const VIDEO_EXTENSIONS = ["mp4", "mov", "m4v", "mkv", "webm"];

function useVoiceConfig(projectId: string, clipId: string | undefined, reload: string) {
  const flow = useFlow();
  const [state, setState] = useState<{
    config: VoiceConfig | null;
    error: PageError | null;
    loading: boolean;
  }>({
    config: null,
    error: null,
    loading: true,
  });
  useEffect(() => {
    let live = true;
    setState((s) => ({ ...s, loading: true }));
    flow.voiceover.voiceConfig(projectId, clipId).then(
      (config) => live && setState({ config, error: null, loading: false }),
      (error) => live && setState({ config: null, error: normalizeError(error), loading: false }),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [projectId, clipId, reload]);
  return state;
}

/** Files of the creator's through the native dialog, each probed; none when cancelled. */
async function pickFiles(
  title: string,
  options: { multiple: boolean; images: boolean },
): Promise<{ path: string; probe: { duration: number; width: number; height: number } }[]> {
  if (!isInShell()) throw pageError("browser", T.picture.shellOnly);
  const extensions = [...(options.images ? IMAGE_EXTENSIONS : []), ...VIDEO_EXTENSIONS];
  const paths = await openDialog({
    title,
    multiple: options.multiple,
    filters: [{ name: T.picture.ownFilter, extensions }],
  });
  const out = [];
  for (const path of paths ?? []) {
    const probe = await mediaProbe(path);
    out.push({ path, probe });
  }
  return out;
}

/** The picture of the clipboard, read on request; none without one (or without the right). */
async function clipboardImage(): Promise<Blob | null> {
  try {
    for (const item of await navigator.clipboard.read()) {
      const type = item.types.find((t) => t.startsWith("image/"));
      if (type) return await item.getType(type);
    }
  } catch {
    // A clipboard the page may not read holds nothing it can use.
  }
  return null;
}

/** How long an own clip's stretch runs: to its end mark, else to the end of the file. */
function ownLength(v: Rec): number {
  const start = typeof v.startSec === "number" ? v.startSec : 0;
  const data = isRecord(v.data) ? v.data : {};
  const end =
    typeof data.end === "number"
      ? data.end
      : typeof v.durationSec === "number"
        ? v.durationSec
        : start;
  return r3(Math.max(0, end - start));
}

/** What the AI's cut of the script into narration lines would cost. */
function planEstimate(
  models: SourceModels,
  project: Project,
  channel: Channel,
  clip: Clip | undefined,
): CostEstimate | null {
  try {
    const request = voiceoverPlanRequest(project, channel, clip);
    const chars = request.beats.reduce((n, b) => n + [...b.text].length, 0);
    return requestEstimate(
      models,
      stepModelRequest(splitVoiceoverStep(request).step),
      "voiceover",
      200 + Math.round(1.2 * chars),
    );
  } catch {
    // A script without words to cut has nothing to price.
    return null;
  }
}

export function VoiceoverBoard(props: {
  project: Project;
  channel: Channel;
  clipId: string | null;
}) {
  const { project, channel } = props;
  const clip =
    project.clips.find((c) => c.id === props.clipId && c.voiceover) ??
    project.clips.find((c) => c.voiceover && !c.voiceover.beatCut);
  const flow = useFlow();
  const navigate = useNavigate();
  const store = useProjectStore();
  const folder = useProjectFolder(project.id);
  const [notice, setNotice] = useState<string | null>(null);
  const [failure, setFailure] = useState<PageError | null>(null);
  const [preview, setPreview] = useState(true);
  const [play, setPlay] = useState<{ n: number } | null>(null);
  const [playing, setPlaying] = useState<string | null>(null);
  const [chosen, setChosen] = useState<Set<string>>(new Set());
  const [last, setLast] = useState<{ id: string; on: boolean } | null>(null);
  const [dialog, setDialog] = useState<BoardDialog | null>(null);
  const focusRef = useRef<string | null>(null);
  const hovered = useRef<string | null>(null);
  const [voiceDialog, setVoiceDialog] = useState(false);
  const [reloads, setReloads] = useState(0);
  const [animFor, setAnimFor] = useState<string | null>(null);
  const [confirm, setConfirm] = useState<{ ids: string[]; skipped: number } | null>(null);
  const [auto, setAuto] = useState(animationAutoOn);
  useAnimationJobTracking();
  useSyncExternalStore(sceneAnimations.subscribe, sceneAnimations.version);
  const batch = useBatchView(`${project.id}:${clip?.id ?? ""}`);
  const voiceReload = JSON.stringify([channel.voice, project.override, reloads]);
  const voice = useVoiceConfig(project.id, clip?.id, voiceReload);
  const keyOf = useMemo(() => {
    const config = voice.config;
    if (!config) return null;
    return (text: string) =>
      voiceCacheKey(config.provider, config.voiceId, {
        ...(config.model ? { model: config.model } : {}),
        ...(config.style ? { style: config.style } : {}),
        speed: config.speed,
        text,
      });
  }, [voice.config]);

  const jobs = Object.values(flow.jobs).filter(
    (j) =>
      j.projectId === project.id && (j.target === clip?.id || j.target?.startsWith(`${clip?.id}:`)),
  );
  const running = jobs.filter((j) => j.status === "running");
  // Animation runs show in the batch line and on their scenes.
  const listed = jobs.filter((j) => j.kind !== "animation");
  const busy = running.some((j) => BUSY_KINDS.has(j.kind));
  const scenes = useMemo(() => (clip?.voiceover?.scenes ?? []).filter(isRecord) as Rec[], [clip]);
  const busyRef = useRef(busy);
  busyRef.current = busy;

  useEffect(() => {
    const id = focusRef.current;
    if (!id) return;
    focusRef.current = null;
    document.querySelector<HTMLTextAreaElement>(`[data-scene-text="${CSS.escape(id)}"]`)?.focus();
  });

  const run = (work: () => Promise<unknown>) => {
    setFailure(null);
    void work().catch((error) => setFailure(normalizeError(error)));
  };

  const withClip = (
    change: (c: Clip) => Clip,
    options: Parameters<typeof store.updateProject>[2],
  ) => {
    if (!clip) return;
    store.updateProject(
      project.id,
      (p) => ({ ...p, clips: p.clips.map((c) => (c.id === clip.id ? change(c) : c)) }),
      options,
    );
  };

  const mapScenes =
    (change: (scenes: Open[]) => Open[]) =>
    (c: Clip): Clip =>
      c.voiceover ? { ...c, voiceover: { ...c.voiceover, scenes: change(c.voiceover.scenes) } } : c;

  /** A finished animation as its scene's picture, in place of any shots of a montage. */
  const applyAnimation = (
    clipId: string,
    sceneId: string,
    result: AnimationResult,
    how: { label: string; batch: boolean },
    batchKey?: string,
  ) => {
    void import("../../lib/animation").then((toolkit) => {
      const visual = toolkit.animationVisual(result.draft, result.video);
      store.updateProject(
        project.id,
        (p) => ({
          ...p,
          clips: p.clips.map((c) =>
            c.id !== clipId || !c.voiceover
              ? c
              : {
                  ...c,
                  voiceover: {
                    ...c.voiceover,
                    scenes: c.voiceover.scenes.map((s) => {
                      if (!isRecord(s) || String(s.id) !== sceneId) return s;
                      const { shots: _shots, ...rest } = s;
                      return { ...rest, visual };
                    }),
                  },
                },
          ),
        }),
        // The results of one batch fold into one step.
        how.batch && batchKey
          ? { history: true, key: batchKey, label: how.label }
          : { history: true, label: how.label },
      );
    });
  };

  const setScenes = (next: Rec[], label: string) => {
    withClip(
      mapScenes(() => next),
      { history: true, label, toast: true },
    );
    setNotice(label);
  };

  /** Scene edits: typing merges under its key; other edits are undo steps of their own. */
  const changeScenes = (
    changes: ReadonlyMap<string, Rec>,
    options: { key?: string; label?: string },
  ) =>
    withClip(
      mapScenes((list) =>
        list.map((s) => {
          if (!isRecord(s)) return s;
          const change = changes.get(String(s.id));
          if (!change) return s;
          const next: Rec = { ...s, ...change };
          for (const [k, v] of Object.entries(change)) if (v === undefined) delete next[k];
          return next;
        }),
      ),
      options.key
        ? { key: options.key }
        : options.label
          ? { history: true, label: options.label }
          : { history: true },
    );
  const setScene = (id: string, change: Rec, key?: string, label?: string) =>
    changeScenes(new Map([[id, change]]), { ...(key ? { key } : {}), ...(label ? { label } : {}) });

  const setVisual = (id: string, visual: SceneVisual | Rec, label?: string) => {
    const scene = scenes.find((s) => s.id === id);
    // A scene voiced by the creator keeps the length of their clip; a picture chosen by hand
    // replaces the shots a montage gave the scene.
    const self = scene?.selfVoice === true && visual.kind === "video";
    setScene(
      id,
      { visual, shots: undefined, ...(self ? { holdSec: ownLength(visual as Rec) } : {}) },
      undefined,
      label,
    );
  };

  const pasteShot = async (id: string, image?: Blob) => {
    if (busyRef.current) return;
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
      setVisual(
        id,
        {
          kind: "image",
          source: "image",
          label: T.pasteShot.label,
          path,
          relPath: rel,
          key: `file:${path}`,
          motion: "zoom-in",
          ...(probe?.width ? { width: probe.width } : {}),
          ...(probe?.height ? { height: probe.height } : {}),
        },
        T.pasteShot.done,
      );
      setNotice(T.pasteShot.done);
    } catch (error) {
      setFailure(normalizeError(error));
    }
  };
  const pasteRef = useRef(pasteShot);
  pasteRef.current = pasteShot;

  // A screenshot pasted anywhere while the pointer rests on a scene goes to that scene.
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
  }, []);

  /** The creator's files for the scenes, in order, as one undoable change. */
  const ownFootage = (targetIds: readonly string[]) =>
    run(async () => {
      const files = await pickFiles(T.ownFootage.dialog, { multiple: true, images: true });
      if (files.length === 0) return;
      const matched = matchFiles(targetIds, files);
      const changes = new Map<string, Rec>();
      for (const [id, file] of matched) {
        const known = project.footage.find((f) => f.media?.path === file.path);
        const described = known?.visual?.description?.trim();
        const visual = visualFromFile(file.path, {
          durationSec: file.probe.duration,
          width: file.probe.width,
          height: file.probe.height,
        });
        if (described) visual.label = `${visual.label} · ${described}`;
        const self = scenes.find((s) => s.id === id)?.selfVoice === true && visual.kind === "video";
        changes.set(id, {
          visual,
          shots: undefined,
          ...(self ? { holdSec: ownLength(visual) } : {}),
        });
      }
      changeScenes(changes, { label: T.ownFootage.undo });
      setNotice(T.ownFootage.done(changes.size));
    });

  const selfVoice = (id: string, on: boolean) =>
    run(async () => {
      const scene = scenes.find((s) => s.id === id);
      if (!scene) return;
      const label = on ? T.speaker.self : T.speaker.ai;
      if (!on) {
        setScene(id, { selfVoice: undefined, holdSec: undefined }, undefined, label);
        return;
      }
      const v = isRecord(scene.visual) ? scene.visual : undefined;
      if (v && v.kind === "video" && (v.source === "own" || v.source === "local")) {
        setScene(id, { selfVoice: true, holdSec: ownLength(v) }, undefined, label);
        return;
      }
      // The creator's voice comes from their own clip: one is asked for first.
      const [file] = await pickFiles(T.pickSelfClip, { multiple: false, images: false });
      if (!file) return;
      const visual = visualFromFile(file.path, {
        durationSec: file.probe.duration,
        width: file.probe.width,
        height: file.probe.height,
      });
      setScene(id, { selfVoice: true, visual, holdSec: ownLength(visual) }, undefined, label);
    });

  const hasScript = project.script.some((line) => line.text.trim());
  const pasted = project.startMode === "pasted-script";
  const footageVo = project.startMode === "footage-vo" || project.storyMode === "footage-vo";
  const header = clip ? `${T.header} · ${clip.title}` : T.header;
  const voClips = project.clips.filter((c) => c.voiceover && !c.voiceover.beatCut && !c.board);
  const ratio: Ratio = clip?.ratios[0] ?? project.brief.ratio;
  const openClip = (id: string) =>
    navigate(projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(id)}`));

  const tabs = voClips.length > 0 && (
    <nav className="vo-board__tabs" aria-label={T.clipTabs}>
      {voClips.map((c) => (
        <Link
          key={c.id}
          className={`vo-board__tab${c.id === clip?.id ? " vo-board__tab--on" : ""}`}
          aria-current={c.id === clip?.id ? "page" : undefined}
          to={projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(c.id)}`)}
        >
          {c.title}
        </Link>
      ))}
    </nav>
  );

  const dialogs = dialog && clip && (
    <Suspense fallback={null}>
      <BoardDialogs
        dialog={dialog}
        project={project}
        channel={channel}
        clip={clip}
        ratio={ratio}
        scenes={scenes}
        onClose={() => setDialog(null)}
        onVisual={(id, visual) => setVisual(id, visual, T.picture.change)}
        onCard={(id, visual) => setScene(id, { visual }, `vo-card:${clip.id}:${id}`)}
        onNotice={setNotice}
        onError={(error) => setFailure(normalizeError(error))}
      />
    </Suspense>
  );

  const voiceBanner = voice.error && (
    <div role="alert" className="vo-board__voice-error">
      <strong>{voice.error.message}</strong>
      <p>{T.voiceBanner}</p>
      <div className="vo-board__actions">
        <Button size="sm" variant="primary" onClick={() => setVoiceDialog(true)}>
          {T.chooseVoice}
        </Button>
        <Link to={`/channel/${channel.id}/style?section=sound&card=voice`}>{T.voiceSettings}</Link>
      </div>
    </div>
  );
  const voiceChooser = voiceDialog && (
    <VoiceDialog
      channel={channel}
      errorCode={voice.error?.code ?? null}
      onClose={() => {
        setVoiceDialog(false);
        setReloads((n) => n + 1);
      }}
    />
  );
  const voiceName =
    typeof channel.voice.voiceName === "string" && channel.voice.voiceName
      ? channel.voice.voiceName
      : voice.config?.voiceId;

  if (!clip || scenes.length === 0) {
    const planning = running.find((j) => j.kind === "storyboard");
    return (
      <div className="vo-board">
        <h2>{header}</h2>
        {tabs}
        {pasted && (
          <PastePanel project={project} channel={channel} clip={clip} voice={voice} busy={busy} />
        )}
        {planning ? (
          <p role="status">{T.planning}</p>
        ) : (
          !pasted && (
            <div className="card vo-board__empty">
              <p>{T.noCamera}</p>
              <div className="vo-board__actions">
                {footageVo && (
                  <Button onClick={() => navigate(projectStepPath(project.id, "story"))}>
                    {T.fromFootageStory}
                  </Button>
                )}
                {hasScript ? (
                  <>
                    <Button
                      variant="primary"
                      onClick={() =>
                        run(async () => {
                          const id = await flow.voiceover.plan(project.id, clip?.id);
                          setNotice(T.planned);
                          openClip(id);
                        })
                      }
                    >
                      {T.planAi}
                    </Button>
                    <AiCostLine
                      costKey={JSON.stringify([project.beats, project.script, project.title])}
                      price={(models) => planEstimate(models, project, channel, clip)}
                    />
                  </>
                ) : (
                  <Button onClick={() => navigate(projectStepPath(project.id, "script"))}>
                    {T.writeFirst}
                  </Button>
                )}
                <Button
                  onClick={() =>
                    run(async () => {
                      const id = await flow.voiceover.ensureClip(project.id, undefined, clip?.id);
                      if (id !== clip?.id) openClip(id);
                      setDialog({ kind: "screen", sceneIds: [] });
                    })
                  }
                >
                  {T.startScreen}
                </Button>
              </div>
            </div>
          )
        )}
        {failure && (
          <ErrorBox
            error={failure}
            onDismiss={() => setFailure(null)}
            {...(hasScript && !pasted
              ? { onRetry: () => run(() => flow.voiceover.plan(project.id, clip?.id)) }
              : {})}
          />
        )}
        {notice && (
          <p role="status" className="vo-board__notice">
            {notice}
          </p>
        )}
        <JobList jobs={listed} onCancel={flow.cancel} onDismiss={flow.dismiss} />
        {dialogs}
        {voiceChooser}
      </div>
    );
  }

  const settings = effectiveSettings(channel, project, clip);
  const speed = speedValue(settings.voiceSpeed.value);
  const timings = boardTimings(clip.voiceover!, speed);
  const total = timings.at(-1)?.end ?? 0;
  const done = completeness(scenes, keyOf);
  const estimate = voiceEstimate(scenes, keyOf, speed);
  const musicName = musicTrackName(channel, clip);
  const ids = scenes.map((s) => String(s.id));
  const chosenIds = ids.filter((id) => chosen.has(id));
  // With the automatic animation switched on, the main button animates the scenes that call for it.
  const makeMissing = () =>
    run(() => flow.voiceover.makeAll(project.id, clip.id, { animate: auto }));
  const ctx: SceneContext = { channel, project, clip, scenes, timings, ratio };
  const queue = sceneAnimations.queueState();

  /** Animates the scenes through the queue, each result applied to its scene. */
  const startAnimations = (targets: readonly string[]) =>
    run(async () => {
      if (!isInShell()) {
        setNotice(thAnim.dialog.onlyInApp);
        return;
      }
      const dir = await store.projectDir(project.id);
      if (!dir) throw pageError("not_found", thAnim.dialog.onlyInApp);
      const clipId = clip.id;
      const batchKey = `vo-anim:${clipId}:${Date.now()}`;
      const items = targets.flatMap((id) => {
        const index = scenes.findIndex((s) => String(s.id) === id);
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
  const askAnimations = (targets: { ids: string[]; skipped: number }) => {
    setNotice(targets.skipped > 0 && targets.ids.length === 0 ? T.skipped(targets.skipped) : null);
    if (targets.ids.length > 0) setConfirm(targets);
  };
  const mixed = settings.speaker.value === "mixed";
  const vo = clip.voiceover!;
  const hasScreen = scenes.some((s) => isRecord(s.visual) && s.visual.source === "screen");
  const ownFrame = typeof vo.screenFrame === "string";
  const frame = frameChoice(
    ownFrame ? vo.screenFrame : (channel.rules as Rec | undefined)?.screenFrame,
  );
  const montage = isRecord(vo.montage) ? vo.montage : undefined;

  const onSelection = (action: SelectionAction) => {
    const { ids: targets, skipped } = selectionTargets(action, scenes, chosen);
    if (action === "animation") {
      askAnimations({ ids: targets, skipped });
      return;
    }
    setNotice(skipped > 0 ? T.skipped(skipped) : null);
    if (targets.length === 0) return;
    if (action === "replace") run(() => flow.voiceover.visuals(project.id, clip.id, targets));
    else if (action === "card")
      run(() => flow.voiceover.visuals(project.id, clip.id, targets, "card"));
    else if (action === "own") ownFootage(targets);
    else if (action === "screen") setDialog({ kind: "screen", sceneIds: targets });
  };

  const handlers: SceneHandlers = {
    toggle(id, shift) {
      const next = toggleSelection(ids, chosen, last, id, shift);
      setChosen(next.chosen);
      setLast(next.last);
    },
    setScene: (id, change, key) => setScene(id, change, key),
    move: (i, by) =>
      setScenes(moveScene(scenes, i, by), by < 0 ? T.movedUp(i + 1) : T.movedDown(i + 1)),
    addAfter(i) {
      const added = addScene(scenes, i);
      focusRef.current = String(added.scenes[added.at]!.id);
      setScenes(added.scenes, T.added(added.at + 1));
    },
    duplicate: (i) => setScenes(duplicateScene(scenes, i), T.duplicated(i + 1)),
    remove(i) {
      const next = deleteScene(scenes, i);
      focusRef.current = String((next[i] ?? next[i - 1])?.id ?? "");
      setScenes(next, T.removed(i + 1));
    },
    voice: (id, force) => run(() => flow.voiceover.synthesize(project.id, clip.id, [id], force)),
    findPicture: (id) => run(() => flow.voiceover.visuals(project.id, clip.id, [id])),
    cardAi: (id) => run(() => flow.voiceover.visuals(project.id, clip.id, [id], "card")),
    searchStock: (id) => setDialog({ kind: "stock", sceneId: id }),
    ownFile: (id) =>
      run(async () => {
        const [file] = await pickFiles(T.picture.ownDialog, { multiple: false, images: true });
        if (!file) return;
        setVisual(
          id,
          visualFromFile(file.path, {
            durationSec: file.probe.duration,
            width: file.probe.width,
            height: file.probe.height,
          }),
          T.picture.change,
        );
      }),
    screen: (id) => setDialog({ kind: "screen", sceneIds: [id] }),
    pasteShot: (id, image) => void pasteShot(id, image),
    editCard: (id) => setDialog({ kind: "card", sceneId: id }),
    animation: (id) => setAnimFor(id),
    selfVoice,
    editClip: (change) => withClip(change, { history: true }),
  };

  return (
    <div className="vo-board">
      <div className="vo-board__head">
        <h2>{header}</h2>
        <div className="vo-board__actions">
          <Button
            onClick={() =>
              run(async () => {
                openClip(await flow.voiceover.addClip(project.id));
              })
            }
          >
            {T.newClip}
          </Button>
          <Button
            onClick={() => {
              setPreview(true);
              setPlay((p) => ({ n: (p?.n ?? 0) + 1 }));
            }}
          >
            {T.playAll}
          </Button>
          <Button
            variant="primary"
            disabled={busy}
            onClick={() =>
              navigate(
                projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`),
              )
            }
          >
            {T.next}
          </Button>
        </div>
      </div>
      {tabs}
      <p className="vo-board__summary">
        {T.summary(scenes.length, clock(total))}
        {voice.config && voiceName ? T.voiceName(voiceName) : ""}
      </p>
      {voice.config && estimate.lines > 0 && (
        <p className="vo-board__estimate">
          {T.estimate(
            PROVIDERS[voice.config.provider] ?? voice.config.provider,
            estimate.lines,
            estimate.sec.toFixed(1),
            estimate.chars,
          )}
          {voice.config.provider === "gemini"
            ? T.geminiCost(geminiCostBaht(estimate.chars).toFixed(2))
            : T.elevenCredit}
        </p>
      )}
      {hasScreen && (
        <label className="vo-board__frame">
          {T.screen.summaryFrame}{" "}
          <select
            className="field__input"
            aria-label={T.screen.summaryFrame}
            value={frame}
            title={thEdit.finish.frames[frame].hint}
            onChange={(e) =>
              void flow.voiceover.setScreenFrame(project.id, clip.id, frameChoice(e.target.value))
            }
          >
            {FRAME_CHOICES.map((f) => (
              <option key={f} value={f} title={thEdit.finish.frames[f].hint}>
                {thEdit.finish.frames[f].label}
              </option>
            ))}
          </select>
          {!ownFrame && <span className="muted"> {T.screen.byChannel}</span>}
        </label>
      )}
      {montage && (
        <p className="vo-board__montage">
          {T.montage.line} ·{" "}
          {montage.role === "directions" ? T.montage.directions : T.montage.narration}
          {T.montage.pace(paceLabel(typeof montage.pace === "number" ? montage.pace : "auto"))}
        </p>
      )}
      {voiceBanner}
      {vo.fromFootage && !vo.beatCut && montage?.role !== "directions" && (
        <label className="vo-board__ambience">
          <input
            type="checkbox"
            checked={(vo.ambience ?? 0) > 0}
            onChange={(e) =>
              void flow.voiceover.setAmbience(project.id, clip.id, e.target.checked ? 0.15 : 0)
            }
          />
          {T.ambience}
        </label>
      )}
      <div className="vo-board__main">
        <Button
          variant="primary"
          disabled={busy || !voice.config || done.noVoice + done.noPicture === 0}
          title={mainTitle(done)}
          onClick={makeMissing}
        >
          {mainLabel(done)}
        </Button>
        <DropdownMenu
          label={T.more}
          buttonClassName="btn btn-secondary"
          items={[
            {
              id: "voice",
              label: T.voiceMissing,
              onSelect: () => run(() => flow.voiceover.synthesize(project.id, clip.id)),
            },
            {
              id: "pictures",
              label: T.picturesMissing,
              onSelect: () => run(() => flow.voiceover.visuals(project.id, clip.id)),
            },
            { id: "own", label: T.ownFootage.action, onSelect: () => ownFootage(ids) },
            {
              id: "screen-all",
              label: T.screen.all,
              onSelect: () => setDialog({ kind: "screen", sceneIds: ids }),
            },
            {
              id: "screen-new",
              label: T.screen.newScenes,
              onSelect: () => setDialog({ kind: "screen", sceneIds: [] }),
            },
            ...(hasScript
              ? [
                  {
                    id: "replan",
                    label: T.replan,
                    onSelect: () => run(() => flow.voiceover.plan(project.id, clip.id)),
                  },
                ]
              : []),
            ...(done.noVoice + done.noPicture === 0
              ? [
                  {
                    id: "anim-fill",
                    label: T.animation.fill,
                    onSelect: () => run(() => flow.voiceover.animateScenes(project.id, clip.id)),
                  },
                ]
              : []),
            queue.pending > 0
              ? {
                  id: "anim-stop",
                  label: T.animation.stopRest(queue.pending),
                  onSelect: () => stopWaiting(sceneAnimations),
                }
              : {
                  id: "anim-all",
                  label: T.animation.all,
                  onSelect: () => askAnimations(allAnimationTargets(scenes)),
                },
            {
              id: "anim-auto",
              label: T.animation.auto,
              title: T.animation.autoTitle,
              checked: auto,
              keepOpen: true,
              onSelect: () => {
                setAnimationAuto(!auto);
                setAuto(!auto);
              },
            },
          ].map((item) => ({ ...item, disabled: busy }))}
        />
      </div>
      <JobList jobs={listed} onCancel={flow.cancel} onDismiss={flow.dismiss} />
      {batch && <BatchLine view={batch} onStop={() => stopWaiting(sceneAnimations)} />}
      {failure && <ErrorBox error={failure} onDismiss={() => setFailure(null)} />}
      {notice && (
        <p role="status" className="vo-board__notice">
          {notice}
        </p>
      )}
      {(vo.warnings ?? []).map((w) => (
        <p key={w} className="vo-board__warning">
          {w}
        </p>
      ))}
      {chosenIds.length > 0 && (
        <div
          className="vo-board__selection"
          role="toolbar"
          aria-label={T.selected(chosenIds.length)}
        >
          <span>{T.selected(chosenIds.length)}</span>
          <Button size="sm" onClick={() => setChosen(new Set(ids))}>
            {T.selectAll}
          </Button>
          <Button size="sm" disabled={busy} onClick={() => onSelection("animation")}>
            {T.animation.selection}
          </Button>
          <Button size="sm" disabled={busy} onClick={() => onSelection("card")}>
            {T.picture.cardAi}
          </Button>
          <Button size="sm" disabled={busy} onClick={() => onSelection("replace")}>
            {T.newPicture}
          </Button>
          <Button size="sm" disabled={busy} onClick={() => onSelection("own")}>
            {T.ownFootage.action}
          </Button>
          <Button size="sm" disabled={busy} onClick={() => onSelection("screen")}>
            {T.screen.selection}
          </Button>
          <Button size="sm" onClick={() => setChosen(new Set())}>
            {T.clearSelection}
          </Button>
        </div>
      )}
      <div className="vo-board__body">
        <ol
          className="vo-board__scenes"
          aria-label={T.scenes}
          onPointerOver={(e) => {
            const card = (e.target as HTMLElement).closest?.("[data-scene]");
            hovered.current = card?.getAttribute("data-scene") ?? null;
          }}
          onPointerLeave={() => (hovered.current = null)}
        >
          {scenes.map((scene, i) => (
            <SceneCard
              key={String(scene.id)}
              scene={scene}
              index={i}
              count={scenes.length}
              timing={timings[i]}
              clip={clip}
              channel={channel}
              ratio={ratio}
              folder={folder}
              busy={busy}
              voiceReady={!!voice.config}
              keyOf={keyOf}
              chosen={chosen.has(String(scene.id))}
              mixed={mixed}
              playing={playing === scene.id}
              animation={sceneAnimations.get(animationKey(project.id, clip.id, String(scene.id)))}
              handlers={handlers}
            />
          ))}
        </ol>
        <Button
          disabled={busy}
          onClick={() => {
            const added = addScene(scenes);
            focusRef.current = String(added.scenes[added.at]!.id);
            setScenes(added.scenes, T.added(added.at + 1));
          }}
        >
          {T.addScene}
        </Button>
        {preview && (
          <aside className="vo-board__preview">
            {musicName && (
              <p>
                {T.musicLine(musicName)}
                <Link
                  to={projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`)}
                >
                  {T.changeMusic}
                </Link>
              </p>
            )}
            <VoiceoverPreview
              project={project}
              channel={channel}
              clip={clip}
              ratio={ratio}
              play={play}
              onScene={setPlaying}
            />
            <Button size="sm" onClick={() => setPreview(false)}>
              {T.hidePreview}
            </Button>
          </aside>
        )}
      </div>
      {dialogs}
      {voiceChooser}
      {animFor && (
        <SceneAnimationDialog
          ctx={ctx}
          sceneId={animFor}
          onClose={() => setAnimFor(null)}
          onUse={(result, how) => applyAnimation(clip.id, animFor, result, how)}
        />
      )}
      {confirm && (
        <ConfirmAnimation
          count={confirm.ids.length}
          skipped={confirm.skipped}
          onCancel={() => setConfirm(null)}
          onStart={() => {
            setConfirm(null);
            startAnimations(confirm.ids);
          }}
        />
      )}
    </div>
  );
}

export function JobList({
  jobs,
  onCancel,
  onDismiss,
}: {
  jobs: readonly Job[];
  onCancel(id: string): void;
  onDismiss(id: string): void;
}) {
  return (
    <div className="vo-board__jobs">
      {jobs.map((job) =>
        job.status === "running" ? (
          <JobProgressRow key={job.id} job={job} onCancel={() => onCancel(job.id)} />
        ) : job.status === "error" && job.error ? (
          <ErrorBox key={job.id} error={job.error} onDismiss={() => onDismiss(job.id)} />
        ) : job.message ? (
          <p key={job.id} role="status" className="vo-board__done" data-job-kind={job.kind}>
            {job.label}: {job.message}
          </p>
        ) : null,
      )}
    </div>
  );
}
