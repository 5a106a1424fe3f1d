// The channel cover settings the full panel shows beyond the compact form: the accent, the
// decorated look's colours, the backdrop, the extra lines (third line, name tag, badge), each
// line's letters and a preview.
import type { TitleTemplate } from "../../lib/cover/templates";
import type { Channel } from "../../lib/project/types";
import { thCover } from "../../i18n/thCover";
import { Button } from "../../ui";
import { CoverCanvas } from "./CoverCanvas";
import { Colours, CoverSwitch } from "./ChannelCoverFields";
import { CoverColourSlots } from "./CoverColourSlots";
import { CoverLineEditor } from "./CoverLineEditor";
import { SAMPLE_LINES } from "./rules";
import type { ChannelCoverState } from "./useChannelCover";
import { limitField } from "../../lib/thai/graphemes";

const T = thCover.channel;

export function ChannelCoverExtras(props: {
  channel: Channel;
  template: TitleTemplate;
  cover: ChannelCoverState;
  onUploadBrand?: (() => void) | undefined;
}) {
  const { channel, template, cover } = props;
  const { patch, colours } = cover;
  return (
    <>
      <Colours
        label={T.accent}
        value={template.accentColor}
        choices={colours}
        onChange={(accentColor) => patch({ accentColor })}
      />
      <CoverSwitch
        label={T.underline}
        on={template.accentUnderline}
        onChange={(on) => patch({ accentUnderline: on })}
      />
      <CoverColourSlots template={template} choices={colours} onChange={cover.setCover} />
      <CoverSwitch
        label={`${T.background}: ${T.scrim}`}
        on={template.scrim}
        onChange={(on) => patch({ scrim: on })}
        tip={T.scrimTip}
      />
      <CoverSwitch
        label={T.line3}
        on={template.line3.enabled}
        onChange={(on) => patch({ line3: { ...template.line3, enabled: on } })}
        tip={T.line3Tip}
      />
      <CoverSwitch
        label={T.nameTag}
        on={template.nameTag.enabled}
        onChange={(on) => patch({ nameTag: { ...template.nameTag, enabled: on } })}
      />
      {template.nameTag.enabled && (
        <>
          <input
            className="field__input"
            aria-label={T.nameTag}
            value={template.nameTag.prefix}
            onChange={(e) =>
              patch({
                nameTag: {
                  ...template.nameTag,
                  prefix: limitField(template.nameTag.prefix, e.target, 20),
                },
              })
            }
          />
          <Colours
            label={T.nameTagColor}
            value={template.nameTag.bg}
            choices={colours}
            onChange={(bg) => patch({ nameTag: { ...template.nameTag, bg } })}
          />
        </>
      )}
      <CoverSwitch
        label={T.badge}
        on={template.badge.enabled}
        onChange={(on) => patch({ badge: { ...template.badge, enabled: on } })}
      />
      {template.badge.enabled && (
        <>
          <CoverSwitch
            label={T.badgeLogo}
            on={template.badge.useLogo}
            onChange={(on) => patch({ badge: { ...template.badge, useLogo: on } })}
          />
          {!template.badge.useLogo && (
            <input
              className="field__input"
              aria-label={T.badge}
              placeholder={channel.name || T.badgePlaceholder}
              value={template.badge.text}
              onChange={(e) =>
                patch({
                  badge: { ...template.badge, text: limitField(template.badge.text, e.target, 30) },
                })
              }
            />
          )}
        </>
      )}
      <Button size="sm" variant="ghost" onClick={() => cover.setLinesOpen((o) => !o)}>
        {cover.linesOpen ? T.hideLineEditors : T.lineEditors}
      </Button>
      {cover.linesOpen &&
        (["line1", "line2", "line3"] as const).map((key) => (
          <CoverLineEditor
            key={key}
            label={T.lineNames[key]}
            line={template[key]}
            brandFonts={cover.fontOptions}
            onUploadBrand={props.onUploadBrand}
            onChange={(line) =>
              patch(
                key === "line3"
                  ? { line3: { ...line, enabled: template.line3.enabled } }
                  : { [key]: line },
              )
            }
          />
        ))}
      <div className="cover-channel-preview">
        <CoverCanvas
          frame={{ width: 540, height: 960 }}
          template={template}
          lines={SAMPLE_LINES}
          logo={cover.logo}
          channelName={channel.name}
          brandFonts={cover.brandFonts}
          guides
          width={270}
          label={T.previewLabel}
        />
        <p className="muted" title={T.guidesTip}>
          {T.guides}
        </p>
      </div>
    </>
  );
}
