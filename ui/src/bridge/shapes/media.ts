// What a probe tells of a media file, as the import and the probe command both answer it.
import type { MediaInfo } from "../commands.gen";
import { z } from "../zod";

const nullableNumber = z.nullable(z.number());
const nullableText = z.nullable(z.string());

export const mediaInfoSchema = z.object({
  path: z.string(),
  duration: z.number(),
  width: z.number(),
  height: z.number(),
  codedWidth: z.number(),
  codedHeight: z.number(),
  sar: z.array(z.number()),
  rotation: z.number(),
  orientation: z.enum(["portrait", "landscape", "square"]),
  fps: z.number(),
  hasVideo: z.boolean(),
  hasAudio: z.boolean(),
  videoCodec: nullableText,
  audioCodec: nullableText,
  pixFmt: nullableText,
  colorTransfer: nullableText,
  hdr: z.boolean(),
  audioSampleRate: nullableNumber,
  audioChannels: nullableNumber,
  formatName: nullableText,
  size: z.number(),
  bitRate: nullableNumber,
}) satisfies z.ZodMiniType<MediaInfo>;
