// The render step's edits of a clip, as typed operations: the sizes it renders in, its own file
// settings (or back to the channel's) and the AI's score of its render as stored with it. The
// render screen's edit hook hands them to the project's change through `editClip`.
import { effectiveExportSettings, type ExportSettings } from "../lib/output";
import type { Clip, Ratio } from "../lib/project/types";

/** The clip's sizes replaced. */
export const withRatios = (clip: Clip, ratios: Ratio[]): Clip => ({ ...clip, ratios });

/** The clip's own file settings: what it renders with now (its own over the channel's), changed. */
export const withOwnExport = (
  clip: Clip,
  channelExport: unknown,
  change: Partial<ExportSettings>,
): Clip => ({
  ...clip,
  export: { ...effectiveExportSettings(channelExport, clip.export), ...change },
});

/** The clip back on the channel's file settings. */
export function withChannelExport(clip: Clip): Clip {
  const next = { ...clip };
  delete next.export;
  return next;
}

/** The score of the clip's render, kept with the clip in place of any earlier one. */
export const withPostReview = (clip: Clip, record: object): Clip => ({
  ...clip,
  postReview: record,
});
