// The music half of the channel's card: background music, its mood and level, and the channel's
// songs (found free, or the creator's own) with the search dialog that adds them.
import { useState } from "react";
import { CHANNEL_MOODS, trackLength, type ChannelMood } from "../../lib/aimedia/music";
import type { ChannelTrack } from "../../lib/finish";
import { makeId } from "../../lib/project/ids";
import { Button, OverlayPanel, Pill, ToggleChip } from "../../ui";
import { trackFromDownload } from "../music/choice";
import { fileName, moodChange } from "./channelMusic";
import { MusicSearch } from "./MusicSearch";
import { CARD_TEXTS as T } from "./texts";
import type { ChannelMusicCardProps, useChannelSounds } from "./useChannelSounds";

function TrackRow({ track: t, onRemove }: { track: ChannelTrack; onRemove: () => void }) {
  const credit = (t.credit ?? undefined) as
    | { sourceLabel?: string; licenseLabel?: string; licenseUrl?: string; shareAlike?: boolean }
    | undefined;
  const name = t.file ?? (t.path ? fileName(t.path) : t.id);
  return (
    <li className="pk-row">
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
      <Button size="sm" variant="ghost" aria-label={T.removeTrack(name)} onClick={onRemove}>
        ×
      </Button>
    </li>
  );
}

export function ChannelMusicSection({
  value: audio,
  onChange,
  sounds,
}: Pick<ChannelMusicCardProps, "value" | "onChange"> & {
  sounds: ReturnType<typeof useChannelSounds>;
}) {
  const [findOpen, setFindOpen] = useState(false);
  const musicOff = !audio.musicEnabled;
  const moodKey = (audio.mood in CHANNEL_MOODS ? audio.mood : "soft") as ChannelMood;
  return (
    <>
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
      </label>{" "}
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
      <Button size="sm" disabled={sounds.reading} onClick={() => void sounds.addOwnTrack()}>
        {sounds.reading ? T.reading : T.addOwn}
      </Button>
      {audio.customTracks.length === 0 ? (
        <p className="muted">{T.noTracks}</p>
      ) : (
        <ul className="pk-list">
          {audio.customTracks.map((t) => (
            <TrackRow
              key={t.id}
              track={t}
              onRemove={() =>
                onChange({ customTracks: audio.customTracks.filter((x) => x.id !== t.id) })
              }
            />
          ))}
        </ul>
      )}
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
    </>
  );
}
