// The channel's animation theme: the preset (each drawn as a small page with a card), and for
// the presets other than the classic one the background and tone, the card and caption tag, the
// starting scene and the series header; then the accent colours the scenes get. Every change
// merges into the normalised theme at once.
import { thAnimTheme } from "../../i18n/thAnimTheme";
import {
  DEFAULT_PRESET,
  resolveAnimationTheme,
  SET_SCENES,
  THEME_BACKGROUNDS,
  THEME_CAPTIONS,
  THEME_CARDS,
  THEME_PRESETS,
  THEME_TONES,
  type SetScene,
  type ThemeBackground,
  type ThemeCaption,
  type ThemeCard,
  type ThemePreset,
} from "../../lib/animation/theme";
import type { Channel, ChannelStyle } from "../../lib/project/types";
import { colorName } from "../../lib/style/colorNames";
import { Switch } from "../channel/Card";
import { Head, TextField } from "./fields";
import { applyPreset, changeTheme, themeAccents, type ThemeChange } from "./rules";

const T = thAnimTheme.theme;

type StyleChange = (change: (style: ChannelStyle) => ChannelStyle) => void;

function PresetPicture({ preset }: { preset: ThemePreset }) {
  return (
    <span
      className={`at-preset__page at-preset__page--${preset.tone}`}
      aria-hidden="true"
      data-card={preset.card}
    >
      <span className="at-preset__card" />
    </span>
  );
}

function Select<V extends string>(props: {
  label: string;
  value: V;
  options: Readonly<Record<V, string>>;
  onChange: (value: V) => void;
  optionLabel?: (name: string) => string;
}) {
  return (
    <select
      className="field__input"
      aria-label={props.label}
      value={props.value}
      onChange={(event) => props.onChange(event.target.value as V)}
    >
      {(Object.keys(props.options) as V[]).map((value) => (
        <option key={value} value={value}>
          {props.optionLabel ? props.optionLabel(props.options[value]) : props.options[value]}
        </option>
      ))}
    </select>
  );
}

export function ThemeBlock({ channel, onStyle }: { channel: Channel; onStyle: StyleChange }) {
  const theme = resolveAnimationTheme(channel.style.animationTheme);
  const change = (next: ThemeChange) =>
    onStyle((style) => ({ ...style, animationTheme: changeTheme(style.animationTheme, next) }));
  const accents = themeAccents(channel.style, channel.name);

  return (
    <div className="at-block">
      <div role="radiogroup" aria-label={T.presets} className="at-presets">
        {THEME_PRESETS.map((preset) => {
          const on = preset.id === theme.preset;
          return (
            <button
              key={preset.id}
              type="button"
              role="radio"
              aria-checked={on}
              title={preset.hint}
              className={on ? "at-preset is-on" : "at-preset"}
              onClick={() =>
                !on &&
                onStyle((style) => ({
                  ...style,
                  animationTheme: applyPreset(style.animationTheme, preset.id),
                }))
              }
            >
              <PresetPicture preset={preset} />
              <span className="at-preset__name">{preset.name}</span>
            </button>
          );
        })}
      </div>

      {theme.preset !== DEFAULT_PRESET ? (
        <>
          <div className="at-row">
            <span className="field__label">{T.background}</span>
            <Select<ThemeBackground>
              label={T.background}
              value={theme.background}
              options={THEME_BACKGROUNDS}
              onChange={(background) => change({ background })}
            />
            <div role="radiogroup" aria-label={T.tone} className="chips">
              {THEME_TONES.map((tone) => (
                <button
                  key={tone}
                  type="button"
                  role="radio"
                  aria-checked={theme.tone === tone}
                  className={theme.tone === tone ? "toggle-chip is-on" : "toggle-chip"}
                  onClick={() => theme.tone !== tone && change({ tone })}
                >
                  {T.tones[tone]}
                </button>
              ))}
            </div>
          </div>
          <div className="at-row">
            <span className="field__label">{T.card}</span>
            <Select<ThemeCard>
              label={T.cardStyle}
              value={theme.card}
              options={THEME_CARDS}
              onChange={(card) => change({ card })}
            />
            <Select<ThemeCaption>
              label={T.caption}
              value={theme.caption}
              options={THEME_CAPTIONS}
              optionLabel={T.captionOption}
              onChange={(caption) => change({ caption })}
            />
          </div>
          <div className="at-row">
            <Head title={T.scene} tip={T.sceneTip} />
            <Select<SetScene>
              label={T.scene}
              value={theme.scene}
              options={SET_SCENES}
              onChange={(scene) => change({ scene })}
            />
          </div>
          <div className="at-header">
            <Head title={T.header} tip={T.headerTip} />
            <Switch
              label={T.header}
              checked={theme.header.enabled}
              onChange={(enabled) => change({ header: { enabled } })}
            />
            {theme.header.enabled ? (
              <>
                <Switch
                  label={T.progress}
                  checked={theme.header.progress}
                  onChange={(progress) => change({ header: { progress } })}
                />
                <TextField
                  label={T.series}
                  placeholder={T.seriesPlaceholder}
                  max={40}
                  value={theme.header.series}
                  onChange={(series) => change({ header: { series } })}
                />
                <TextField
                  label={T.pill}
                  placeholder={T.pillPlaceholder}
                  max={16}
                  value={theme.header.pill}
                  onChange={(pill) => change({ header: { pill } })}
                />
              </>
            ) : null}
          </div>
        </>
      ) : null}

      <div className="at-row">
        <span className="field__label">{T.accents}</span>
        <span className="swatches" role="list" aria-label={T.accents}>
          {accents.map((hex) => (
            <span
              key={hex}
              role="listitem"
              className="at-swatch"
              title={colorName(hex)}
              aria-label={colorName(hex)}
              style={{ background: hex }}
            />
          ))}
        </span>
      </div>
    </div>
  );
}
