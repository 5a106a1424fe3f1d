// "คำพูดในฉากนี้": the selected scene's subtitle lines. Pressing a first and a last word picks a
// sentence to open the clip with, to speak as the hook or to show as the hook text; ✎ retypes a
// line's caption (the words keep their times) and offers to remember a new word for next time.
import { type KeyboardEvent, useEffect, useState } from "react";
import type { PlanSpeech, ScenePlan } from "../../lib/cut/types";
import type { Channel, Clip } from "../../lib/project/types";
import {
  HOOK_MAX_SEC,
  liftToOpening,
  pressLineWord,
  replaceHook,
  sceneLines,
  selectionFacts,
  type LineSelection,
  type SubtitleLine,
} from "../../lib/board/sceneLines";
import { needsSpace } from "../../lib/board/wordEdit";
import { learnTerm, type CaptionEdit } from "../../lib/review";
import { withCaptionEdit, withLineReverted } from "../../flow/boardEdits";
import { withHookText } from "../../flow/finishEdits";
import { useTransientStatus } from "../../ui/useTransientStatus";
import { Button } from "../../ui";

// Halves round up: 0.85 s reads 0.9, not the 0.8 that toFixed gives for its binary form.
const tenths = (sec: number) => (Math.round(sec * 10) / 10).toFixed(1);

export const LINE_TEXTS = {
  heading: "คำพูดในฉากนี้",
  tip: "แตะคำแรกและคำสุดท้ายเพื่อเลือกประโยคทำ Hook · กด ✎ เพื่อแก้คำในซับ",
  inFile: (sec: number) => `${tenths(sec)} วิในไฟล์`,
  sec: (sec: number) => ` · ${tenths(sec)} วิ`,
  tapLast: " · แตะคำสุดท้ายเพื่อเลือกต่อ",
  tooLong: "ยาวไป · ดีสุดไม่เกิน 6 วิ",
  lift: "ยกมาเปิดคลิป",
  liftTitle: "ก๊อปประโยคนี้ไปเปิดหัวคลิป ฉากเดิมและ Hook เดิมยังอยู่ครบ",
  replaceHook: "ใช้แทน Hook เดิม",
  replaceHookHere: "ใช้เฉพาะช่วงนี้เป็น Hook",
  hookText: "ใช้เป็นข้อความ Hook บนจอ",
  clear: "ล้างที่เลือก",
  edit: (n: number) => `แก้ซับบรรทัดที่ ${n}`,
  editTip: "เวลาของคำเดิมยังอยู่ · คำที่เพิ่ม/ลดจะแบ่งเวลาให้เอง",
  save: "บันทึก",
  cancel: "ยกเลิก",
  edited: "ซับที่แก้",
  hidden: "(ไม่แสดงซับบรรทัดนี้)",
  revert: "คืนค่าเดิม",
  remember: (w: string) => `จำคำว่า “${w}” ไว้ใช้ครั้งหน้า`,
  noRemember: "ไม่ต้องจำ",
  noSpeech: "ฉากนี้ไม่มีเสียงพูด",
  lifted: "ยกคำที่เลือกมาเปิดคลิปแล้ว · ประโยคเดิมยังเล่นที่ฉากของมัน",
  hookReplaced: "ฉาก Hook พูดประโยคที่เลือกแล้ว",
  hookTextSet: "ตั้งข้อความ Hook บนจอแล้ว · แก้ต่อได้ที่ขั้นตกแต่ง",
  remembered: (w: string) => `จำคำว่า “${w}” ไว้ในคำเฉพาะของช่องแล้ว`,
};
const T = LINE_TEXTS;

export interface SceneLinesProps {
  clip: Clip;
  channel: Channel;
  sceneId: string;
  plan: ScenePlan | undefined;
  speech: PlanSpeech;
  /** The first scene that is not a cold open. */
  isHook: boolean;
  disabled: boolean;
  /** A change of the board through the cut tools (one labelled step); `then` after it is kept. */
  arrange(change: (clip: Clip) => Clip, label: string, then?: () => void): void;
  /** A change of the clip document itself. */
  onClip(change: (clip: Clip) => Clip): void;
  onVocabulary(word: string): void;
  onSelectScene(sceneId: string): void;
}

export function SceneLines(props: SceneLinesProps) {
  const { clip, speech } = props;
  const [sel, setSel] = useState<LineSelection | null>(null);
  const [editing, setEditing] = useState<number | null>(null);
  const [offer, setOffer] = useState<string | null>(null);
  const [flash, showFlash] = useTransientStatus();
  useEffect(() => {
    setSel(null);
    setEditing(null);
  }, [props.sceneId]);

  const lines = sceneLines(props.plan, speech.transcripts, clip);
  if (lines.length === 0) {
    return (
      <section className="sb-lines" aria-label={T.heading}>
        <h3>{T.heading}</h3>
        <p className="muted">{T.noSpeech}</p>
      </section>
    );
  }
  const facts = sel ? selectionFacts(sel, speech.transcripts) : null;
  const vocabulary = (
    Array.isArray(props.channel.rules.vocabulary) ? props.channel.rules.vocabulary : []
  ) as string[];

  const save = (line: SubtitleLine, text: string) => {
    const edit: CaptionEdit = {
      sourceId: line.sourceId,
      firstWord: line.firstWord,
      lastWord: line.lastWord,
      text: text.trim(),
      was: line.original,
    };
    props.onClip((c) => withCaptionEdit(c, edit, line.original));
    setEditing(null);
    setOffer(learnTerm(line.text, text, vocabulary));
  };
  const revert = (line: SubtitleLine) => props.onClip((c) => withLineReverted(c, line));

  return (
    <section className="sb-lines" aria-label={T.heading}>
      <h3>{T.heading}</h3>
      <p className="muted">{T.tip}</p>
      {lines.map((line, i) => (
        <div key={`${line.sourceId}:${line.firstWord}`} className="sb-line">
          <div className="sb-line__words">
            {line.words.map((w, k) => {
              const on =
                !!sel &&
                sel.sourceId === line.sourceId &&
                w.index >= sel.first &&
                w.index <= sel.last;
              const space = k > 0 && needsSpace(line.words[k - 1]!.text, w.text);
              return (
                <span key={w.index}>
                  {space ? " " : ""}
                  <button
                    type="button"
                    className="sb-line__word"
                    aria-pressed={on}
                    title={T.inFile(w.start)}
                    disabled={props.disabled}
                    onClick={() => setSel((s) => pressLineWord(s, line.sourceId, w.index))}
                  >
                    {w.text}
                  </button>
                </span>
              );
            })}
            <button
              type="button"
              className="btn btn-sm btn-ghost"
              aria-label={T.edit(i + 1)}
              title={T.edit(i + 1)}
              disabled={props.disabled}
              onClick={() => setEditing(i)}
            >
              ✎
            </button>
          </div>
          {line.edited && (
            <p className="sb-line__edited">
              <span className="pill">{T.edited}</span> {line.text.trim() ? line.text : T.hidden}{" "}
              <button type="button" className="link" onClick={() => revert(line)}>
                {T.revert}
              </button>
            </p>
          )}
          {editing === i && (
            <LineEditor
              label={T.edit(i + 1)}
              initial={line.text}
              onSave={(text) => save(line, text)}
              onCancel={() => setEditing(null)}
            />
          )}
        </div>
      ))}

      {sel && facts && (
        <div className="sb-lines__sel" role="group" aria-label={`“${facts.text}”`}>
          <span>
            “{facts.text}”{T.sec(facts.sec)}
            {facts.single ? T.tapLast : ""}
          </span>
          {facts.sec > HOOK_MAX_SEC && <span className="form-error">{T.tooLong}</span>}
          <div className="sb-lines__actions">
            <Button
              size="sm"
              title={T.liftTitle}
              disabled={props.disabled || !clip.board}
              onClick={() => {
                const lifted = liftToOpening(
                  clip,
                  props.sceneId,
                  sel,
                  speech.phrases,
                  speech.transcripts,
                );
                if (!lifted) return;
                props.arrange(
                  () => lifted.clip,
                  T.lifted,
                  () => props.onSelectScene(lifted.coldId),
                );
                setSel(null);
              }}
            >
              {T.lift}
            </Button>
            <Button
              size="sm"
              disabled={props.disabled || !clip.board}
              onClick={() => {
                const next = replaceHook(clip, sel, speech.phrases, speech.transcripts);
                if (!next) return;
                props.arrange(() => next, T.hookReplaced);
                setSel(null);
              }}
            >
              {props.isHook ? T.replaceHookHere : T.replaceHook}
            </Button>
            <Button
              size="sm"
              disabled={props.disabled}
              onClick={() => {
                props.onClip((c) => withHookText(c, facts.text));
                showFlash(T.hookTextSet);
              }}
            >
              {T.hookText}
            </Button>
            <Button size="sm" variant="ghost" aria-label={T.clear} onClick={() => setSel(null)}>
              ×
            </Button>
          </div>
        </div>
      )}

      {offer && (
        <p className="sb-lines__offer">
          <Button
            size="sm"
            onClick={() => {
              props.onVocabulary(offer);
              showFlash(T.remembered(offer));
              setOffer(null);
            }}
          >
            {T.remember(offer)}
          </Button>{" "}
          <Button size="sm" variant="ghost" onClick={() => setOffer(null)}>
            {T.noRemember}
          </Button>
        </p>
      )}
      {flash && (
        <p className="muted" role="status">
          {flash}
        </p>
      )}
    </section>
  );
}

function LineEditor(props: {
  label: string;
  initial: string;
  onSave(text: string): void;
  onCancel(): void;
}) {
  const [text, setText] = useState(props.initial);
  const onKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      props.onSave(text);
    } else if (event.key === "Escape") {
      event.preventDefault();
      props.onCancel();
    }
  };
  return (
    <div className="sb-line__editor">
      <textarea
        className="field__input"
        aria-label={props.label}
        autoFocus
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={onKey}
      />
      <p className="muted">{LINE_TEXTS.editTip}</p>
      <Button size="sm" variant="primary" onClick={() => props.onSave(text)}>
        {LINE_TEXTS.save}
      </Button>{" "}
      <Button size="sm" variant="ghost" onClick={props.onCancel}>
        {LINE_TEXTS.cancel}
      </Button>
    </div>
  );
}
