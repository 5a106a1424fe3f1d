// The clip cover panel's live preview, tall or wide, with the safe-area guides; the layout it
// fits for a size is kept for the files and the render.
import { COVER_SIZES, type TitleTemplate } from "../../lib/cover/templates";
import type { Channel } from "../../lib/project/types";
import { thCover } from "../../i18n/thCover";
import { CoverCanvas } from "./CoverCanvas";
import type { ClipCoverState } from "./useClipCover";

const T = thCover.panel;

export function ClipCoverPreview(props: {
  channel: Channel;
  template: TitleTemplate;
  state: ClipCoverState;
}) {
  const { channel, template } = props;
  const { lines, picture, subject, logo, brandFonts, wide, setWide, guides, setGuides } =
    props.state;
  const { setTouchesFace, storeFit } = props.state;
  const previewSize = COVER_SIZES.find((s) => s.id === (wide ? "16x9" : "9x16"))!;
  return (
    <div className="cover-panel-preview">
      <div role="radiogroup">
        <label>
          <input type="radio" checked={!wide} onChange={() => setWide(false)} /> {T.previewTall}
        </label>
        <label>
          <input type="radio" checked={wide} onChange={() => setWide(true)} /> {T.previewWide}
        </label>
      </div>
      <CoverCanvas
        frame={previewSize}
        template={template}
        lines={lines}
        picture={picture}
        subject={subject}
        logo={logo}
        channelName={channel.name}
        brandFonts={brandFonts}
        guides={!wide && guides}
        width={wide ? 360 : 220}
        label={T.previewLabel}
        onLayout={(overlaps, layout) => {
          setTouchesFace(overlaps);
          storeFit(previewSize.id, layout.scale);
        }}
      />
      {!wide && (
        <label className="switch">
          <input type="checkbox" checked={guides} onChange={(e) => setGuides(e.target.checked)} />{" "}
          {T.safeArea}
        </label>
      )}
    </div>
  );
}
