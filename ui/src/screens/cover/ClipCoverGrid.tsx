// The profile grid mock-up: this clip's cover first, then the channel's other saved covers, then
// empty cells, drawn only while the section is open.
import { assetUrl } from "../../bridge";
import { channelGridCovers } from "../../lib/cover/clipCover";
import { COVER_SIZES, type TitleTemplate } from "../../lib/cover/templates";
import type { Channel, Clip } from "../../lib/project/types";
import { thCover } from "../../i18n/thCover";
import { useStore } from "../../store";
import { CoverCanvas } from "./CoverCanvas";
import type { ClipCoverState } from "./useClipCover";

const T = thCover.panel;
const GRID_CELLS = 5;

export function ClipCoverGrid(props: {
  channel: Channel;
  clip: Clip;
  template: TitleTemplate;
  state: ClipCoverState;
}) {
  const { channel, clip, template } = props;
  const { lines, picture, subject, logo, brandFonts, gridOpen, setGridOpen } = props.state;
  const store = useStore();
  const others = gridOpen ? channelGridCovers(store.state.projects, channel.id, clip.id) : [];
  const blanks = Math.max(0, GRID_CELLS - others.length);
  return (
    <details onToggle={(e) => setGridOpen((e.target as HTMLDetailsElement).open)}>
      <summary>{T.grid}</summary>
      {gridOpen && (
        <div className="cover-grid" role="list" aria-label={T.grid}>
          <div className="cover-grid__cell cover-grid__cell--own" role="listitem">
            <CoverCanvas
              frame={COVER_SIZES[0]!}
              template={template}
              lines={lines}
              picture={picture}
              subject={subject}
              logo={logo}
              channelName={channel.name}
              brandFonts={brandFonts}
              width={72}
              label={T.gridThis}
            />
          </div>
          {others.map((path) => (
            <div key={path} className="cover-grid__cell" role="listitem">
              <img src={assetUrl(path)} alt={T.gridOther} />
            </div>
          ))}
          {Array.from({ length: blanks }, (_, i) => (
            <div key={`blank-${i}`} className="cover-grid__cell" role="listitem" />
          ))}
        </div>
      )}
    </details>
  );
}
