// Saving a clip's cover set: every platform size drawn from the same template and picture, each
// within its byte budget, plus the profile-grid crop of the tall one.
import { coverSave } from "../../bridge/covers";
import { coverFileRel } from "../../lib/cover/clipCover";
import type { Box } from "../../lib/cover/frames";
import type { CoverJpeg, CoverJpegInput } from "../../lib/cover/render";
import {
  COVER_SIZES,
  type CoverSizeId,
  type TitleLines,
  type TitleTemplate,
} from "../../lib/cover/templates";
import type { BrandFontFile } from "../../lib/fonts/loader";

type Drawable = CanvasImageSource & { width: number; height: number };

export interface CoverSetInput {
  projectDir: string;
  clipId: string;
  template: TitleTemplate;
  lines: TitleLines;
  picture: Drawable;
  subject?: Box;
  logo?: Drawable;
  channelName?: string;
  brandFonts?: readonly BrandFontFile[];
  /** Draws one size (the file drawing, passed in so tests can stand in for the canvas). */
  render: (input: CoverJpegInput) => Promise<CoverJpeg>;
  /** The profile-grid crop of the tall cover. */
  grid: (tall: string, frame: { width: number; height: number }) => Promise<string>;
  save?: typeof coverSave;
}

export interface CoverSet {
  files: Partial<Record<CoverSizeId, string>>;
  fit: Partial<Record<CoverSizeId, number>>;
  youtubeBytes: number;
}

export async function saveCoverSet(input: CoverSetInput): Promise<CoverSet> {
  const save = input.save ?? coverSave;
  const files: CoverSet["files"] = {};
  const fit: CoverSet["fit"] = {};
  let youtubeBytes = 0;
  let tall: string | undefined;
  for (const size of COVER_SIZES) {
    if (size.id === "grid") continue;
    const jpeg = await input.render({
      template: input.template,
      frame: { width: size.width, height: size.height },
      lines: input.lines,
      picture: input.picture,
      ...(input.subject
        ? {
            subject: {
              x: input.subject.x + input.subject.w / 2,
              y: input.subject.y + input.subject.h / 2,
            },
            avoid: input.subject,
          }
        : {}),
      ...(input.logo ? { logo: input.logo } : {}),
      ...(input.channelName ? { channelName: input.channelName } : {}),
      ...(input.brandFonts ? { brandFonts: input.brandFonts } : {}),
      ...(size.maxBytes ? { maxBytes: size.maxBytes } : {}),
    });
    const saved = await save(input.projectDir, coverFileRel(input.clipId, size.id), jpeg.dataUrl);
    files[size.id] = saved.path;
    fit[size.id] = jpeg.layout.scale;
    if (size.id === "16x9") youtubeBytes = saved.size;
    if (size.id === "9x16") tall = jpeg.dataUrl;
  }
  if (tall) {
    const tallSize = COVER_SIZES.find((s) => s.id === "9x16")!;
    const crop = await input.grid(tall, tallSize);
    files.grid = (await save(input.projectDir, coverFileRel(input.clipId, "grid"), crop)).path;
  }
  return { files, fit, youtubeBytes };
}
