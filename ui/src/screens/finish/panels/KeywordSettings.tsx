// The clip's pop-up settings over the channel's: look, place, how often, emoji and the default
// pop sound.
import {
  FREQUENCIES,
  lookText,
  type PopupFrequency,
  type PopupLook,
  type PopupPlace,
} from "../../../lib/popups";
import { thFinish } from "../../../i18n/thFinish";
import { Button, ToggleChip } from "../../../ui";
import { ListenButton, soundName } from "./sounds";
import type { KeywordsPanelState } from "./useKeywordsPanel";

const T = thFinish.keywords;
export const KEYWORD_LOOKS: readonly PopupLook[] = ["label", "big", "sticker"];
const PLACES: readonly PopupPlace[] = ["auto", "top", "middle", "bottom"];
const FREQUENCY_IDS: readonly PopupFrequency[] = ["low", "normal", "high"];
const frequencyHint = (f: PopupFrequency) =>
  T.frequencyHint(
    FREQUENCIES[f].perSec,
    FREQUENCIES[f].min,
    FREQUENCIES[f].max,
    FREQUENCIES[f].gap,
  );

export function KeywordSettings({ state }: { state: KeywordsPanelState }) {
  const { settings, set, defaultSound, gain } = state;
  return (
    <>
      <div className="finish-row" role="group" aria-label={T.look}>
        <span className="finish-label">{T.look}</span>
        {KEYWORD_LOOKS.map((l) => (
          <ToggleChip
            key={l}
            pressed={settings.look === l}
            title={lookText(l).hint}
            onClick={() => set("look", l)}
          >
            {lookText(l).label}
          </ToggleChip>
        ))}
      </div>
      <div className="finish-row" role="group" aria-label={T.place}>
        <span className="finish-label">{T.place}</span>
        {PLACES.map((p) => (
          <ToggleChip
            key={p}
            pressed={settings.place === p}
            title={T.places[p].hint + T.placeTip}
            onClick={() => set("place", p)}
          >
            {T.places[p].label}
          </ToggleChip>
        ))}
      </div>
      <div className="finish-row" role="group" aria-label={T.frequency}>
        <span className="finish-label">{T.frequency}</span>
        {FREQUENCY_IDS.map((f) => (
          <ToggleChip
            key={f}
            pressed={settings.frequency === f}
            title={frequencyHint(f) + T.frequencyTip}
            onClick={() => set("frequency", f)}
          >
            {T.frequencies[f]}
          </ToggleChip>
        ))}
      </div>
      <div className="finish-row" role="group" aria-label={T.emoji}>
        <span className="finish-label">{T.emoji}</span>
        <ToggleChip pressed={settings.emoji === "off"} onClick={() => set("emoji", "off")}>
          {T.emojiOff}
        </ToggleChip>
        <ToggleChip pressed={settings.emoji === "auto"} onClick={() => set("emoji", "auto")}>
          {T.emojiAuto}
        </ToggleChip>
      </div>
      <div className="finish-row">
        <span className="finish-label">{T.sound}</span>
        <span>{defaultSound ? soundName(defaultSound) : T.noSound}</span>
        <ListenButton sound={defaultSound ?? undefined} gain={gain} />
        <Button
          size="sm"
          variant="ghost"
          onClick={() => state.setDialog({ kind: "sound", id: null })}
        >
          {T.changeSound}
        </Button>
        {state.ownSound && (
          <Button size="sm" variant="ghost" onClick={state.edits.channelSound}>
            {T.channelSound}
          </Button>
        )}
      </div>
    </>
  );
}
