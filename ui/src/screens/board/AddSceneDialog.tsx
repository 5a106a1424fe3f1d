// The add-scene dialog: ticked sentences from any clip, or a stretch of a picture clip, and the
// scene's beat. It hands the new scene to the screen, which inserts it as one step of history.
import { type ReactNode, useMemo, useState } from "react";
import {
  ADD_SCENE_TEXTS as T,
  AI_FIND_TEXTS as A,
  applyFound,
  usedByScene,
  STANDARD_BEATS,
  MAX_TYPED_BEAT,
  defaultPictureRange,
  duplicateOf,
  footerLine,
  newSceneOf,
  pictureRangeOk,
  pictureTime,
  plannedLength,
  plannedScene,
  sceneSources,
} from "../../lib/board/addScene";
import type { ReplanContext } from "../../lib/cut/replan";
import type { ScenePlan } from "../../lib/cut/types";
import { addScene, sceneNumbersOfPhrases, type NewScene } from "../../lib/cut/edits";
import type { Clip, FootageItem } from "../../lib/project/types";
import type { Phrase } from "../../lib/thai";
import { assetUrl } from "../../bridge/assets";
import { Button, OverlayPanel } from "../../ui";
import {
  findScene,
  sceneFindModelRequest,
  SCENE_FIND_EXPECTED_OUTPUT,
  SCENE_FIND_TASK,
  type SceneFindRequest,
} from "../../lib/story/stepTasks";
import { AiCostLine } from "../shared/AiCostLine";
import { requestEstimate } from "../shared/cost";
import { errorText } from "../../bridge/errors";
import { limitField } from "../../lib/thai/graphemes";

const clock = (sec: number): string => {
  const s = Math.max(0, Math.floor(sec));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
};

export interface AddSceneDialogProps {
  /** Insert after this scene (its id and 1-based number); at the end when absent. */
  after?: { id: string; number: number };
  footage: readonly FootageItem[];
  phrases: readonly Phrase[];
  /** Phrase id → number of the scene of this clip that already uses it. */
  used: Readonly<Record<string, number>>;
  /** The channel and project context the AI's scene search reads. */
  context: string;
  onAdd(scene: NewScene): void;
  onClose(): void;
  /** The new scene as the clip's cutting rules play it (its length and preview ranges). */
  plan?(scene: NewScene): ScenePlan | null;
  /** The scene player over a planned scene's ranges. */
  renderPreview?(plan: ScenePlan): ReactNode;
}

export function AddSceneDialog(props: AddSceneDialogProps) {
  const sources = useMemo(
    () => sceneSources(props.footage, props.phrases),
    [props.footage, props.phrases],
  );
  const [sourceId, setSourceId] = useState<string | undefined>(sources[0]?.item.id);
  const [ticked, setTicked] = useState<string[]>([]);
  const [ranges, setRanges] = useState<Record<string, { start: number; end: number }>>({});
  const [beat, setBeat] = useState<string>("POINT");
  const [typing, setTyping] = useState(false);
  const [typed, setTyped] = useState("");
  const [mode, setMode] = useState<"words" | "ai">("words");
  const [ask, setAsk] = useState("");
  const [finding, setFinding] = useState(false);
  const [reason, setReason] = useState<string | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  const speechSources = sources.filter((s) => !s.picture);

  // The request also lists the phrases already in the cut, so that the AI avoids them.
  const findRequest = (request: string): SceneFindRequest => ({
    context: props.context,
    request,
    footage: speechSources.map((s) => ({
      sourceId: s.item.id,
      name: s.item.name,
      phrases: s.phrases,
    })),
    usedByScene: usedByScene(props.used),
  });

  const find = async () => {
    if (finding || !ask.trim() || speechSources.length === 0) return;
    setFinding(true);
    setReason(null);
    setFailed(null);
    try {
      const found = await findScene(findRequest(ask));
      const next = applyFound(found, sources);
      setTicked(next.ticked);
      if (next.sourceId) setSourceId(next.sourceId);
      if (next.beat) {
        setTyping(false);
        setBeat(next.beat);
      } else if (next.typed) {
        setTyping(true);
        setTyped(next.typed);
      }
      setReason(found.reason);
    } catch (error) {
      setFailed(errorText(error));
    } finally {
      setFinding(false);
    }
  };

  const source = sources.find((s) => s.item.id === sourceId);
  const pictureRange =
    source?.picture === true ? (ranges[source.item.id] ?? defaultPictureRange(source.item)) : null;
  const picture =
    source?.picture && pictureRange ? { clipId: source.item.id, ...pictureRange } : null;
  const chosenBeat = typing ? typed : beat;
  const wanted = newSceneOf(props.after?.id, chosenBeat, ticked, picture);
  const wantedKey = JSON.stringify(wanted);
  const planned = useMemo(
    () => (props.plan && (wanted.phraseIds || wanted.visual) ? props.plan(wanted) : null),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [wantedKey, props.plan],
  );
  // The length after the clip's cutting rules when the screen can plan it, else the raw material.
  const sec = props.plan
    ? planned
      ? planned.outEnd - planned.outStart
      : 0
    : plannedLength(ticked, props.phrases, picture);
  const [previewing, setPreviewing] = useState(false);

  const toggle = (id: string) =>
    setTicked((t) => (t.includes(id) ? t.filter((x) => x !== id) : [...t, id]));
  const setRange = (key: "start" | "end", text: string) => {
    if (!source || !pictureRange) return;
    const duration = Number(source.item.media?.durationSec) || 0;
    const value = pictureTime(Number(text), duration);
    setRanges((r) => ({ ...r, [source.item.id]: { ...pictureRange, [key]: value } }));
  };

  return (
    <OverlayPanel
      open
      variant="modal"
      width={640}
      title={T.title}
      description={props.after ? T.after(props.after.number) : T.atEnd}
      onClose={props.onClose}
      footer={
        <div className="sb-add__footer">
          <span className="muted" data-add-footer="">
            {footerLine(ticked.length, !!picture, sec)}
          </span>
          {props.renderPreview && (
            <Button disabled={!planned} onClick={() => setPreviewing((on) => !on)}>
              {previewing && planned ? T.hidePreview : T.preview}
            </Button>
          )}
          <Button onClick={props.onClose}>{T.cancel}</Button>
          <Button variant="primary" disabled={!(sec > 0)} onClick={() => props.onAdd(wanted)}>
            {T.add}
          </Button>
        </div>
      }
    >
      {previewing && planned && props.renderPreview && (
        <div className="sb-add__preview">{props.renderPreview(planned)}</div>
      )}
      {sources.length === 0 ? (
        <p className="muted">{T.none}</p>
      ) : (
        <div className="sb-add">
          <div role="radiogroup" className="sb-add__modes">
            {(["words", "ai"] as const).map((m) => (
              <button
                key={m}
                type="button"
                role="radio"
                aria-checked={mode === m}
                className={`chip${mode === m ? " is-on" : ""}`}
                onClick={() => setMode(m)}
              >
                {m === "words" ? T.modeWords : T.modeAi}
              </button>
            ))}
          </div>
          {mode === "ai" && (
            <div className="sb-add__ai">
              <textarea
                aria-label={T.modeAi}
                placeholder={A.placeholder}
                value={ask}
                onChange={(e) => setAsk(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === "Enter" && !e.shiftKey) {
                    e.preventDefault();
                    void find();
                  }
                }}
              />
              <Button
                size="sm"
                disabled={finding || !ask.trim() || speechSources.length === 0}
                onClick={() => void find()}
              >
                {finding ? A.finding : A.find}
              </Button>
              <AiCostLine
                costKey={
                  speechSources.length > 0
                    ? JSON.stringify([ask.trim(), speechSources.map((s) => s.item.id), props.used])
                    : null
                }
                price={(models) =>
                  requestEstimate(
                    models,
                    sceneFindModelRequest(findRequest(ask)),
                    SCENE_FIND_TASK.id,
                    SCENE_FIND_EXPECTED_OUTPUT,
                  )
                }
              />
              {speechSources.length === 0 && <p className="muted">{A.needSpeech}</p>}
              {reason && <p className="muted">{reason}</p>}
              {failed && (
                <p className="sb-add__error" role="alert">
                  {failed}
                </p>
              )}
            </div>
          )}
          <div className="sb-add__sources" role="listbox" aria-label={T.modeWords}>
            {sources.map((s) => {
              const k = s.phrases.filter((p) => ticked.includes(p.id)).length;
              const poster = s.item.media?.poster;
              return (
                <button
                  key={s.item.id}
                  type="button"
                  role="option"
                  aria-selected={s.item.id === sourceId}
                  className={`sb-add__source${s.item.id === sourceId ? " is-selected" : ""}`}
                  onClick={() => setSourceId(s.item.id)}
                >
                  {poster && <img src={assetUrl(poster)} alt="" width={64} />}
                  <strong>{s.item.name}</strong>
                  <span className="muted">
                    {s.picture ? T.pictureCard : T.phraseCount(s.phrases.length)}
                    {k > 0 ? T.picked(k) : ""}
                  </span>
                </button>
              );
            })}
          </div>
          {source && !source.picture && (
            <fieldset className="sb-add__phrases">
              <legend>
                {T.tick}{" "}
                <Button size="sm" variant="ghost" onClick={() => setTicked([])}>
                  {T.clear}
                </Button>
              </legend>
              {source.phrases.map((p) => (
                <label key={p.id} className="sb-add__phrase">
                  <input
                    type="checkbox"
                    checked={ticked.includes(p.id)}
                    onChange={() => toggle(p.id)}
                  />
                  <span className="muted">{clock(p.start)}</span> <span>{p.text}</span>
                  {props.used[p.id] !== undefined && (
                    <span className="muted"> {T.usedIn(props.used[p.id]!)}</span>
                  )}
                </label>
              ))}
            </fieldset>
          )}
          {source?.picture && pictureRange && (
            <fieldset className="sb-add__range">
              <legend>
                {T.pictureRange}{" "}
                <span className="muted">{T.long(source.item.media?.durationSec ?? 0)}</span>
              </legend>
              <label>
                {T.start}{" "}
                <input
                  type="number"
                  min={0}
                  max={source.item.media?.durationSec ?? 0}
                  step={0.1}
                  value={pictureRange.start}
                  onChange={(e) => setRange("start", e.target.value)}
                />
              </label>
              <label>
                {T.end}{" "}
                <input
                  type="number"
                  min={0}
                  max={source.item.media?.durationSec ?? 0}
                  step={0.1}
                  value={pictureRange.end}
                  onChange={(e) => setRange("end", e.target.value)}
                />
              </label>
              {!pictureRangeOk(pictureRange.start, pictureRange.end) && (
                <p className="sb-add__error" role="alert">
                  {T.endTooSoon}
                </p>
              )}
            </fieldset>
          )}
          <div className="sb-add__beats" role="group" aria-label={T.beat}>
            {STANDARD_BEATS.map((b) => (
              <button
                key={b}
                type="button"
                className={`chip${!typing && beat === b ? " is-on" : ""}`}
                aria-pressed={!typing && beat === b}
                onClick={() => {
                  setTyping(false);
                  setBeat(b);
                }}
              >
                {b}
              </button>
            ))}
            <button
              type="button"
              className={`chip${typing ? " is-on" : ""}`}
              aria-pressed={typing}
              onClick={() => setTyping(true)}
            >
              {T.typeOwn}
            </button>
            {typing && (
              <input
                type="text"
                placeholder={T.typePlaceholder}
                aria-label={T.typeOwn}
                value={typed}
                onChange={(e) => setTyped(limitField(typed, e.target, MAX_TYPED_BEAT))}
              />
            )}
          </div>
        </div>
      )}
    </OverlayPanel>
  );
}

/**
 * The screen's side of adding and duplicating: the dialog while it is open, and both edits
 * through the cut tools' `arrange`, so each is one labelled step of the project's history.
 */
export function useSceneAdder(opts: {
  clip: Clip;
  footage: readonly FootageItem[];
  phrases: readonly Phrase[];
  context: string;
  arrange(change: (c: Clip) => Clip, label: string, then?: () => void): void;
  onAdded(sceneId: string): void;
  /** The clip's speech and channel, to plan the new scene as the clip's cutting rules would. */
  planning?: ReplanContext | null;
  renderPreview?(plan: ScenePlan): ReactNode;
}) {
  // Open with the scene it follows, or `{}` for the end of the clip.
  const [open, setOpen] = useState<{ after?: { id: string; number: number } } | null>(null);
  const planning = opts.planning;
  const plan = useMemo(
    () =>
      planning && opts.clip.board
        ? (wanted: NewScene) => plannedScene(opts.clip, wanted, planning)
        : undefined,
    [opts.clip, planning],
  );
  const insert = (wanted: NewScene, label: string) => {
    let id = "";
    opts.arrange(
      (c) => {
        const out = addScene(c, wanted, opts.phrases);
        id = out.sceneId;
        return out.clip;
      },
      label,
      () => id && opts.onAdded(id),
    );
  };
  const numberAfter = (id: string | undefined): number => {
    const list = opts.clip.scenes ?? [];
    const k = id === undefined ? -1 : list.findIndex((s) => s.id === id);
    return (k < 0 ? list.length : k + 1) + 1;
  };
  return {
    openAfter: (id: string, number: number) => setOpen({ after: { id, number } }),
    openAtEnd: () => setOpen({}),
    duplicate: (id: string, number: number) => {
      const scene = opts.clip.board?.scenes.find((s) => s.id === id);
      if (scene) insert(duplicateOf(scene), T.duplicated(number));
    },
    dialog: open && (
      <AddSceneDialog
        key={open.after?.id ?? ""}
        {...(open.after ? { after: open.after } : {})}
        footage={opts.footage}
        phrases={opts.phrases}
        used={sceneNumbersOfPhrases(opts.clip)}
        context={opts.context}
        onClose={() => setOpen(null)}
        {...(plan ? { plan } : {})}
        {...(opts.renderPreview ? { renderPreview: opts.renderPreview } : {})}
        onAdd={(scene) => {
          setOpen(null);
          insert(scene, T.added(numberAfter(scene.after)));
        }}
      />
    ),
  };
}
