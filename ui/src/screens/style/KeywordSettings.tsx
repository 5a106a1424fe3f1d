// The channel's keyword pop-up settings: whether clips get them, their look, motion, place,
// frequency and emoji, and the sound they pop with (picked from the sound library).
import { useState } from "react";
import { thEdit } from "../../i18n/thEdit";
import type { ChannelAudio } from "../../lib/finish";
import {
  DEFAULT_POPUP_SETTINGS,
  popupSettings,
  type PopupFrequency,
  type PopupLook,
  type PopupPlace,
  type PopupSettings,
} from "../../lib/popups/keywords";
import { POPUP_MOTIONS, type PopupMotion } from "../../lib/captions";
import { readSoundRef, soundKey, type SoundEntry, type SoundRef } from "../../lib/sound";
import { Button, ToggleChip } from "../../ui";
import { PlayButton, RowError } from "../pickers/parts";
import { SoundLibraryDialog } from "../pickers/SoundLibraryDialog";
import { soundPlayer, useSoundPlayer } from "../pickers/soundPlayer";
import { soundUrl } from "../pickers/soundSources";
import { KeywordPreview, type KeywordPaint } from "./KeywordPreview";

export const KEYWORD_TEXTS = {
  enabled: "ใส่คำเด่นในทุกคลิป",
  enabledTip:
    "คำสำคัญตัวใหญ่เด้งขึ้นกลางจอตอนพูดถึง พร้อมเสียงของตัวเอง · AI เลือกให้ 2–6 คำต่อคลิป · แก้ทีละคำได้ที่ขั้นตกแต่ง",
  look: "แบบ",
  lookTip: (hint: string) => `ใช้ฟอนต์หัวข้อของช่อง · สีเดียวกับคำที่เน้นในซับ · ${hint}`,
  motion: "การเคลื่อนไหว",
  motionTip: (hint: string) =>
    `${hint} · มีผลตอนสร้างวิดีโอ · ไฟล์ CapCut / Premiere / Final Cut ได้คำเด่นแบบภาพนิ่ง`,
  place: "ตำแหน่ง",
  placeTip: "คำเด่นอยู่ช่วงไหนของจอ · เลี่ยงไม่ให้บังหน้าคนพูด · ไม่ทับซับ (ถ้าอยู่แถวเดียวกันจะขยับหลบให้)",
  frequency: "ความถี่",
  emoji: "ใส่ Emoji",
  emojiTip:
    "อีโมจิสีข้างคำเด่น เช่น 💸 ลด 50% · ให้ AI เลือก = AI ใส่อีโมจิที่เข้ากับแต่ละคำ (ไม่มี AI = เดาจากคำ) · เปลี่ยน / เอาออกทีละคำได้ที่ขั้นตกแต่ง",
  emojiOptions: { off: "ไม่ใส่", auto: "ให้ AI เลือก" },
  sound: "เสียงตอนเด้ง",
  noSound: "ไม่มีเสียง",
  change: "เปลี่ยนเสียง",
  dialog: "เสียงตอนคำเด่นเด้งขึ้น",
  newSound: (label: string) => `เสียงใหม่: ${label}`,
  pickAbove: "กด “เลือก” ที่เสียงด้านบน",
  cancel: "ยกเลิก",
  use: "ใช้เสียงนี้",
  silence: "ไม่ใส่เสียง",
  defaultPop: "ใช้ป๊อป (ค่าเริ่มต้น)",
  looksPreview: "ตัวอย่างแต่ละแบบ",
  motionPreview: (look: string, motion: string) => `ตัวอย่าง ${look} · ${motion}`,
  motions: {
    pop: { label: "เด้ง", hint: "ขยายเด้งขึ้นมา" },
    slam: { label: "กระแทก", hint: "ตัวใหญ่ทุบลงมาแล้วสั่นนิดเดียว" },
    marker: { label: "ปากกาเน้น", hint: "แถบสีปาดผ่านหลังคำจากซ้ายไปขวา" },
    underline: { label: "ขีดเส้นใต้", hint: "เส้นใต้ค่อย ๆ ลากใต้คำ" },
    stamp: { label: "ปั๊มตรา", hint: "กดลงเหมือนตราประทับ เอียงนิด ๆ" },
  } as Record<string, { label: string; hint: string }>,
  places: {
    auto: { label: "อัตโนมัติ", hint: "วางหลบซับให้เอง (ซับล่าง = เหนือกลางจอเล็กน้อย)" },
    top: { label: "บน", hint: "ช่วงบนของจอ ใต้แถบของแอป" },
    middle: { label: "กลาง", hint: "กลางจอ" },
    bottom: { label: "ล่าง", hint: "ช่วงล่างของจอ เหนือซับและแถบของแอป" },
  } as Record<PopupPlace, { label: string; hint: string }>,
  frequencies: {
    low: { label: "น้อย", hint: "ราว 1 คำต่อ 15 วินาที" },
    normal: { label: "ปกติ", hint: "ราว 1 คำต่อ 10 วินาที (2–6 คำ)" },
    high: { label: "บ่อย", hint: "ราว 1 คำต่อ 7 วินาที" },
  } as Record<PopupFrequency, { label: string; hint: string }>,
} as const;
const T = KEYWORD_TEXTS;
const LOOKS: readonly PopupLook[] = ["label", "big", "sticker"];
const PLACES: readonly PopupPlace[] = ["auto", "top", "middle", "bottom"];
const FREQS: readonly PopupFrequency[] = ["low", "normal", "high"];

function soundName(ref: SoundRef): string {
  if (ref.kind === "builtin") return thEdit.sound.builtin[ref.sound];
  return ref.name ?? (ref.kind === "file" ? (ref.path.split(/[\\/]/).pop() ?? ref.path) : ref.id);
}

/** The pop's preview volume: the channel's effect volume × 1.4, at most 1. */
export function popPreviewVolume(audio: Pick<ChannelAudio, "sfxVolume">): number {
  return Math.min(1, (audio.sfxVolume / 100) * 1.4);
}

export function KeywordSettings(props: {
  /** The channel's stored pop-up settings (normalised here). */
  style: unknown;
  audio: ChannelAudio;
  onChange: (change: Partial<PopupSettings>) => void;
  onAudio?: (change: Partial<ChannelAudio>) => void;
  /** The accent colour the pop-ups take (the caption emphasis colour). */
  accent?: string;
  /** The hook font and the caption position the samples are drawn with. */
  paint?: Omit<KeywordPaint, "accent">;
}) {
  const settings = popupSettings(props.style, undefined);
  const ref = readSoundRef(settings.sound);
  const player = soundPlayer();
  const playing = useSoundPlayer(player);
  const [open, setOpen] = useState(false);
  const [picked, setPicked] = useState<SoundEntry | null>(null);
  const isDefault =
    ref !== undefined && soundKey(ref) === soundKey(readSoundRef(DEFAULT_POPUP_SETTINGS.sound)!);
  const playKey = ref ? `popup:${soundKey(ref)}` : "";
  const paint: KeywordPaint | undefined = props.accent
    ? { font: "Kanit", ...props.paint, accent: props.accent }
    : undefined;

  const chips = <K extends string>(
    label: string,
    tip: string,
    values: readonly K[],
    current: K,
    text: (v: K) => string,
    set: (v: K) => void,
  ) => (
    <div role="group" aria-label={label} title={tip}>
      {label}{" "}
      {values.map((v) => (
        <ToggleChip key={v} pressed={current === v} onClick={() => set(v)}>
          {text(v)}
        </ToggleChip>
      ))}
    </div>
  );

  return (
    <section className="st-keywords">
      <label className="switch" title={T.enabledTip}>
        <input
          type="checkbox"
          checked={settings.enabled}
          onChange={(e) => props.onChange({ enabled: e.target.checked })}
        />{" "}
        {T.enabled}
      </label>
      {chips(
        T.look,
        T.lookTip(thEdit.popups.looks[settings.look].hint),
        LOOKS,
        settings.look,
        (v) => thEdit.popups.looks[v].label,
        (look) => props.onChange({ look }),
      )}
      {paint && (
        <div className="st-kw-looks" role="group" aria-label={T.looksPreview}>
          {LOOKS.map((look) => (
            <button
              key={look}
              type="button"
              className="st-kw-look"
              aria-pressed={settings.look === look}
              onClick={() => props.onChange({ look })}
            >
              <KeywordPreview
                settings={settings}
                look={look}
                paint={paint}
                width={72}
                label={thEdit.popups.looks[look].label}
                selected={settings.look === look}
              />
            </button>
          ))}
        </div>
      )}
      {chips(
        T.motion,
        T.motionTip(T.motions[settings.motion]?.hint ?? ""),
        POPUP_MOTIONS,
        settings.motion,
        (v) => T.motions[v]!.label,
        (motion: PopupMotion) => props.onChange({ motion }),
      )}
      {paint && (
        <KeywordPreview
          settings={settings}
          look={settings.look}
          paint={paint}
          animated
          width={108}
          label={T.motionPreview(
            thEdit.popups.looks[settings.look].label,
            T.motions[settings.motion]?.label ?? "",
          )}
        />
      )}
      {chips(
        `${T.place}`,
        `${T.placeTip} · ${T.places[settings.place].hint}`,
        PLACES,
        settings.place,
        (v) => T.places[v].label,
        (place) => props.onChange({ place }),
      )}
      {chips(
        T.frequency,
        T.frequencies[settings.frequency].hint,
        FREQS,
        settings.frequency,
        (v) => T.frequencies[v].label,
        (frequency) => props.onChange({ frequency }),
      )}
      {chips(
        T.emoji,
        T.emojiTip,
        ["off", "auto"] as const,
        settings.emoji,
        (v) => T.emojiOptions[v],
        (emoji) => props.onChange({ emoji }),
      )}
      <div>
        {T.sound}: {ref ? soundName(ref) : T.noSound}{" "}
        {ref && (
          <PlayButton
            state={playing}
            playKey={playKey}
            name={soundName(ref)}
            onPress={() =>
              void player.toggle(playKey, () => soundUrl(ref), popPreviewVolume(props.audio))
            }
          />
        )}{" "}
        <Button
          size="sm"
          onClick={() => {
            setPicked(null);
            setOpen(true);
          }}
        >
          {T.change}
        </Button>{" "}
        {ref && (
          <Button size="sm" variant="ghost" onClick={() => props.onChange({ sound: null })}>
            {T.silence}
          </Button>
        )}{" "}
        {!isDefault && (
          <Button
            size="sm"
            variant="ghost"
            onClick={() => props.onChange({ sound: DEFAULT_POPUP_SETTINGS.sound })}
          >
            {T.defaultPop}
          </Button>
        )}
        <RowError state={playing} playKey={playKey} />
      </div>
      <SoundLibraryDialog
        open={open}
        onClose={() => setOpen(false)}
        title={T.dialog}
        width={620}
        audio={props.audio}
        onChange={props.onAudio}
        onPick={(_key, entry) => setPicked(entry)}
        picked={picked?.key}
        footer={
          <>
            <span>{picked ? T.newSound(picked.name) : T.pickAbove}</span>
            <Button onClick={() => setOpen(false)}>{T.cancel}</Button>
            <Button
              variant="primary"
              disabled={!picked}
              onClick={() => {
                if (picked) props.onChange({ sound: picked.ref });
                setOpen(false);
              }}
            >
              {T.use}
            </Button>
          </>
        }
      />
    </section>
  );
}
