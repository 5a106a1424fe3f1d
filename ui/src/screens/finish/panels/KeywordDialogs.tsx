// The keyword section's dialogs: the emoji of one keyword and adding a keyword by hand.
import { useState } from "react";
import { validEmoji } from "../../../lib/captions/emoji";
import type { SpokenWord } from "../../../lib/popups";
import { thFinish } from "../../../i18n/thFinish";
import { Button, OverlayPanel, ToggleChip } from "../../../ui";
import { EMOJI_GROUPS, matchingWords } from "./keywords";
import { clockText } from "./useClipFinish";
import { limitField } from "../../../lib/thai/graphemes";

const E = thFinish.emoji;
const A = thFinish.addKeyword;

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
      title={E.title(props.word)}
      footer={
        <div className="finish-row">
          <span>
            {picked ? (after ? `${props.word} ${picked}` : `${picked} ${props.word}`) : E.pickAbove}
          </span>
          {props.canUseAi && (
            <Button variant="ghost" onClick={() => apply({ emoji: undefined, after })}>
              {E.byAi}
            </Button>
          )}
          <Button variant="ghost" onClick={() => apply({ emoji: null, after })}>
            {E.none}
          </Button>
          <Button
            variant="primary"
            disabled={!picked}
            onClick={() => apply({ emoji: picked, after })}
          >
            {E.use}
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
        {E.typed}
        <input
          value={typed}
          placeholder={E.typedPlaceholder}
          onChange={(e) => {
            const value = limitField(typed, e.currentTarget, 32);
            setTyped(value);
            const emoji = validEmoji(value);
            if (emoji) setPicked(emoji);
          }}
        />
      </label>
      {typedBad && <p className="finish-panel-message">{E.typedBad}</p>}
      <div className="finish-row" role="group" aria-label={E.place}>
        <span className="finish-label">{E.place}</span>
        <ToggleChip pressed={!after} onClick={() => setAfter(false)}>
          {E.before}
        </ToggleChip>
        <ToggleChip pressed={after} onClick={() => setAfter(true)}>
          {E.after}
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
      title={A.title}
      description={A.tip}
      footer={
        <Button
          variant="primary"
          disabled={!canAdd}
          onClick={() => {
            if (props.onAdd({ text, word: spoken ?? "", t })) props.onClose();
          }}
        >
          {A.add}
        </Button>
      }
    >
      <input
        aria-label={A.word}
        value={text}
        placeholder={A.wordPlaceholder}
        onChange={(e) => {
          setText(limitField(text, e.currentTarget, 24));
          setSpoken(null);
        }}
      />
      <label className="finish-row">
        {A.time}
        <input
          inputMode="decimal"
          value={time}
          placeholder={A.timePlaceholder}
          onChange={(e) => setTime(e.currentTarget.value)}
        />
      </label>
      {spoken !== null && <p className="finish-tip">{A.spoken(spoken)}</p>}
      {chips.length > 0 ? (
        <div className="finish-chips" role="group" aria-label={A.words}>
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
        <p className="finish-tip">{props.words.length ? A.notHeard : A.noWords}</p>
      )}
    </OverlayPanel>
  );
}
