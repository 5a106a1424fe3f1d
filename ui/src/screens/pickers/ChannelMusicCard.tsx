// The channel's "เพลง & เสียงประกอบ" card: background music and its mood, the channel's songs,
// the sound library, how many sounds the AI adds, and the sounds every clip gets on its own.
import { useState } from "react";
import { isInShell, openDialog } from "../../bridge";
import { mediaProbe } from "../../bridge/media";
import { errorText } from "../../bridge/errors";
import { thEdit } from "../../i18n/thEdit";
import { CHANNEL_MOODS, trackLength, type ChannelMood } from "../../lib/aimedia/music";
import type { ChannelAudio, ChannelTrack } from "../../lib/finish";
import { makeId } from "../../lib/project/ids";
import { density, readSoundRef, type SoundEntry } from "../../lib/sound";
import { Button, OverlayPanel, Pill, ToggleChip } from "../../ui";
import { trackFromDownload } from "../music/choice";
import { MusicSearch } from "./MusicSearch";
import { SOUND_EXTENSIONS } from "./SoundLibrary";
import { SoundLibraryDialog } from "./SoundLibraryDialog";
import { sharedSoundLibrary, useSoundLibrary } from "./soundSources";
import "./pickers.css";

export const CARD_TEXTS = {
  title: "เพลง & เสียงประกอบ",
  tag: "ใช้เฉพาะเพลงที่มีสิทธิ์ใช้",
  music: "ใส่เพลงพื้นหลัง",
  mood: "อารมณ์เพลง",
  moods: { soft: "เบา ๆ", bright: "สดใส", serious: "จริงจัง", none: "ไม่ใส่" },
  volume: "เสียงเพลง",
  volumeAria: "ระดับเสียงเพลงตอนมีเสียงพูด",
  underBumpers: "เล่นเพลงต่อใต้ Intro / Outro",
  licensedOnly: "ใช้เฉพาะเพลงที่มีสิทธิ์ใช้",
  tracks: "เพลงของช่อง",
  findFree: "หาเพลงฟรี",
  freeTitle: "หาเพลงฟรี",
  freeDescription: "Creative Commons · ใช้เชิงพาณิชย์ได้",
  trackCount: (n: number) => `เพลงของช่อง ${n} เพลง`,
  done: "เสร็จ",
  addOwn: "เพิ่มเพลงของคุณเอง",
  reading: "กำลังอ่านไฟล์",
  ownDialog: "เลือกเพลงของคุณ",
  fileFilter: "ไฟล์เสียง",
  badExtension: "รองรับเฉพาะไฟล์เสียง .mp3 .wav .m4a .aac .ogg .flac",
  unknownLength: "ไม่ทราบความยาว",
  browserPick: " · เลือกในเบราว์เซอร์ ใช้ได้เฉพาะรอบนี้",
  from: (source: string) => ` · จาก ${source}`,
  yours: " · เพลงของคุณ",
  removeTrack: (file: string) => `ลบเพลง ${file}`,
  noTracks: "ยังไม่มีเพลง",
  sfx: "เสียงประกอบ (SFX)",
  library: "คลังเสียงประกอบ",
  aiSfx: "AI ใส่เสียงประกอบ",
  density: "ปริมาณเสียงประกอบ",
  densityTip: (hint: string) =>
    `${hint} · ใช้ตอนกด “ให้ AI ใส่เสียงให้” · เปลี่ยนเฉพาะคลิปได้ที่ Storyboard / ตกแต่ง`,
  aiVoice: "เสียงพูด / มีม",
  saveFailed: "บันทึกไม่สำเร็จ ลองอีกครั้ง",
  auto: "ใส่ให้อัตโนมัติทุกคลิป",
  cut: "เสียงตอนเปลี่ยนฉาก",
  defaultMark: " (ค่าเริ่มต้น)",
  change: "เปลี่ยนเสียง",
  cutDialog: "เสียงตอนเปลี่ยนฉาก",
  cutDescription: (label: string) => `ทุกคลิปของช่อง · ตอนนี้: ${label}`,
  newSound: (label: string) => `เสียงใหม่: ${label}`,
  pickAbove: "กด “เลือก” ที่เสียงด้านบน",
  cancel: "ยกเลิก",
  useSound: "ใช้เสียงนี้",
  useDefault: (label: string) => `ใช้เสียงเริ่มต้น (${label})`,
  pop: "เสียง pop ตอนคำเด้ง",
  popFile: (file: string) => `ไฟล์ของคุณ: ${file}`,
  popBuiltin: "เสียงในตัว (สร้างขึ้นเอง ไม่ติดลิขสิทธิ์)",
  popUseMine: "ใช้ไฟล์ของฉัน",
  popChange: "เปลี่ยน",
  popDialog: "เลือกไฟล์เสียงประกอบ",
  popAppOnly: "เลือกไฟล์เสียงประกอบได้เฉพาะในแอป Zorvik",
  popBuiltinUse: "ใช้เสียงในตัว",
  sfxVolume: "ความดัง",
} as const;
const T = CARD_TEXTS;

const fileName = (path: string) => path.split(/[\\/]/).pop() ?? path;
const stem = (path: string) => fileName(path).replace(/\.[A-Za-z0-9]{2,5}$/, "");

/** The name of the channel's scene-change sound. */
export function cutSoundLabel(audio: Pick<ChannelAudio, "cutSound" | "whooshFile">): {
  label: string;
  isDefault: boolean;
} {
  const ref = readSoundRef(audio.cutSound);
  if (ref) {
    const label =
      ref.kind === "builtin"
        ? thEdit.sound.builtin[ref.sound]
        : (ref.name ?? (ref.kind === "file" ? stem(ref.path) : ref.id));
    return { label, isDefault: false };
  }
  if (audio.whooshFile) return { label: stem(audio.whooshFile), isDefault: false };
  return { label: thEdit.sound.builtin.whoosh, isDefault: true };
}

/** The mood choice: "none" turns the music off and keeps the stored mood; a mood turns it on. */
export function moodChange(choice: ChannelMood | "none"): Partial<ChannelAudio> {
  return choice === "none" ? { musicEnabled: false } : { musicEnabled: true, mood: choice };
}

/** A song picked in the browser: its file, without a path the back end could read. */
function browserSong(): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = SOUND_EXTENSIONS.map((e) => `.${e}`).join(",");
    input.onchange = () => resolve(input.files?.[0] ?? null);
    input.click();
  });
}

/** The length the browser reads from a picked song; nothing when it cannot. */
function songLength(file: Blob): Promise<number | undefined> {
  return new Promise((resolve) => {
    const url = URL.createObjectURL(file);
    const audio = new Audio();
    const done = (seconds?: number) => {
      URL.revokeObjectURL(url);
      resolve(
        seconds !== undefined && Number.isFinite(seconds) && seconds > 0 ? seconds : undefined,
      );
    };
    audio.preload = "metadata";
    audio.onloadedmetadata = () => done(audio.duration);
    audio.onerror = () => done();
    audio.src = url;
  });
}

export interface ChannelMusicCardProps {
  value: ChannelAudio;
  onChange: (change: Partial<ChannelAudio>) => void;
  onError: (text: string) => void;
  deps?: {
    pickFile?: (title: string) => Promise<string | null>;
    probe?: (path: string) => Promise<number | undefined>;
    inShell?: () => boolean;
    /** Outside the app: a song from the browser's picker and its length. */
    pickBrowserSong?: () => Promise<{ name: string; durationSec?: number } | null>;
  };
}

export function ChannelMusicCard(props: ChannelMusicCardProps) {
  const { value: audio, onChange } = props;
  const deps = props.deps ?? {};
  const library = useSoundLibrary();
  const [findOpen, setFindOpen] = useState(false);
  const [libraryOpen, setLibraryOpen] = useState(false);
  const [cutOpen, setCutOpen] = useState(false);
  const [cutPick, setCutPick] = useState<SoundEntry | null>(null);
  const [reading, setReading] = useState(false);
  const musicOff = !audio.musicEnabled;
  const level = density(audio.sfxDensity);
  const cut = cutSoundLabel(audio);
  const moodKey = (audio.mood in CHANNEL_MOODS ? audio.mood : "soft") as ChannelMood;

  const pickFile = async (title: string): Promise<string | null> => {
    if (deps.pickFile) return deps.pickFile(title);
    if (!(deps.inShell ?? isInShell)()) return "";
    const picked = await openDialog({
      title,
      filters: [{ name: T.fileFilter, extensions: [...SOUND_EXTENSIONS] }],
    });
    return picked?.[0] ?? null;
  };
  const soundFile = (path: string) =>
    (SOUND_EXTENSIONS as readonly string[]).includes(path.split(".").pop()?.toLowerCase() ?? "");

  // Outside the app a song is kept by its name only: it plays in this browser session alone.
  const addBrowserTrack = async () => {
    const picked = deps.pickBrowserSong
      ? await deps.pickBrowserSong()
      : await browserSong().then(async (file) =>
          file ? { name: file.name, durationSec: await songLength(file) } : null,
        );
    if (!picked) return;
    if (!soundFile(picked.name)) {
      props.onError(T.badExtension);
      return;
    }
    const track: ChannelTrack = {
      id: makeId("trk"),
      file: picked.name,
      ...(picked.durationSec && picked.durationSec > 0 ? { durationSec: picked.durationSec } : {}),
    };
    onChange({ customTracks: [...audio.customTracks, track] });
  };

  const addOwnTrack = async () => {
    try {
      if (!deps.pickFile && !(deps.inShell ?? isInShell)()) {
        setReading(true);
        await addBrowserTrack();
        return;
      }
      const path = await pickFile(T.ownDialog);
      if (!path) return;
      if (!soundFile(path)) {
        props.onError(T.badExtension);
        return;
      }
      setReading(true);
      const durationSec = await (
        deps.probe ?? ((p) => mediaProbe(p).then((info) => info.duration))
      )(path).catch(() => undefined);
      const track: ChannelTrack = {
        id: makeId("trk"),
        file: fileName(path),
        path,
        ...(durationSec && durationSec > 0 ? { durationSec } : {}),
      };
      onChange({ customTracks: [...audio.customTracks, track] });
    } catch (failure) {
      props.onError(errorText(failure));
    } finally {
      setReading(false);
    }
  };

  const choosePop = async () => {
    try {
      const path = await pickFile(T.popDialog);
      if (path === null) return;
      if (path === "") {
        props.onError(T.popAppOnly);
        return;
      }
      if (!soundFile(path)) {
        props.onError(T.badExtension);
        return;
      }
      onChange({ popFile: path });
    } catch (failure) {
      props.onError(errorText(failure));
    }
  };

  const setAiVoice = async (on: boolean) => {
    const store = sharedSoundLibrary();
    await store.saveSettings({ ...store.state.settings, aiVoice: on });
    if (store.state.error) props.onError(T.saveFailed);
  };

  const trackRow = (t: ChannelTrack) => {
    const credit = (t.credit ?? undefined) as
      | { sourceLabel?: string; licenseLabel?: string; licenseUrl?: string; shareAlike?: boolean }
      | undefined;
    const name = t.file ?? (t.path ? fileName(t.path) : t.id);
    return (
      <li key={t.id} className="pk-row">
        <div className="pk-row__body">
          <div className="pk-row__title">{name}</div>
          <div className="muted">
            {t.durationSec ? trackLength(t.durationSec) : T.unknownLength}
            {t.path ? "" : T.browserPick}
            {credit ? T.from(credit.sourceLabel || "Openverse") : T.yours}{" "}
            {credit?.licenseLabel && (
              <Pill tone={credit.shareAlike ? "amber" : "green"} title={credit.licenseUrl}>
                {credit.licenseLabel}
              </Pill>
            )}
          </div>
        </div>
        <Button
          size="sm"
          variant="ghost"
          aria-label={T.removeTrack(name)}
          onClick={() =>
            onChange({ customTracks: audio.customTracks.filter((x) => x.id !== t.id) })
          }
        >
          ×
        </Button>
      </li>
    );
  };

  return (
    <section className="card pk-card" aria-label={T.title}>
      <h3>
        {T.title} <Pill tone="green">{T.tag}</Pill>
      </h3>
      <label className="switch">
        <input
          type="checkbox"
          checked={audio.musicEnabled}
          onChange={(e) => onChange({ musicEnabled: e.target.checked })}
        />{" "}
        {T.music}
      </label>
      <div className="pk-chips" role="group" aria-label={T.mood}>
        {(["soft", "bright", "serious", "none"] as const).map((m) => (
          <ToggleChip
            key={m}
            pressed={m === "none" ? musicOff : !musicOff && moodKey === m}
            onClick={() => onChange(moodChange(m))}
          >
            {T.moods[m]}
          </ToggleChip>
        ))}
      </div>
      <label>
        {T.volume}{" "}
        <input
          type="range"
          aria-label={T.volumeAria}
          min={0}
          max={100}
          step={5}
          disabled={musicOff}
          value={audio.musicVolume}
          onChange={(e) => onChange({ musicVolume: Number(e.target.value) })}
        />{" "}
        {audio.musicVolume}%
      </label>
      <label className="switch">
        <input
          type="checkbox"
          disabled={musicOff}
          checked={audio.musicUnderBumpers === true}
          onChange={(e) => onChange({ musicUnderBumpers: e.target.checked })}
        />{" "}
        {T.underBumpers}
      </label>
      <label className="switch">
        <input
          type="checkbox"
          checked={audio.licensedOnly}
          onChange={(e) => onChange({ licensedOnly: e.target.checked })}
        />{" "}
        {T.licensedOnly}
      </label>
      <h4>{T.tracks}</h4>
      <Button size="sm" onClick={() => setFindOpen(true)}>
        {T.findFree}
      </Button>{" "}
      <Button size="sm" disabled={reading} onClick={() => void addOwnTrack()}>
        {reading ? T.reading : T.addOwn}
      </Button>
      {audio.customTracks.length === 0 ? (
        <p className="muted">{T.noTracks}</p>
      ) : (
        <ul className="pk-list">{audio.customTracks.map(trackRow)}</ul>
      )}
      <h4>{T.sfx}</h4>
      <Button size="sm" onClick={() => setLibraryOpen(true)}>
        {T.library}
      </Button>
      <h5>{T.aiSfx}</h5>
      <label title={T.densityTip(thEdit.sound.densities[level].hint)}>
        {T.density}{" "}
        <select
          className="field__input"
          value={level}
          onChange={(e) => onChange({ sfxDensity: e.target.value })}
        >
          {(["low", "normal", "full"] as const).map((d) => (
            <option key={d} value={d}>
              {thEdit.sound.densities[d].label}
            </option>
          ))}
        </select>
      </label>
      <label className="switch">
        <input
          type="checkbox"
          checked={library.settings.aiVoice}
          onChange={(e) => void setAiVoice(e.target.checked)}
        />{" "}
        {T.aiVoice}
      </label>
      <h5>{T.auto}</h5>
      <div>
        <label className="switch">
          <input
            type="checkbox"
            checked={audio.sfxWhoosh}
            onChange={(e) => onChange({ sfxWhoosh: e.target.checked })}
          />{" "}
          {T.cut}
        </label>{" "}
        <span className="muted">
          {cut.label}
          {cut.isDefault ? T.defaultMark : ""}
        </span>{" "}
        <Button
          size="sm"
          onClick={() => {
            setCutPick(null);
            setCutOpen(true);
          }}
        >
          {T.change}
        </Button>{" "}
        {!cut.isDefault && (
          <Button
            size="sm"
            variant="ghost"
            onClick={() => onChange({ cutSound: undefined, whooshFile: undefined })}
          >
            {T.useDefault(thEdit.sound.builtin.whoosh)}
          </Button>
        )}
      </div>
      <div>
        <label className="switch">
          <input
            type="checkbox"
            checked={audio.sfxPop}
            onChange={(e) => onChange({ sfxPop: e.target.checked })}
          />{" "}
          {T.pop}
        </label>{" "}
        <span className="muted">
          {audio.popFile ? T.popFile(fileName(audio.popFile)) : T.popBuiltin}
        </span>{" "}
        <Button size="sm" onClick={() => void choosePop()}>
          {audio.popFile ? T.popChange : T.popUseMine}
        </Button>{" "}
        {audio.popFile && (
          <Button size="sm" variant="ghost" onClick={() => onChange({ popFile: undefined })}>
            {T.popBuiltinUse}
          </Button>
        )}
      </div>
      <label>
        {T.sfxVolume}{" "}
        <input
          type="range"
          min={0}
          max={100}
          step={5}
          disabled={!audio.sfxWhoosh && !audio.sfxPop}
          value={audio.sfxVolume}
          onChange={(e) => onChange({ sfxVolume: Number(e.target.value) })}
        />{" "}
        {audio.sfxVolume}%
      </label>
      <OverlayPanel
        open={findOpen}
        onClose={() => setFindOpen(false)}
        variant="modal"
        width={520}
        title={T.freeTitle}
        description={T.freeDescription}
        footer={
          <>
            <span>{T.trackCount(audio.customTracks.length)}</span>
            <Button variant="primary" onClick={() => setFindOpen(false)}>
              {T.done}
            </Button>
          </>
        }
      >
        <MusicSearch
          initialQuery={CHANNEL_MOODS[moodKey].search}
          tracks={audio.customTracks}
          onAdd={(added, result) =>
            onChange({
              musicEnabled: true,
              customTracks: [
                ...audio.customTracks,
                trackFromDownload(makeId("trk"), added, result),
              ],
            })
          }
        />
      </OverlayPanel>
      <SoundLibraryDialog
        open={libraryOpen}
        onClose={() => setLibraryOpen(false)}
        audio={audio}
        onChange={onChange}
      />
      <SoundLibraryDialog
        open={cutOpen}
        onClose={() => setCutOpen(false)}
        title={T.cutDialog}
        description={T.cutDescription(cut.label)}
        width={620}
        audio={audio}
        onChange={onChange}
        onPick={(_key, entry) => setCutPick(entry)}
        picked={cutPick?.key}
        footer={
          <>
            <span>{cutPick ? T.newSound(cutPick.name) : T.pickAbove}</span>
            <Button onClick={() => setCutOpen(false)}>{T.cancel}</Button>
            <Button
              variant="primary"
              disabled={!cutPick}
              onClick={() => {
                if (cutPick) onChange({ cutSound: cutPick.ref });
                setCutOpen(false);
              }}
            >
              {T.useSound}
            </Button>
          </>
        }
      />
    </section>
  );
}
