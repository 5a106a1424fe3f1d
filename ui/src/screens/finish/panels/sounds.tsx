// Sounds in the finish sections: a sound's shown name, hearing one at its gain, and the dialog
// that swaps the sound of one moment through the sound library in pick mode.
import { useState, type ReactNode } from "react";
import { sfxBuiltin, sfxLocalPrepare } from "../../../bridge/music";
import { errorText } from "../../../bridge/errors";
import { thEdit } from "../../../i18n/thEdit";
import { thFinish } from "../../../i18n/thFinish";
import { isBuiltinSound, readSoundRef, type SoundRef } from "../../../lib/sound";
import type { ChannelAudio } from "../../../lib/finish";
import { Button, OverlayPanel, Pill } from "../../../ui";
import { SoundLibraryDialog } from "../../pickers/SoundLibraryDialog";
import { isJsonRecord } from "../../../lib/json/record";

const T = thFinish.sounds;

const baseName = (path: string) =>
  (path.split(/[\\/]/).pop() ?? path).replace(/\.[A-Za-z0-9]{1,5}$/, "");

/** The name shown for a sound reference or its key. */
export function soundName(sound: SoundRef | string | null | undefined): string {
  if (sound === null || sound === undefined) return T.none;
  if (typeof sound === "string") {
    const [kind, ...rest] = sound.split(":");
    const value = rest.join(":");
    if (kind === "builtin" && isBuiltinSound(value)) return thEdit.sound.builtin[value];
    if (kind === "file" || kind === "local") return baseName(value);
    return value || sound;
  }
  if (sound.kind === "builtin") return thEdit.sound.builtin[sound.sound];
  return sound.name ?? (sound.kind === "bundled" ? sound.id : baseName(sound.path));
}

/** The reference of a sound the library picked. */
export function pickedRef(key: string, entry: unknown): SoundRef | undefined {
  const fromEntry = isJsonRecord(entry) ? readSoundRef(entry.ref) : undefined;
  if (fromEntry) return fromEntry;
  const [kind, ...rest] = key.split(":");
  const value = rest.join(":");
  if (kind === "builtin" && isBuiltinSound(value)) return { kind: "builtin", sound: value };
  if (kind === "bundled") return readSoundRef({ kind: "bundled", id: value });
  return undefined;
}

let playing: HTMLAudioElement | null = null;

/** Plays a sound once at a gain (kept within 0 to 1); a new sound stops the last one. */
export async function listen(ref: SoundRef | undefined, gain: number): Promise<void> {
  if (!ref) return;
  const url =
    ref.kind === "builtin"
      ? await sfxBuiltin(ref.sound)
      : await sfxLocalPrepare(ref.kind === "bundled" ? `bundled:${ref.id}` : ref.path);
  playing?.pause();
  const audio = new Audio(url);
  audio.volume = Math.min(1, Math.max(0, Number.isFinite(gain) ? gain : 1));
  playing = audio;
  await audio.play();
}

/** A listen button that shows a failure in its title. */
export function ListenButton({ sound, gain }: { sound: SoundRef | undefined; gain: number }) {
  const [failed, setFailed] = useState("");
  return (
    <button
      type="button"
      className="finish-x"
      aria-label={T.listen}
      title={failed || T.listen}
      disabled={!sound}
      onClick={() =>
        listen(sound, gain).then(
          () => setFailed(""),
          (error) => setFailed(errorText(error, T.playFailed)),
        )
      }
    >
      ▶
    </button>
  );
}

export interface SwapDialogProps {
  open: boolean;
  title: string;
  description: string;
  /** The "เฉพาะจุดนี้" tag's tip, when the change applies to this moment only. */
  onlyHereTip?: string;
  audio: ChannelAudio;
  onClose: () => void;
  onApply: (ref: SoundRef) => void;
  /** Extra footer buttons (use the default, no sound). */
  extra?: ReactNode;
}

/** Picks a new sound for one moment; nothing changes until "ใช้เสียงนี้". */
export function SoundSwapDialog(props: SwapDialogProps) {
  const [picked, setPicked] = useState<{ key: string; ref: SoundRef } | null>(null);
  const [browsing, setBrowsing] = useState(false);
  const close = () => {
    setPicked(null);
    props.onClose();
  };
  return (
    <>
      <OverlayPanel
        open={props.open && !browsing}
        onClose={close}
        variant="modal"
        title={props.title}
        description={props.description}
        footer={
          <div className="finish-row">
            <span>{picked ? T.newSound(soundName(picked.ref)) : T.pickAbove}</span>
            {props.extra}
            <Button variant="ghost" onClick={close}>
              {T.cancel}
            </Button>
            <Button
              variant="primary"
              disabled={!picked}
              onClick={() => {
                if (!picked) return;
                props.onApply(picked.ref);
                close();
              }}
            >
              {T.useThis}
            </Button>
          </div>
        }
      >
        {props.onlyHereTip && (
          <p className="finish-tip">
            <Pill tone="amber">{T.onlyHere}</Pill> {props.onlyHereTip}
          </p>
        )}
        <Button onClick={() => setBrowsing(true)}>{T.browse}</Button>
      </OverlayPanel>
      <SoundLibraryDialog
        open={props.open && browsing}
        onClose={() => setBrowsing(false)}
        title={props.title}
        audio={props.audio}
        {...(picked ? { picked: picked.key } : {})}
        onPick={(key, entry) => {
          const ref = pickedRef(key, entry);
          if (ref) setPicked({ key, ref });
          setBrowsing(false);
        }}
      />
    </>
  );
}
