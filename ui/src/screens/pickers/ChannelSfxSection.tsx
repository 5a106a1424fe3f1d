// The sound half of the channel's card: the library, how many sounds the AI adds, and the sounds
// every clip gets on its own (the scene-change sound, picked from the library, and the pop).
import { useState } from "react";
import { thEdit } from "../../i18n/thEdit";
import { density, type SoundEntry } from "../../lib/sound";
import { Button } from "../../ui";
import { cutSoundLabel, fileName } from "./channelMusic";
import { SoundLibraryDialog } from "./SoundLibraryDialog";
import { useSoundLibrary } from "./soundSources";
import { CARD_TEXTS as T } from "./texts";
import type { ChannelMusicCardProps, useChannelSounds } from "./useChannelSounds";

export function ChannelSfxSection({
  value: audio,
  onChange,
  sounds,
}: Pick<ChannelMusicCardProps, "value" | "onChange"> & {
  sounds: ReturnType<typeof useChannelSounds>;
}) {
  const library = useSoundLibrary();
  const [libraryOpen, setLibraryOpen] = useState(false);
  const [cutOpen, setCutOpen] = useState(false);
  const [cutPick, setCutPick] = useState<SoundEntry | null>(null);
  const level = density(audio.sfxDensity);
  const cut = cutSoundLabel(audio);
  return (
    <>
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
          onChange={(e) => void sounds.setAiVoice(e.target.checked)}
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
        <Button size="sm" onClick={() => void sounds.choosePop()}>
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
    </>
  );
}
