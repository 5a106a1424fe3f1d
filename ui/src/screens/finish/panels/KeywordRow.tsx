// One timed keyword of the list: its time, text, look, emoji, sound, sample and removal.
import { lookText, type PopupHit, type PopupLook } from "../../../lib/popups";
import { thFinish } from "../../../i18n/thFinish";
import { Button } from "../../../ui";
import { shownEmoji } from "./keywords";
import { KEYWORD_LOOKS } from "./KeywordSettings";
import { ListenButton, listen, soundName } from "./sounds";
import { clockText } from "./useClipFinish";
import { readSoundRefOrNull, type KeywordsPanelState } from "./useKeywordsPanel";
import { cutToLimit } from "../../../lib/thai/graphemes";

const T = thFinish.keywords;

export function KeywordRow({ hit, state }: { hit: PopupHit; state: KeywordsPanelState }) {
  const { settings, defaultSound, gain, edits, setDialog } = state;
  const emoji = shownEmoji(hit, settings.emoji);
  const sound = hit.sound === null ? null : (readSoundRefOrNull(hit.sound) ?? defaultSound);
  return (
    <li>
      <span className="finish-time">{clockText(hit.t)}</span>
      <strong>{cutToLimit(hit.text, 24)}</strong>
      <select
        aria-label={T.lookOf(hit.text)}
        value={state.keywordOf(hit.id)?.look ?? ""}
        onChange={(e) => edits.look(hit.id, e.currentTarget.value as PopupLook | "")}
      >
        <option value="">{T.byClip}</option>
        {KEYWORD_LOOKS.map((l) => (
          <option key={l} value={l}>
            {lookText(l).label}
          </option>
        ))}
      </select>
      <Button
        size="sm"
        variant="ghost"
        title={`${hit.emojiAt === "after" ? T.after : T.before}${
          emoji && hit.emoji === undefined && hit.aiEmoji ? T.aiEmoji : ""
        }`}
        onClick={() => setDialog({ kind: "emoji", id: hit.id })}
      >
        {emoji ?? T.addEmoji}
      </Button>
      <ListenButton sound={sound ?? undefined} gain={gain} />
      <Button size="sm" variant="ghost" onClick={() => setDialog({ kind: "sound", id: hit.id })}>
        {sound ? soundName(sound) : T.noSound}
      </Button>
      <Button
        size="sm"
        variant="ghost"
        onClick={() => {
          setDialog({ kind: "sample", id: hit.id });
          if (!state.sfxOff && sound) listen(sound, gain).catch(() => undefined);
        }}
      >
        {T.sample}
      </Button>
      <Button size="sm" variant="ghost" onClick={() => edits.remove(hit.id)}>
        {T.remove}
      </Button>
      <span className="finish-tip">
        {state.view.sceneName(hit.sceneId)}
        {hit.ai ? T.byAi : ""}
        {hit.overHook ? T.overHook : ""}
        {hit.lost ? T.lost : ""}
      </span>
    </li>
  );
}
