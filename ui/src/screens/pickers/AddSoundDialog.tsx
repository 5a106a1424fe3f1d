// Adding a sound effect to a storyboard scene by hand: a sound from the library, when it plays
// (the scene's start, a spoken word, or a set time) and how loud.
import { useEffect, useState } from "react";
import type { SuggestWord } from "../../lib/board/sfxPlace";
import type { ChannelAudio } from "../../lib/finish";
import type { Anchor } from "../../lib/sound/pacing";
import type { SoundEntry, SoundRef } from "../../lib/sound";
import { Button, OverlayPanel } from "../../ui";
import { SoundLibrary, type SoundLibraryProps } from "./SoundLibrary";
import { soundPlayer } from "./soundPlayer";

export const ADD_SOUND_TEXTS = {
  title: "เพิ่มเสียงประกอบ",
  sound: (name: string) => `เสียง: ${name}`,
  noSound: "ยังไม่ได้เลือกเสียง กด “เลือก” ที่เสียงด้านบน",
  when: "ดังตอน",
  start: "ต้นฉาก",
  word: "ที่คำพูด",
  offset: "ตั้งเวลาเอง",
  wordOption: (at: number, text: string) => `${at.toFixed(1)} วิ · ${text}`,
  noWords: "ยังไม่มีคำพูด (ต้องถอดเสียงก่อน)",
  seconds: "วินาทีจากต้นฉาก",
  of: (length: number) => ` จาก ${length.toFixed(1)} วิ`,
  volume: "ความดัง",
  cancel: "ยกเลิก",
  place: "ใส่ในฉากนี้",
} as const;
const T = ADD_SOUND_TEXTS;

export interface AddedSound {
  ref: SoundRef;
  name: string;
  anchor: Anchor;
  volume: number;
}

export interface AddSoundDialogProps {
  open: boolean;
  onClose: () => void;
  audio: ChannelAudio;
  onAudio?: (change: Partial<ChannelAudio>) => void;
  /** The scene's spoken words, with their offsets from the scene's start. */
  words: readonly SuggestWord[];
  sceneLength: number;
  onAdd: (sound: AddedSound) => void;
  deps?: SoundLibraryProps["deps"];
}

export function AddSoundDialog(props: AddSoundDialogProps) {
  const [picked, setPicked] = useState<SoundEntry | null>(null);
  const [mode, setMode] = useState<"start" | "word" | "offset">("start");
  const [wordIndex, setWordIndex] = useState(0);
  const [offset, setOffset] = useState(0);
  const [volume, setVolume] = useState(70);
  const maxOffset = Math.max(0, Math.round((props.sceneLength - 0.05) * 100) / 100);

  // Every opening starts from a clean dialog.
  useEffect(() => {
    if (!props.open) return;
    setPicked(null);
    setMode("start");
    setWordIndex(0);
    setOffset(0);
    setVolume(70);
  }, [props.open]);

  const close = () => {
    soundPlayer().stop();
    props.onClose();
  };
  const word = props.words[wordIndex];
  const ready = picked !== null && (mode !== "word" || word !== undefined);

  const place = () => {
    if (!picked || !ready) return;
    const anchor: Anchor =
      mode === "word" && word
        ? { type: "word", source: word.source, at: word.at, text: word.text }
        : mode === "offset"
          ? { type: "offset", sec: Math.min(maxOffset, Math.max(0, offset)) }
          : { type: "start" };
    props.onAdd({ ref: picked.ref, name: picked.name, anchor, volume });
    close();
  };

  return (
    <OverlayPanel
      open={props.open}
      onClose={close}
      variant="modal"
      width={620}
      title={T.title}
      footer={
        <>
          <Button onClick={close}>{T.cancel}</Button>
          <Button variant="primary" disabled={!ready} onClick={place}>
            {T.place}
          </Button>
        </>
      }
    >
      <SoundLibrary
        audio={props.audio}
        onChange={props.onAudio}
        onPick={(_key, entry) => setPicked(entry)}
        picked={picked?.key}
        deps={props.deps}
      />
      <p role="status">{picked ? T.sound(picked.name) : T.noSound}</p>
      <fieldset className="pk-when">
        <legend>{T.when}</legend>
        {(["start", "word", "offset"] as const).map((m) => (
          <label key={m} className="switch">
            <input
              type="radio"
              name="add-sound-when"
              checked={mode === m}
              onChange={() => setMode(m)}
            />{" "}
            {T[m]}
          </label>
        ))}
        {mode === "word" &&
          (props.words.length === 0 ? (
            <p className="muted">{T.noWords}</p>
          ) : (
            <select
              className="field__input"
              aria-label={T.word}
              value={wordIndex}
              onChange={(e) => setWordIndex(Number(e.target.value))}
            >
              {props.words.map((w, i) => (
                <option key={i} value={i}>
                  {T.wordOption(w.offset, w.text)}
                </option>
              ))}
            </select>
          ))}
        {mode === "offset" && (
          <label>
            {T.seconds}{" "}
            <input
              type="number"
              className="field__input"
              min={0}
              max={maxOffset}
              step={0.1}
              value={offset}
              onChange={(e) => setOffset(Number(e.target.value) || 0)}
            />
            {T.of(props.sceneLength)}
          </label>
        )}
      </fieldset>
      <label>
        {T.volume}{" "}
        <input
          type="range"
          min={0}
          max={100}
          step={5}
          value={volume}
          onChange={(e) => setVolume(Number(e.target.value))}
        />{" "}
        {volume}%
      </label>
    </OverlayPanel>
  );
}
