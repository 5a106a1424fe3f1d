// The channel screens, one chunk loaded on demand: the style screen, the media library and the
// AI profile.
import { NAV } from "../../app/vocabulary";
import type { Channel } from "../../lib/project/types";
import { PageHeader } from "../../ui";
import { PlaceholderNote } from "../PlaceholderNote";
import { LibraryScreen } from "./seams";

export { ChannelAiScreen } from "./AiScreen";
export { ChannelStyleScreen } from "./StyleScreen";

export function ChannelLibraryScreen({ channel }: { channel: Channel }) {
  if (LibraryScreen) return <LibraryScreen channel={channel} />;
  return (
    <div className="screen">
      <PageHeader eyebrow={channel.name} title={NAV.labels.library} />
      <PlaceholderNote />
    </div>
  );
}
