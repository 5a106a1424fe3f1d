// The keyword section's dialogs: the emoji of one keyword and adding a keyword by hand.
import { useState } from "react";
import { validEmoji } from "../../../lib/captions/emoji";
import type { SpokenWord } from "../../../lib/popups";
import { Button, OverlayPanel, ToggleChip } from "../../../ui";
import { EMOJI_GROUPS, matchingWords } from "./keywords";
import { clockText } from "./useClipFinish";

export interface EmojiChoice {
  /** An emoji, null for none, undefined to let the AI's pick show. */
  emoji: string | null | undefined;
  after: boolean;
}

export function EmojiDialog(props: {
  word: string;
  current: string | null | undefined;
  after: boolean;
  /** "ให้ AI เลือก" shows only when emoji are on automatically and the keyword has its own. */
  canUseAi: boolean;
  onClose: () => void;
  onApply: (choice: EmojiChoice) => void;
}) {
  const [picked, setPicked] = useState<string | undefined>(
    typeof props.current === "string" ? props.current : undefined,
  );
  const [typed, setTyped] = useState("");
  const [after, setAfter] = useState(props.after);
  const typedBad = typed.trim() !== "" && !validEmoji(typed);
  const apply = (choice: EmojiChoice) => {
    props.onApply(choice);
    props.onClose();
  };
  return (
    <OverlayPanel
      open
      variant="modal"
      onClose={props.onClose}
      title={`อีโมจิของคำ “${props.word}”`}
      footer={
        <div className="finish-row">
          <span>
            {picked
              ? after
                ? `${props.word} ${picked}`
                : `${picked} ${props.word}`
              : "เลือกอีโมจิด้านบน หรือพิมพ์เอง"}
          </span>
          {props.canUseAi && (
            <Button variant="ghost" onClick={() => apply({ emoji: undefined, after })}>
              ให้ AI เลือก
            </Button>
          )}
          <Button variant="ghost" onClick={() => apply({ emoji: null, after })}>
            ไม่ใส่อีโมจิ
          </Button>
          <Button
            variant="primary"
            disabled={!picked}
            onClick={() => apply({ emoji: picked, after })}
          >
            ใช้อีโมจินี้
          </Button>
        </div>
      }
    >
      {EMOJI_GROUPS.map((g) => (
        <div key={g.label} className="finish-row" role="group" aria-label={g.label}>
          <span className="finish-label">{g.label}</span>
          {g.emoji.map((e) => (
            <ToggleChip key={e} pressed={picked === e} onClick={() => setPicked(e)}>
              {e}
            </ToggleChip>
          ))}
        </div>
      ))}
      <label className="finish-row">
        พิมพ์ / วางเอง
        <input
          value={typed}
          maxLength={32}
          placeholder="เช่น 🎉"
          onChange={(e) => {
            const value = e.currentTarget.value;
            setTyped(value);
            const emoji = validEmoji(value);
            if (emoji) setPicked(emoji);
          }}
        />
      </label>
      {typedBad && <p className="finish-panel-message">ใส่ได้ทีละ 1 อีโมจิ (ไม่ใช่ตัวหนังสือ)</p>}
      <div className="finish-row" role="group" aria-label="ตำแหน่ง">
        <span className="finish-label">ตำแหน่ง</span>
        <ToggleChip pressed={!after} onClick={() => setAfter(false)}>
          ก่อนคำ
        </ToggleChip>
        <ToggleChip pressed={after} onClick={() => setAfter(true)}>
          หลังคำ
        </ToggleChip>
      </div>
    </OverlayPanel>
  );
}

export function AddKeywordDialog(props: {
  words: readonly SpokenWord[];
  totalSec: number;
  onClose: () => void;
  /** False when the text was refused. */
  onAdd: (input: { text: string; word: string; t: number }) => boolean;
}) {
  const [text, setText] = useState("");
  const [time, setTime] = useState("");
  const [spoken, setSpoken] = useState<string | null>(null);
  const chips = matchingWords(props.words, spoken === null ? text : "");
  const t = Number(time);
  const canAdd =
    text.trim() !== "" && time.trim() !== "" && Number.isFinite(t) && t >= 0 && t < props.totalSec;
  return (
    <OverlayPanel
      open
      variant="modal"
      onClose={props.onClose}
      title="เพิ่มคำเด่น"
      description="เลือกคำจากที่พูด → ได้เวลาตอนพูดคำนั้น และตามคำนั้นไปแม้ตัดใหม่ · หรือพิมพ์คำแล้วใส่เวลาเอง"
      footer={
        <Button
          variant="primary"
          disabled={!canAdd}
          onClick={() => {
            if (props.onAdd({ text, word: spoken ?? "", t })) props.onClose();
          }}
        >
          เพิ่ม
        </Button>
      }
    >
      <input
        aria-label="คำ"
        value={text}
        maxLength={24}
        placeholder="พิมพ์คำ หรือเลือกจากคำที่พูดด้านล่าง"
        onChange={(e) => {
          setText(e.currentTarget.value);
          setSpoken(null);
        }}
      />
      <label className="finish-row">
        เวลา (วินาที)
        <input
          inputMode="decimal"
          value={time}
          placeholder="เช่น 12.5"
          onChange={(e) => setTime(e.currentTarget.value)}
        />
      </label>
      {spoken !== null && <p className="finish-tip">เด้งตอนพูดว่า “{spoken}”</p>}
      {chips.length > 0 ? (
        <div className="finish-chips" role="group" aria-label="คำที่พูด">
          {chips.map((w, i) => (
            <ToggleChip
              key={`${w.start}-${i}`}
              pressed={spoken === w.text && Number(time) === Math.round(w.start * 100) / 100}
              onClick={() => {
                setSpoken(w.text);
                setText(w.text);
                setTime((Math.round(w.start * 100) / 100).toFixed(2));
              }}
            >
              {w.text} <small>{clockText(w.start)}</small>
            </ToggleChip>
          ))}
        </div>
      ) : (
        <p className="finish-tip">
          {props.words.length ? "ไม่พบคำนี้ในที่พูด · ใส่เวลาเองได้" : "ยังไม่มีคำพูดให้เลือก · ใส่เวลาเองได้"}
        </p>
      )}
    </OverlayPanel>
  );
}
