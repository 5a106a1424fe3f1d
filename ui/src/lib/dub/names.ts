// Names and places of a dub: the dub's name, its rendered file, its mixed track and the clip id
// its drawn images use.
import type { Ratio } from "../project/types";
import { thDub } from "../../i18n/thDub";
import type { DubLanguage } from "./languages";

export function dubName(title: string, language: DubLanguage): string {
  return `${title.trim() || thDub.dub.clipFallback} (${language.short})`;
}

/** render/{clip id}/{clip id}_{ratio with ":" as "x"}_{lang}.mp4 */
export function dubRenderPath(clipId: string, ratio: Ratio, lang: string): string {
  return `render/${clipId}/${clipId}_${ratio.replace(":", "x")}_${lang}.mp4`;
}

/** render/{clip id}/dub_{lang}.wav */
export function dubTrackPath(clipId: string, lang: string): string {
  return `render/${clipId}/dub_${lang}.wav`;
}

/** The clip id under which a dubbed export draws its images. */
export function dubImageClipId(clipId: string, lang: string): string {
  return `${clipId}-${lang}`;
}
