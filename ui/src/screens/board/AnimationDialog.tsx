// The scene animation dialog: what the creator wants (words, reference pictures, free mode, theme,
// pattern or saved style, continuity with the previous animated scene), the run with its stage,
// the concepts the AI offered, versions, revisions by request, tweaks made by hand without the AI,
// saving the page as a channel style, and using the result on the scene. The run lives in the
// page's store of scene animations, so closing the dialog does not stop it.
import { type ClipboardEvent, useEffect, useMemo, useState } from "react";
import { errorText, filesWritePng, isInShell, openDialog } from "../../bridge";
import { importReferenceImage, readAnimationSource } from "../../bridge/animation";
import { assetUrl } from "../../bridge/assets";
import { coverFrame } from "../../bridge/covers";
import { thAnim } from "../../i18n/thAnim";
import { estimateCostFromTokens } from "../../lib/ai/cost";
import {
  type AnimationContext,
  type AnimationRequest,
  animationSetup,
  applyTexts,
  type Concept,
  draftSource,
  editableTexts,
  estimateAnimation,
  extractTweaks,
  makeAnimation,
  type MakeResult,
  MOTION_RECIPES,
  newStyleId,
  RECIPES,
  renderAnimationSource,
  resolveAnimationTheme,
  resolveSavedStyles,
  type SavedStyle,
  THEME_PRESETS,
  themePreset,
  TWEAK_COLOUR_LABELS,
  TWEAK_COLOURS,
  type TweakColour,
  withTweaks,
} from "../../lib/animation";
import { type AnimationJob, type MakeFn, type UseResult } from "../../lib/animation/jobs";
import type { Ratio } from "../../lib/project/types";
import { Button, OverlayPanel } from "../../ui";
import { useAiFacts } from "../shared/aiFacts";
import { useAiCost } from "../shared/cost";
import { pngData } from "../shared/pngData";
import { useProjectFolder } from "../preview/usePreviewServices";
import { CostLine } from "../shared/StatusWidgets";
import { sceneAnimations, useSceneAnimation } from "../../app/sceneAnimations";
import "./animation.css";

const T = thAnim.dialog;
const J = thAnim.jobs;
const GUIDANCE_PREF = "zorvik.pref.animation.guidance";
const MAX_GUIDANCE = 600;
const MAX_PICTURES = 3;
const PICTURE_EXTENSIONS = ["png", "jpg", "jpeg", "webp"];

export interface AnimationDialogProps {
  open: boolean;
  onClose(): void;
  jobKey: string;
  /** "ฉาก N". */
  label: string;
  context: AnimationContext;
  line: string;
  before?: string;
  after?: string;
  beat?: string;
  durationSec: number;
  ratio: Ratio;
  projectId: string;
  /** The animation the scene shows now. */
  existing?: { path: string; htmlRelPath: string };
  /** The nearest earlier scene with an animation, for continuity. */
  previous?: { htmlRelPath: string; label: string };
  neighbours?: readonly { label: string; concept: string }[];
  clip?: { startSec: number; totalSec: number };
  motionLead?: number;
  onSaveStyle?(style: SavedStyle): void;
  onUse: UseResult;
}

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

/** The concept's title of a result, for its version label. */
const titleOf = (made: MakeResult) =>
  made.draft.concept?.concepts[made.draft.concept.pick]?.title ?? "";

function notesOf(made: MakeResult, revising: boolean): string {
  const notes: string[] = [];
  if (made.draft.fallback) notes.push(T.fallbackNote(made.draft.reason));
  else if (revising && made.draft.reason) notes.push(T.revisionFailed(made.draft.reason));
  if (made.reviewed === "fixed") notes.push(T.reviewFixed);
  notes.push(...made.draft.notes);
  return notes.join(" · ");
}

export function AnimationDialog(props: AnimationDialogProps) {
  const job = useSceneAnimation(props.jobKey);
  const { onClose } = props;
  const close = () => {
    sceneAnimations.close(props.jobKey);
    onClose();
  };
  useEffect(() => {
    if (props.open) sceneAnimations.open(props.jobKey, props.label, props.onUse);
    // Opening takes the latest way to apply a result.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.open, props.jobKey]);
  if (!props.open) return null;
  return <DialogBody {...props} job={job} onClose={close} />;
}

function DialogBody(props: AnimationDialogProps & { job: AnimationJob | undefined }) {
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
  const inApp = isInShell();

  const savedStyles = useMemo(
    () => resolveSavedStyles(channel?.style?.animationStyles),
    [channel?.style?.animationStyles],
  );
  const channelTheme = themePreset(resolveAnimationTheme(channel?.style?.animationTheme).preset);
  const themeName = themeId ? themePreset(themeId).name : channelTheme.name;

  const baseRequest = (): AnimationRequest => {
    const saved = pattern.startsWith("saved:")
      ? savedStyles.find((s) => `saved:${s.id}` === pattern)
      : undefined;
    return {
      context: props.context,
      line: props.line,
      ...(props.before ? { before: props.before } : {}),
      ...(props.after ? { after: props.after } : {}),
      ...(props.beat ? { beat: props.beat } : {}),
      durationSec: props.durationSec,
      ratio: props.ratio,
      projectDir: projectDir ?? "",
      ...(props.clip ? { clip: props.clip } : {}),
      ...(props.neighbours ? { neighbours: props.neighbours } : {}),
      ...(props.motionLead !== undefined ? { motionLead: props.motionLead } : {}),
      ...(guidance.trim() ? { guidance: guidance.trim().slice(0, MAX_GUIDANCE) } : {}),
      ...(canSee && pictures.length > 0 ? { images: pictures } : {}),
      ...(free ? { free: true } : {}),
      ...(free && noTheme ? { noTheme: true } : {}),
      ...(themeId && !(free && noTheme) ? { themeId } : {}),
      ...(saved ? { styleRef: { name: saved.name, source: saved.source } } : {}),
      ...(pattern && !saved ? { recipe: pattern } : {}),
    };
  };

  const estimateKey = `${props.jobKey}|${props.line}|${guidance}|${pattern}|${themeId}|${free}|${noTheme}`;
  const cost = useAiCost(estimateKey, (models) => {
    if (!models.animation) return null;
    const estimate = estimateAnimation(baseRequest());
    return estimateCostFromTokens(models.animation, estimate.inputTokens, estimate.outputTokens);
  });

  // The current page: the shown result's, else the scene's own animation (read once).
  const [existingSource, setExistingSource] = useState<string | null>(null);
  useEffect(() => {
    if (!props.existing || !projectDir || result) return;
    let live = true;
    void readAnimationSource(projectDir, props.existing.htmlRelPath).then(
      (source) => live && setExistingSource(source),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [props.existing, projectDir, result]);
  const currentSource = result ? draftSource(result.draft) : existingSource;

  const item = (input: AnimationRequest) => ({
    key: props.jobKey,
    label: props.label,
    input,
    onUse: props.onUse,
  });

  const generate = async (kind: "made" | "redo" | "idea", concept?: Concept) => {
    if (!projectDir) return;
    if (guidance.trim()) writePref(guidance.trim());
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
    if (guidance.trim()) writePref(guidance.trim());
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

  const attach = async () => {
    if (!projectDir) return;
    const chosen = await openDialog({
      title: T.attachTitle,
      multiple: true,
      filters: [{ name: T.pictures, extensions: PICTURE_EXTENSIONS }],
    }).catch(() => null);
    for (const path of (chosen ?? []).slice(0, MAX_PICTURES)) await addPicture(path);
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
    const name = Array.from(styleName.trim() || T.styleDefaultName(thaiDate()))
      .slice(0, 40)
      .join("");
    const at = Math.round(result.video.durationSec * 0.7 * 100) / 100;
    const thumbnail = await coverFrame(result.video.path, at, 240).catch(() => undefined);
    props.onSaveStyle({
      id: newStyleId(),
      name,
      source: draftSource(result.draft),
      ...(thumbnail && thumbnail.length <= 120000 ? { thumbnail } : {}),
      ...(guidance.trim() ? { prompt: guidance.trim().slice(0, MAX_GUIDANCE) } : {}),
      createdAt: Date.now(),
    });
    setStyleName("");
    setNotice(T.styleSaved(name));
  };

  const videoPath = result?.video.path ?? props.existing?.path;
  const previewWidth = props.ratio === "16:9" ? 360 : 220;
  const concepts = result?.draft.concept?.concepts ?? [];
  const versions = job?.versions ?? [];
  const cur = job?.cur ?? -1;

  const footer = (
    <div className="anim-footer">
      <CostLine text={cost.text ? T.perCall(cost.text) : null} stub={cost.stub} />
      {working && <Button onClick={() => sceneAnimations.cancel(props.jobKey)}>{T.cancel}</Button>}
      {(result || props.existing) && (
        <Button disabled={working || !inApp || !projectDir} onClick={() => void generate("redo")}>
          {T.redo}
        </Button>
      )}
      {result ? (
        <Button
          variant="primary"
          disabled={working}
          onClick={() => {
            if (sceneAnimations.use(props.jobKey)) props.onClose();
          }}
        >
          {T.use}
        </Button>
      ) : (
        <Button
          variant="primary"
          disabled={working || !inApp || !projectDir}
          onClick={() => void generate("made")}
        >
          {T.create}
        </Button>
      )}
    </div>
  );

  return (
    <OverlayPanel
      open
      variant="modal"
      width={760}
      title={T.title}
      description={T.description(props.ratio, props.durationSec, themeName, channel?.name ?? "")}
      onClose={props.onClose}
      footer={footer}
    >
      <div className="anim-dialog" onPaste={onPaste}>
        <p>{T.thisScene(props.line)}</p>
        <div className="anim-preview" style={{ width: previewWidth }}>
          {videoPath && !working ? (
            <video
              key={videoPath}
              src={assetUrl(videoPath)}
              muted
              loop
              autoPlay
              playsInline
              width={previewWidth}
            />
          ) : working && job ? (
            <div role="status">
              <p>{job.stage.text || T.working}</p>
              <div className="anim-bar">
                <i style={{ width: `${Math.max(4, job.stage.pct)}%` }} />
              </div>
            </div>
          ) : job?.status === "error" ? (
            <p className="muted">{T.noAnimation}</p>
          ) : (
            <p className="muted">{T.hint}</p>
          )}
        </div>
        {!inApp && <p className="muted">{T.onlyInApp}</p>}

        <label className="field">
          <span className="field__label">{T.guidance}</span>
          <textarea
            className="field__input"
            maxLength={MAX_GUIDANCE}
            placeholder={T.guidancePlaceholder}
            value={guidance}
            onChange={(e) => setGuidance(e.target.value)}
          />
        </label>

        <div className="anim-pictures">
          <Button
            size="sm"
            disabled={!inApp || pictures.length >= MAX_PICTURES}
            title={T.attachTip}
            onClick={() => void attach()}
          >
            {T.attach}
          </Button>
          {pictures.map((path) => (
            <span key={path} className="anim-picture">
              <img src={assetUrl(path)} alt="" />
              <button
                type="button"
                aria-label={T.removePicture}
                onClick={() => setPictures((list) => list.filter((p) => p !== path))}
              >
                ×
              </button>
            </span>
          ))}
          {pictures.length > 0 && !canSee && <p className="muted">{T.noVision}</p>}
        </div>

        <label className="switch" title={T.freeTip}>
          <input type="checkbox" checked={free} onChange={(e) => setFree(e.target.checked)} />{" "}
          {T.free}
        </label>
        {free && (
          <label className="switch">
            <input
              type="checkbox"
              checked={noTheme}
              onChange={(e) => setNoTheme(e.target.checked)}
            />{" "}
            {T.noTheme}
          </label>
        )}
        <div className="anim-selects">
          <label className="field">
            <span className="field__label">{T.theme}</span>
            <select
              className="field__input"
              value={themeId}
              disabled={free && noTheme}
              onChange={(e) => setThemeId(e.target.value)}
            >
              <option value="">{T.channelTheme(channelTheme.name)}</option>
              {THEME_PRESETS.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.name}
                </option>
              ))}
            </select>
          </label>
          <label className="field">
            <span className="field__label">{T.recipe}</span>
            <select
              className="field__input"
              value={pattern}
              onChange={(e) => setPattern(e.target.value)}
            >
              <option value="">{free ? T.recipeFree : T.recipeAuto}</option>
              {savedStyles.map((s) => (
                <option key={s.id} value={`saved:${s.id}`}>
                  {T.savedStyle(s.name)}
                </option>
              ))}
              {RECIPES.map((r) => (
                <option key={r.id} value={r.id}>
                  {thAnim.recipes[r.id] ?? MOTION_RECIPES.find((m) => m.id === r.id)?.name ?? r.id}
                </option>
              ))}
            </select>
          </label>
        </div>
        {props.previous && (
          <label className="switch">
            <input
              type="checkbox"
              checked={continuePrevious}
              onChange={(e) => setContinuePrevious(e.target.checked)}
            />{" "}
            {T.continuePrevious(props.previous.label)}
          </label>
        )}

        {result && concepts.length > 1 && (
          <div className="anim-ideas" role="group" aria-label={T.ideas}>
            <span className="field__label">{T.ideas}</span>
            {concepts.map((c, i) => (
              <button
                key={i}
                type="button"
                className="chip"
                aria-pressed={i === result.draft.concept?.pick}
                title={[c.metaphor, c.motion].filter(Boolean).join(" · ")}
                disabled={working}
                onClick={() => void generate("idea", c)}
              >
                {c.title || c.metaphor}
              </button>
            ))}
          </div>
        )}

        {versions.length > 0 && (
          <div className="anim-versions">
            <button
              type="button"
              className="btn btn-sm btn-ghost"
              aria-label={T.previousVersion}
              disabled={cur <= 0 || working}
              onClick={() => sceneAnimations.show(props.jobKey, cur - 1)}
            >
              ‹
            </button>
            <span>{T.version(cur + 1, versions.length)}</span>
            <button
              type="button"
              className="btn btn-sm btn-ghost"
              aria-label={T.nextVersion}
              disabled={cur >= versions.length - 1 || working}
              onClick={() => sceneAnimations.show(props.jobKey, cur + 1)}
            >
              ›
            </button>
            <ol>
              {versions.map((v, i) => (
                <li key={i} aria-current={i === cur ? "true" : undefined}>
                  {i + 1}. {v.label}
                </li>
              ))}
            </ol>
          </div>
        )}

        <form
          className="anim-revise"
          onSubmit={(e) => {
            e.preventDefault();
            revise();
          }}
        >
          <label className="field">
            <span className="field__label">{T.revise}</span>
            <input
              className="field__input"
              placeholder={T.revisePlaceholder}
              value={instruction}
              onChange={(e) => setInstruction(e.target.value)}
            />
          </label>
          <Button
            type="submit"
            size="sm"
            disabled={
              working || !instruction.trim() || !inApp || !(result || props.existing) || !projectDir
            }
          >
            {T.sendRevision}
          </Button>
        </form>

        {currentSource && (
          <ManualTweaks
            key={`${props.jobKey}:${cur}:${currentSource.length}`}
            source={currentSource}
            palette={animationSetup(baseRequest()).palette}
            disabled={working || !inApp || !projectDir}
            onApply={applyManual}
          />
        )}

        {result && props.onSaveStyle && (
          <div className="anim-style">
            <label className="field">
              <span className="field__label">{T.styleName}</span>
              <input
                className="field__input"
                maxLength={40}
                placeholder={T.styleNamePlaceholder}
                value={styleName}
                onChange={(e) => setStyleName(e.target.value)}
              />
            </label>
            <Button size="sm" disabled={working} onClick={() => void saveStyle()}>
              {T.saveStyle}
            </Button>
          </div>
        )}

        {(job?.note || notice) && (
          <p className={job?.status === "error" ? "anim-note is-error" : "anim-note"} role="status">
            {[job?.note, notice].filter(Boolean).join(" · ")}
          </p>
        )}
        <p className="muted anim-tip">{T.tip}</p>
      </div>
    </OverlayPanel>
  );
}

/** The page's texts, colours and speed, changed by hand and rendered again without the AI. */
function ManualTweaks(props: {
  source: string;
  palette: { accent: string; highlight: string; bg: string; fg: string };
  disabled: boolean;
  onApply(fragment: string): void;
}) {
  const slots = useMemo(() => editableTexts(props.source), [props.source]);
  const initial = useMemo(() => extractTweaks(props.source).value, [props.source]);
  const [texts, setTexts] = useState<Record<string, string>>(() =>
    Object.fromEntries(slots.map((s) => [s.key, s.text])),
  );
  const [colours, setColours] = useState<Partial<Record<TweakColour, string>>>(
    () => initial.colors ?? {},
  );
  const [speed, setSpeed] = useState(initial.speed ?? 1);
  return (
    <details className="anim-manual">
      <summary>{T.manual}</summary>
      {slots.map((slot) => (
        <label key={slot.key} className="field">
          <span className="field__label">{slot.key}</span>
          <input
            className="field__input"
            maxLength={200}
            value={texts[slot.key] ?? ""}
            onChange={(e) => setTexts((t) => ({ ...t, [slot.key]: e.target.value }))}
          />
        </label>
      ))}
      <div className="anim-colours">
        {TWEAK_COLOURS.map((role) => (
          <span key={role} className="anim-colour">
            <label>
              {TWEAK_COLOUR_LABELS[role]}{" "}
              <input
                type="color"
                value={(colours[role] ?? props.palette[role]).slice(0, 7)}
                onChange={(e) =>
                  setColours((c) => ({ ...c, [role]: e.target.value.toUpperCase() }))
                }
              />
            </label>
            {colours[role] && (
              <button
                type="button"
                className="link"
                onClick={() =>
                  setColours((c) => {
                    const next = { ...c };
                    delete next[role];
                    return next;
                  })
                }
              >
                {T.resetColour}
              </button>
            )}
          </span>
        ))}
      </div>
      <label className="field">
        <span className="field__label">
          {T.speed} {speed.toFixed(1)}×
        </span>
        <input
          type="range"
          min={0.5}
          max={2}
          step={0.1}
          value={speed}
          onChange={(e) => setSpeed(Number(e.target.value))}
        />
      </label>
      <Button
        size="sm"
        disabled={props.disabled}
        onClick={() =>
          props.onApply(withTweaks(applyTexts(props.source, texts), { colors: colours, speed }))
        }
      >
        {T.applyManual}
      </Button>
    </details>
  );
}
