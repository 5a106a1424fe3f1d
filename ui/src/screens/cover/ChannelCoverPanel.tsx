// The channel's cover style: whether clips open on a headline cover, which template, and the
// settings every clip's cover shares (place, time on screen, accent, backdrop, extra lines).
import { useState } from "react";
import {
  PRESET_KEYS,
  presetInfo,
  templateFromPreset,
  titleTemplate,
  type PresetKey,
  type TitlePosition,
  type TitleTemplate,
} from "../../lib/cover/templates";
import type { Channel } from "../../lib/project/types";
import { thCover } from "../../i18n/thCover";
import { Button } from "../../ui";
import { useStore } from "../../store";

const T = thCover.channel;

export function channelCoverTemplate(channel: Channel): TitleTemplate | undefined {
  return titleTemplate(channel.style.cover);
}

/** A catalogue template in the channel's brand colour. */
export function brandedPreset(channel: Channel, key: PresetKey): TitleTemplate {
  return templateFromPreset(key, channel.style.brand?.color);
}

export function ChannelCoverPanel(props: {
  channel: Channel;
  /** The short form shown inside a clip's panel. */
  compact?: boolean;
  heading?: string;
  onDesign?: (template: TitleTemplate) => void;
}) {
  const { channel } = props;
  const store = useStore();
  const template = channelCoverTemplate(channel);
  const [picking, setPicking] = useState(false);
  const setCover = (next: TitleTemplate) =>
    store.updateChannel(channel.id, (c) => ({ ...c, style: { ...c.style, cover: next } }));
  const patch = (change: Partial<TitleTemplate>) =>
    template && setCover({ ...template, ...change });

  const pickPreset = (key: PresetKey) => {
    setPicking(false);
    // Choosing the template a switched-off style already has just switches it back on.
    if (template && !template.enabled && template.preset === key)
      setCover({ ...template, enabled: true });
    else setCover(brandedPreset(channel, key));
  };

  const presetList = picking && (
    <div className="cover-presets" role="list" aria-label={T.gallery}>
      {PRESET_KEYS.map((key) => {
        const info = presetInfo(key);
        return (
          <Button
            key={key}
            size="sm"
            variant={template?.preset === key ? "primary" : "ghost"}
            title={info.description}
            onClick={() => pickPreset(key)}
          >
            {info.label}
          </Button>
        );
      })}
    </div>
  );

  if (!template?.enabled) {
    return (
      <section className="cover-channel">
        {props.heading && <h4>{props.heading}</h4>}
        <p title={T.oldHookTip}>{T.oldHook}</p>
        <Button size="sm" onClick={() => setPicking((p) => !p)}>
          {T.pick(PRESET_KEYS.length)}
        </Button>{" "}
        {props.onDesign && (
          <Button
            size="sm"
            variant="ghost"
            onClick={() => props.onDesign!(brandedPreset(channel, "talk"))}
          >
            {T.design}
          </Button>
        )}
        {presetList}
      </section>
    );
  }

  const check = (label: string, on: boolean, set: (on: boolean) => void, tip?: string) => (
    <label className="switch" title={tip}>
      <input type="checkbox" checked={on} onChange={(e) => set(e.target.checked)} /> {label}
    </label>
  );

  return (
    <section className="cover-channel">
      {props.heading && <h4>{props.heading}</h4>}
      {check(T.use, true, (on) => patch({ enabled: on }), T.useTip)}
      <p>
        {T.preset}: <strong>{presetInfo(template.preset).label}</strong>{" "}
        <Button size="sm" variant="ghost" onClick={() => setPicking((p) => !p)}>
          {T.change(PRESET_KEYS.length)}
        </Button>
      </p>
      {picking && <p className="muted">{T.resetWarning}</p>}
      {presetList}
      {props.onDesign && (
        <Button
          size="sm"
          variant="ghost"
          title={T.designTip}
          onClick={() => props.onDesign!(template)}
        >
          {template.layers?.length ? T.designEdit : T.designAll}
        </Button>
      )}
      <label className="field">
        <span>{T.position}</span>
        <select
          value={template.position}
          onChange={(e) => patch({ position: e.target.value as TitlePosition })}
        >
          {(["top", "middle", "lower"] as const).map((p) => (
            <option key={p} value={p}>
              {T.positions[p]}
            </option>
          ))}
        </select>
      </label>
      <label className="field">
        <span>
          {T.duration} {template.durationSec} วิ
        </span>
        <input
          type="range"
          min={2}
          max={5}
          step={0.5}
          value={template.durationSec}
          onChange={(e) => patch({ durationSec: Number(e.target.value) })}
        />
      </label>
      {check(T.hold, template.holdHookScene, (on) => patch({ holdHookScene: on }))}
      {!props.compact && (
        <>
          <label className="field">
            <span>{T.accent}</span>
            <input
              type="color"
              value={template.accentColor}
              onChange={(e) => patch({ accentColor: e.target.value.toUpperCase() })}
            />
          </label>
          {check(T.underline, template.accentUnderline, (on) => patch({ accentUnderline: on }))}
          {check(
            `${T.background}: ${T.scrim}`,
            template.scrim,
            (on) => patch({ scrim: on }),
            T.scrimTip,
          )}
          {check(
            T.line3,
            template.line3.enabled,
            (on) => patch({ line3: { ...template.line3, enabled: on } }),
            T.line3Tip,
          )}
          {check(T.nameTag, template.nameTag.enabled, (on) =>
            patch({ nameTag: { ...template.nameTag, enabled: on } }),
          )}
          {template.nameTag.enabled && (
            <input
              aria-label={T.nameTag}
              maxLength={20}
              value={template.nameTag.prefix}
              onChange={(e) =>
                patch({
                  nameTag: {
                    ...template.nameTag,
                    prefix: [...e.target.value].slice(0, 20).join(""),
                  },
                })
              }
            />
          )}
          {check(T.badge, template.badge.enabled, (on) =>
            patch({ badge: { ...template.badge, enabled: on } }),
          )}
          {template.badge.enabled && (
            <>
              {check(T.badgeLogo, template.badge.useLogo, (on) =>
                patch({ badge: { ...template.badge, useLogo: on } }),
              )}
              {!template.badge.useLogo && (
                <input
                  aria-label={T.badge}
                  placeholder={channel.name || T.badgePlaceholder}
                  value={template.badge.text}
                  onChange={(e) =>
                    patch({
                      badge: { ...template.badge, text: [...e.target.value].slice(0, 30).join("") },
                    })
                  }
                />
              )}
            </>
          )}
        </>
      )}
    </section>
  );
}
