// The two dialogs the channel cover panel opens: the template gallery and the designer (loaded
// on demand), both working on the panel's state.
import { Suspense } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { randomOtherPreset } from "../../lib/cover/ai";
import type { Channel } from "../../lib/project/types";
import { CoverGallery } from "./CoverGallery";
import { brandedPreset, SAMPLE_LINES } from "./rules";
import { drawThumbnail } from "./thumbs";
import type { ChannelCoverState } from "./useChannelCover";

const CoverDesigner = lazyChunk(() => import("./CoverDesigner"));

export function ChannelCoverDialogs(props: {
  channel: Channel;
  cover: ChannelCoverState;
  picture?: (CanvasImageSource & { width: number; height: number }) | undefined;
}) {
  const { channel, cover } = props;
  const { template, design, brandFonts, logo, lines } = cover;
  const runAiPick = cover.runAiPick;
  return (
    <>
      <CoverGallery
        open={cover.galleryOpen}
        onClose={() => cover.setGalleryOpen(false)}
        presetTemplate={(key) => brandedPreset(channel, key)}
        current={template?.enabled ? template.preset : undefined}
        templates={cover.templates}
        onTemplates={cover.setTemplates}
        onPickPreset={cover.pickPreset}
        onUseTemplate={(entry) => {
          cover.setGalleryOpen(false);
          cover.setCover({ ...entry.template, enabled: true });
        }}
        onDesign={(start) => {
          cover.setGalleryOpen(false);
          cover.setDesign(start);
        }}
        onDesignOwn={() => {
          cover.setGalleryOpen(false);
          cover.setDesign({ template: template ?? brandedPreset(channel, "talk") });
        }}
        onImport={cover.importFile}
        onRandom={() => cover.pickPreset(randomOtherPreset(template?.preset ?? "talk"))}
        onAi={runAiPick ? () => void runAiPick() : undefined}
        aiBusy={cover.aiBusy}
        lines={lines}
        channelName={channel.name}
        brandFonts={brandFonts}
        picture={props.picture}
        logo={logo}
      />
      {design && (
        <Suspense fallback={null}>
          <CoverDesigner
            open
            onClose={() => cover.setDesign(null)}
            template={design.template}
            {...(design.name ? { name: design.name } : {})}
            {...(design.id ? { templateId: design.id } : {})}
            convert={design.convert === true}
            onApply={cover.setCover}
            onSaveTemplate={cover.saveDesign}
            channelName={channel.name}
            brandFonts={brandFonts}
            brandFontOptions={cover.fontOptions}
            pictures={cover.pictures}
            lines={lines}
            deps={{
              thumbnail: (drawn) =>
                drawThumbnail({
                  template: drawn,
                  lines: SAMPLE_LINES,
                  channelName: channel.name,
                  brandFonts,
                  ...(logo ? { logo } : {}),
                }),
            }}
          />
        </Suspense>
      )}
    </>
  );
}
