// The word editor of the storyboard ("แก้จากคำพูด"): the clip's words scene by scene, struck
// through where they are cut; selecting words and pressing Delete cuts them, "เอากลับ" restores
// them, and one-press tools cut fillers and retakes. Every change goes through the cut tools as
// one labelled step of the project's history.
import { type KeyboardEvent, type PointerEvent, useEffect, useMemo, useRef, useState } from "react";
import { thBoard } from "../../i18n/thBoard";
import {
  cutSelection,
  editorModel,
  joinEditorWords,
  manualWordCuts,
  moveSelection,
  needsSpace,
  playingWord,
  quoted,
  restoreSelection,
  selectedWords,
  spanSec,
  withoutManualCuts,
  type EditorWord,
  type Selection,
} from "../../lib/board/wordEdit";
import { clock } from "../../lib/cut/replan";
import { clipCutOptions, manualKey } from "../../lib/cut/levels";
import type { ManualCut, PlanScene, PlanSpeech } from "../../lib/cut/types";
import type { Channel, Clip, ClipTightness } from "../../lib/project/types";
import { reviewMap, suggestFillerCuts, suggestRetakes, whisperFillerHint } from "../../lib/review";
import { findRetakes } from "../../lib/thai";
import { Button } from "../../ui";
import { contextSpots, heardSpots } from "../../lib/board/contextSpots";
import { AiCostLine } from "../shared/AiCostLine";
import { smoothPricer } from "./costs";

const T = thBoard.words;

export interface WordEditorProps {
  projectId: string;
  channel: Channel | null;
  clip: Clip;
  speech: PlanSpeech;
  /** The preview's clock (output time), for the playing word. */
  clock: number | null;
  onSeek(t: number): void;
  onPlayFrom(t: number): void;
  /** Writes the clip's cut record as one labelled step. */
  setTightness(tightness: ClipTightness, label: string): Promise<void>;
  canUndo: boolean;
  onUndo(): void;
  disabled?: boolean;
  /** Asks the AI which context-dependent words to cut (one labelled step when it cuts any). */
  aiDelete?(): Promise<{ count: number; label: string }>;
}

const AI_LOOK = {
  button: (n: number) => `AI ดู แบบ/คือ ${n}`,
  aria: (n: number) => `ให้ AI ดูคำอย่าง แบบ / คือ (${n} จุด)`,
  reading: "AI กำลังอ่าน…",
};

interface Status {
  text: string;
  warning: boolean;
  /** A warning that goes with a done operation (retakes left because they are a whole scene). */
  note?: string;
}

export function WordEditor(props: WordEditorProps) {
  const { clip, speech, channel } = props;
  const scenes = (clip.board?.scenes ?? []) as PlanScene[];
  const ctx = useMemo(
    () => ({ phrases: speech.phrases, transcripts: speech.transcripts, clip, channel }),
    [speech, clip, channel],
  );
  const map = useMemo(() => reviewMap(scenes, null, ctx), [scenes, ctx]);
  const model = useMemo(() => editorModel(map), [map]);
  const [sel, setSel] = useState<Selection | null>(null);
  const [status, setStatus] = useState<Status | null>(null);
  const dragging = useRef(false);
  const area = useRef<HTMLDivElement>(null);
  const tightness: ClipTightness = clip.tightness ?? {
    level: clipCutOptions(clip, channel).level,
  };
  const words = selectedWords(model, sel);
  const heardSel = words.filter((w) => w.heard);
  const cutSel = words.filter((w) => !w.heard);
  const playing = playingWord(model, props.clock);
  const manual = manualWordCuts(clip.tightness, speech.transcripts);
  const fillers = useMemo(
    () =>
      suggestFillerCuts(map, speech.transcripts, null, {
        fillerWords: channel?.rules?.fillerWords ?? [],
      }),
    [map, speech, channel],
  );
  const retakes = useMemo(
    () =>
      suggestRetakes(
        map,
        speech.phrases,
        speech.transcripts,
        findRetakes(
          speech.phrases,
          channel?.rules?.fillerWords?.length ? { fillers: channel.rules.fillerWords } : {},
        ).groups,
      ),
    [map, speech, channel],
  );

  const [looking, setLooking] = useState(false);
  const allSpots = useMemo(
    () => (props.aiDelete ? contextSpots(props.projectId, clip, channel, speech) : []),
    [props.aiDelete !== undefined, props.projectId, clip, channel, speech],
  );
  const spots = useMemo(() => heardSpots(allSpots, model.selectable), [allSpots, model]);
  // A drag over the words ends wherever the button comes up, inside the word area or not.
  useEffect(() => {
    const end = () => (dragging.current = false);
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
    return () => {
      window.removeEventListener("pointerup", end);
      window.removeEventListener("pointercancel", end);
    };
  }, []);
  const busy = !!props.disabled || looking;

  // The length after an operation is the re-planned clip's, which arrives with the next render.
  const latest = useRef(clip);
  latest.current = clip;
  const total = () => latest.current.board?.totalSec ?? 0;
  const done = (text: string, warning = false) =>
    setStatus({ text: warning ? text : T.done(text, clock(total())), warning });

  const apply = async (next: ClipTightness, label: string, statusText: string, note?: string) => {
    await props.setTightness(next, label);
    setSel(null);
    setStatus({
      text: T.done(statusText, clock(total())),
      warning: false,
      ...(note ? { note } : {}),
    });
  };

  const cut = () => {
    if (busy) return;
    const out = cutSelection(map, model, sel, tightness, speech.transcripts);
    if (out.kind === "warning") done(out.text, true);
    else if (out.kind === "cut") void apply(out.tightness, out.label, out.status);
  };
  const restore = () => {
    if (busy) return;
    const cutOptions = clipCutOptions(clip, channel);
    const out = restoreSelection(model, sel, tightness, {
      transcripts: speech.transcripts,
      phrases: speech.phrases,
      cut: cutOptions,
    });
    if (out) void apply(out.tightness, out.label, out.status);
  };
  const restoreAll = () => {
    if (busy || manual.cuts.length === 0) return;
    void apply(
      withoutManualCuts(tightness),
      T.restoreAllLabel,
      T.restoreAllStatus(manual.cuts.length),
    );
  };
  const cutFound = (found: readonly ManualCut[], label: string, note?: string) => {
    if (busy) return;
    if (found.length === 0) {
      if (note) setStatus({ text: note, warning: true });
      return;
    }
    const old = (tightness.manual as ManualCut[] | undefined) ?? [];
    const keys = new Set(old.map(manualKey));
    const manualNext = [...old, ...found.filter((c) => !keys.has(manualKey(c)))];
    void apply({ ...tightness, manual: manualNext }, label, label, note);
  };
  const secOf = (cuts: readonly ManualCut[]) =>
    cuts.reduce((sum, c) => {
      const ws = speech.transcripts[c.sourceId]?.words ?? [];
      const a = ws[c.firstWord];
      const b = ws[c.lastWord];
      return sum + (a && b ? Math.max(0, b.end - a.start) : 0);
    }, 0);

  const focusWord = (index: number) => {
    const el = area.current?.querySelector<HTMLElement>(`[data-wi="${index}"]`);
    el?.focus();
  };

  const select = (word: EditorWord, extend: boolean) => {
    if (word.index < 0 || busy) return;
    if (extend && sel) setSel({ anchor: sel.anchor, focus: word.index });
    else {
      setSel({ anchor: word.index, focus: word.index });
      if (word.heard && word.outAt !== undefined) props.onSeek(word.outAt);
    }
  };

  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (busy) return;
    if (event.key === "Delete" || event.key === "Backspace") {
      event.preventDefault();
      cut();
      return;
    }
    if (event.key === "Escape") {
      setSel(null);
      return;
    }
    const next = moveSelection(sel, event.key, event.shiftKey, model.selectable.length);
    if (!next) return;
    event.preventDefault();
    setSel(next);
    if (!event.shiftKey) {
      const w = model.selectable[next.focus];
      if (w?.heard && w.outAt !== undefined) props.onSeek(w.outAt);
    }
    focusWord(next.focus);
  };

  const onDown = (event: PointerEvent<HTMLButtonElement>, word: EditorWord) => {
    if (event.button !== 0 || word.index < 0) return;
    if (event.pointerType === "mouse") {
      dragging.current = true;
      select(word, event.shiftKey);
    } else {
      const single = sel && sel.anchor === sel.focus;
      select(word, event.shiftKey || (!!single && sel!.anchor !== word.index));
    }
  };
  const selected = new Set(words.map((w) => w.id));
  const firstHeard = heardSel.find((w) => w.outAt !== undefined);
  const hint =
    fillers.length === 0 && retakes.drops.length === 0
      ? whisperFillerHint(speech.transcripts)
      : null;

  return (
    <div className="word-editor" aria-label={T.view}>
      <div className="word-editor__tools">
        <Button
          size="sm"
          disabled={busy || fillers.length === 0}
          aria-label={T.fillersAria(fillers.length)}
          onClick={() => cutFound(fillers, T.fillersDone(fillers.length, secOf(fillers)))}
        >
          {T.fillers(fillers.length)}
        </Button>
        <Button
          size="sm"
          disabled={busy || (retakes.drops.length === 0 && retakes.skipped === 0)}
          aria-label={T.retakesAria(retakes.drops.length)}
          onClick={() =>
            cutFound(
              retakes.drops,
              T.retakesDone(retakes.drops.length, secOf(retakes.drops)),
              retakes.skipped > 0 ? T.retakesSkipped(retakes.skipped) : undefined,
            )
          }
        >
          {T.retakes(retakes.drops.length)}
        </Button>
        {props.aiDelete && spots.length > 0 && (
          <Button
            size="sm"
            disabled={busy}
            aria-label={AI_LOOK.aria(spots.length)}
            onClick={() => {
              setLooking(true);
              void props.aiDelete!()
                .then(
                  (out) => done(out.label),
                  () => undefined,
                )
                .finally(() => setLooking(false));
            }}
          >
            {looking ? AI_LOOK.reading : AI_LOOK.button(spots.length)}
          </Button>
        )}
        {props.aiDelete && spots.length > 0 && (
          <AiCostLine
            costKey={allSpots.map((p) => p.id).join(" ")}
            price={smoothPricer(props.projectId, clip, channel, speech, allSpots)}
          />
        )}
        {manual.cuts.length > 0 && (
          <span className="muted">
            {T.manualSummary(manual.cuts.length, manual.sec)}{" "}
            <Button size="sm" variant="ghost" disabled={busy} onClick={restoreAll}>
              {T.restoreAll}
            </Button>
          </span>
        )}
      </div>
      {hint && <p className="muted">{hint}</p>}
      {status && (
        <p role="status" className={status.warning ? "word-editor__warn" : "word-editor__done"}>
          {status.text}
          {!status.warning && props.canUndo && (
            <>
              {" "}
              <Button size="sm" variant="ghost" onClick={props.onUndo}>
                {T.undo}
              </Button>
            </>
          )}
        </p>
      )}
      {status?.note && <p className="word-editor__warn">{status.note}</p>}
      <p className="muted">{T.hint}</p>
      <div className="word-editor__words" ref={area} onKeyDown={onKey}>
        {model.scenes.map((scene) => (
          <section key={scene.sceneId} className="word-editor__scene" data-scene-id={scene.sceneId}>
            <h4>
              {T.scene(scene.number, scene.beat)}
              {scene.coldOpenOf !== undefined && (
                <span className="muted">
                  {" "}
                  {scene.coldOpenOf > 0 ? T.coldOpenOf(scene.coldOpenOf) : T.coldOpen}
                </span>
              )}
            </h4>
            {scene.lines.length === 0 && <p className="muted">{T.noSpeech}</p>}
            {scene.lines.map((line) => (
              <p key={line.phraseId} className="word-editor__line">
                {line.words.map((w, i) => {
                  const prev = i > 0 ? line.words[i - 1]!.text : "";
                  return (
                    <span key={w.id}>
                      {i > 0 && needsSpace(prev, w.text) ? " " : ""}
                      <button
                        type="button"
                        className="te-word"
                        data-wi={w.index}
                        data-cut={w.heard ? undefined : (w.cut?.kind ?? "other")}
                        data-playing={w.id === playing ? "" : undefined}
                        aria-pressed={selected.has(w.id)}
                        aria-label={w.heard ? w.text : `${w.text} (${w.cut?.label ?? T.cutOut})`}
                        title={
                          w.heard
                            ? T.wordTitle(w.start)
                            : [w.cut?.label, w.cut?.reason].filter(Boolean).join(" · ")
                        }
                        tabIndex={w.index < 0 ? -1 : 0}
                        disabled={busy}
                        onPointerDown={(e) => onDown(e, w)}
                        onPointerEnter={() => {
                          if (dragging.current && w.index >= 0) select(w, true);
                        }}
                        onClick={(e) => {
                          // Keyboard activation (no pointer press before it) selects too.
                          if (e.detail === 0) select(w, e.shiftKey);
                        }}
                      >
                        {w.text}
                      </button>
                    </span>
                  );
                })}
              </p>
            ))}
          </section>
        ))}
      </div>
      {words.length > 0 && (
        <div className="word-editor__selection" role="group">
          <span>
            “{quoted(words, 60).replace(/…$/, "")}
            {joinEditorWords(words).length > quoted(words, 60).length ? "…" : ""}”
            {T.selSec(spanSec(words))}
            {heardSel.length === 0 && cutSel[0]?.cut ? ` · ${cutSel[0].cut.label}` : ""}
          </span>
          <Button size="sm" variant="ghost" aria-label={T.clearAria} onClick={() => setSel(null)}>
            {T.clear}
          </Button>
          {heardSel.length > 0 && (
            <Button
              size="sm"
              variant="danger"
              disabled={busy}
              aria-keyshortcuts="Delete Backspace"
              onClick={cut}
            >
              {T.cutSelected}
            </Button>
          )}
          {cutSel.length > 0 && (
            <Button size="sm" disabled={busy} onClick={restore}>
              {T.restore}
            </Button>
          )}
          {firstHeard && (
            <Button size="sm" onClick={() => props.onPlayFrom(firstHeard.outAt!)}>
              {T.play}
            </Button>
          )}
        </div>
      )}
    </div>
  );
}
