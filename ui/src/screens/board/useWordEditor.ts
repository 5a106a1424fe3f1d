// The word editor's state: the clip's words as an editor model, the selection (pointer drags,
// keys), the one-press tools' findings, the AI's look at context words, and each change written
// as one labelled step through the cut tools with its status line.
import { type KeyboardEvent, type PointerEvent, useEffect, useMemo, useRef, useState } from "react";
import { thBoard } from "../../i18n/thBoard";
import {
  cutSelection,
  editorModel,
  manualWordCuts,
  moveSelection,
  playingWord,
  restoreSelection,
  selectedWords,
  withoutManualCuts,
  type EditorWord,
  type Selection,
} from "../../lib/board/wordEdit";
import { contextSpots, heardSpots } from "../../lib/board/contextSpots";
import { clock } from "../../lib/cut/replan";
import { clipCutOptions } from "../../lib/cut/levels";
import type { ManualCut, PlanScene, PlanSpeech } from "../../lib/cut/types";
import type { Channel, Clip, ClipTightness } from "../../lib/project/types";
import { reviewMap, suggestFillerCuts, suggestRetakes, whisperFillerHint } from "../../lib/review";
import { findRetakes } from "../../lib/thai";
import { withFoundCuts } from "../../flow/boardEdits";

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

export interface WordStatus {
  text: string;
  warning: boolean;
  /** A warning that goes with a done operation (retakes left because they are a whole scene). */
  note?: string;
}

/** The one-press tools' findings: fillers, retakes and the context words the AI may look at. */
function useWordFindings(props: WordEditorProps, map: ReturnType<typeof reviewMap>) {
  const { clip, speech, channel } = props;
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
  const allSpots = useMemo(
    () => (props.aiDelete ? contextSpots(props.projectId, clip, channel, speech) : []),
    [props.aiDelete !== undefined, props.projectId, clip, channel, speech],
  );
  return { fillers, retakes, allSpots };
}

export function useWordEditor(props: WordEditorProps) {
  const { clip, speech, channel } = props;
  const scenes = (clip.board?.scenes ?? []) as PlanScene[];
  const ctx = useMemo(
    () => ({ phrases: speech.phrases, transcripts: speech.transcripts, clip, channel }),
    [speech, clip, channel],
  );
  const map = useMemo(() => reviewMap(scenes, null, ctx), [scenes, ctx]);
  const model = useMemo(() => editorModel(map), [map]);
  const [sel, setSel] = useState<Selection | null>(null);
  const [status, setStatus] = useState<WordStatus | null>(null);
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
  const { fillers, retakes, allSpots } = useWordFindings(props, map);
  const [looking, setLooking] = useState(false);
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
    void apply(withFoundCuts(tightness, found), label, label, note);
  };
  const lookWithAi = () => {
    if (!props.aiDelete) return;
    setLooking(true);
    void props
      .aiDelete()
      .then(
        (out) => done(out.label),
        () => undefined,
      )
      .finally(() => setLooking(false));
  };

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
  const onEnter = (word: EditorWord) => {
    if (dragging.current && word.index >= 0) select(word, true);
  };

  return {
    model,
    status,
    area,
    words,
    heardSel,
    cutSel,
    playing,
    manual,
    fillers,
    retakes,
    allSpots,
    spots,
    looking,
    busy,
    clearSelection: () => setSel(null),
    cut,
    restore,
    restoreAll,
    cutFound,
    lookWithAi,
    select,
    onKey,
    onDown,
    onEnter,
    selected: new Set(words.map((w) => w.id)),
    firstHeard: heardSel.find((w) => w.outAt !== undefined),
    hint:
      fillers.length === 0 && retakes.drops.length === 0
        ? whisperFillerHint(speech.transcripts)
        : null,
  };
}

export type WordEditorState = ReturnType<typeof useWordEditor>;
