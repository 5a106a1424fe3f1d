// The storyboard's "graphic card" dialog: one card of a scene in the card editor, drawn with the
// channel's card theme at the clip's frame.
import { useMemo } from "react";
import type { CardSpec } from "../../lib/cards/cardRecord";
import type { Channel, Ratio } from "../../lib/project/types";
import { confirmedBrandKit } from "../../lib/brandkit";
import { cardTheme, ratioFrame } from "../../lib/style";
import { thBrand } from "../../i18n/thBrand";
import { thCover } from "../../i18n/thCover";
import { OverlayPanel } from "../../ui";
import { CardEditor } from "./CardEditor";
import { channelBrandFonts } from "../../lib/fonts/brandFonts";

export interface CardDialogProps {
  spec: CardSpec;
  channel: Channel;
  ratio: Ratio;
  line: string;
  onSpec: (spec: CardSpec) => void;
  onClose: () => void;
  /** The dialog's own heading, where the screen names the card otherwise. */
  title?: string;
}

export default function CardDialog(props: CardDialogProps) {
  const { channel, ratio } = props;
  const theme = useMemo(
    () => cardTheme(channel.style, { channelName: channel.name }),
    [channel.style, channel.name],
  );
  const brandFonts = useMemo(() => channelBrandFonts(channel), [channel]);
  const frame = useMemo(() => ratioFrame(ratio), [ratio]);
  const banner = thBrand.check.banner;
  const kitInUse = confirmedBrandKit(channel.style.brandKit) !== undefined;
  return (
    <OverlayPanel
      open
      variant="modal"
      width={760}
      title={props.title ?? thCover.cardEditor.dialog}
      description={ratio}
      onClose={props.onClose}
    >
      <p className="card-brand-banner" role="note">
        {kitInUse ? banner.on : banner.off} <span className="muted">{banner.hint}</span>
      </p>
      <CardEditor
        spec={props.spec}
        onChange={props.onSpec}
        theme={theme}
        frame={frame}
        brandFonts={brandFonts}
        line={props.line}
      />
    </OverlayPanel>
  );
}
