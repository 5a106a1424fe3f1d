// Small pieces every picker row uses: the play button of the shared player and the licence tag.
import { Pill } from "../../ui";
import type { SoundPlayerState } from "./soundPlayer";
import { PICKER_TEXTS } from "./texts";

export function PlayButton(props: {
  state: SoundPlayerState;
  playKey: string;
  name: string;
  onPress: () => void;
}) {
  const { state, playKey } = props;
  const active = state.playing === playKey || state.preparing === playKey;
  const label = active
    ? PICKER_TEXTS.player.stop(props.name)
    : PICKER_TEXTS.player.play(props.name);
  return (
    <button
      type="button"
      className="pk-play"
      aria-label={label}
      title={label}
      aria-busy={state.preparing === playKey}
      onClick={props.onPress}
    >
      {state.preparing === playKey ? "…" : active ? "■" : "▶"}
    </button>
  );
}

export function LicenceTag(props: { label: string; url?: string; shareAlike?: boolean }) {
  if (!props.label) return null;
  return (
    <Pill tone={props.shareAlike ? "amber" : "green"} title={props.url || undefined}>
      {props.label}
    </Pill>
  );
}

/** The row's own failure, shown under it. */
export function RowError(props: {
  state: SoundPlayerState;
  playKey: string;
  extra?: string | null;
}) {
  const text =
    props.state.error?.key === props.playKey ? props.state.error.text : (props.extra ?? null);
  return text ? (
    <p role="alert" className="form-error pk-row__error">
      {text}
    </p>
  ) : null;
}
