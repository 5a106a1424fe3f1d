// The channel's cover style: whether clips open on a headline cover, which template (from the
// gallery, the channel's own templates, an imported file or the designer), and the settings every
// clip's cover shares (place, time on screen, accent, backdrop, extra lines, each line's letters).
import { confirmedBrandKit } from "../../lib/brandkit";
import { brandCover } from "../../lib/brandkit/brandCover";
import { coverIssues } from "../../lib/brandkit/check";
import {
  PRESET_KEYS,
  presetInfo,
  type TitleLines,
  type TitlePosition,
} from "../../lib/cover/templates";
import type { Channel } from "../../lib/project/types";
import { thCover } from "../../i18n/thCover";
import { Button } from "../../ui";
import { CiCheck } from "../brandkit/CiCheck";
import { ChannelCoverDialogs } from "./ChannelCoverDialogs";
import { ChannelCoverExtras } from "./ChannelCoverExtras";
import { CoverSwitch } from "./ChannelCoverFields";
import { brandedPreset } from "./rules";
import { useChannelCover } from "./useChannelCover";
import "./cover.css";

const T = thCover.channel;

export function ChannelCoverPanel(props: {
  channel: Channel;
  /** The short form shown inside a clip's panel. */
  compact?: boolean;
  heading?: string;
  /** Shows a message where the screen shows them; a line of the panel when absent. */
  flash?: (text: string) => void;
  /** The AI's style pick, where the screen offers it: the headline it reads, and the accent. */
  aiPick?: { title: string; topic?: string; onAccent: (accent: string[]) => void };
  /** The texts and picture the gallery and the designer show; a sample cover when absent. */
  lines?: TitleLines;
  picture?: (CanvasImageSource & { width: number; height: number }) | undefined;
  /** What the font pickers' upload button does, where the screen offers one. */
  onUploadBrand?: () => void;
}) {
  const { channel } = props;
  const cover = useChannelCover(channel, props);
  const { template, patch, setCover, setDesign, fontOptions } = cover;
  const dialogs = <ChannelCoverDialogs channel={channel} cover={cover} picture={props.picture} />;
  const note = cover.note;

  const noteLine = note && (
    <p role="status" className="muted">
      {note}
    </p>
  );

  if (!template?.enabled) {
    return (
      <section className="cover-channel">
        {props.heading && <h4>{props.heading}</h4>}
        <p title={T.oldHookTip}>{T.oldHook}</p>
        <Button size="sm" onClick={() => cover.setGalleryOpen(true)}>
          {T.pick(PRESET_KEYS.length)}
        </Button>{" "}
        <Button
          size="sm"
          variant="ghost"
          onClick={() => setDesign({ template: brandedPreset(channel, "talk") })}
        >
          {T.design}
        </Button>
        {noteLine}
        {dialogs}
      </section>
    );
  }

  const designed = (template.layers?.length ?? 0) > 0;
  const kit = confirmedBrandKit(channel.style.brandKit);
  return (
    <section className="cover-channel">
      {props.heading && <h4>{props.heading}</h4>}
      {kit && (
        <CiCheck
          issues={coverIssues(
            template,
            kit,
            fontOptions.map((f) => ({ id: f.id, name: f.name })),
          )}
          onFix={() => setCover(brandCover(template, kit))}
        />
      )}
      <CoverSwitch label={T.use} on onChange={(on) => patch({ enabled: on })} tip={T.useTip} />
      <p>
        {T.preset}: <strong>{presetInfo(template.preset).label}</strong>{" "}
        <Button size="sm" variant="ghost" onClick={() => cover.setGalleryOpen(true)}>
          {T.change(PRESET_KEYS.length)}
        </Button>
      </p>
      <Button
        size="sm"
        variant="ghost"
        title={T.designTip}
        onClick={() => setDesign({ template, convert: !designed })}
      >
        {designed ? T.designEdit : T.designAll}
      </Button>
      <p className="muted">{T.resetWarning}</p>
      {noteLine}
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
          {T.duration} {T.seconds(template.durationSec)}
        </span>
        <input
          type="range"
          aria-label={T.duration}
          min={2}
          max={5}
          step={0.5}
          value={template.durationSec}
          onChange={(e) => patch({ durationSec: Number(e.target.value) })}
        />
      </label>
      <CoverSwitch
        label={T.hold}
        on={template.holdHookScene}
        onChange={(on) => patch({ holdHookScene: on })}
      />
      {!props.compact && (
        <ChannelCoverExtras
          channel={channel}
          template={template}
          cover={cover}
          onUploadBrand={props.onUploadBrand}
        />
      )}
      {dialogs}
    </section>
  );
}
