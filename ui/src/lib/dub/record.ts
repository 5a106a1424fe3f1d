// A clip's dubs as the project stores them: one record per language (described with the clip's
// other records), sorted by language. Every reader and edit finds a language's dub here.
import type { DubRecord } from "../project/records";
import type { Clip } from "../project/types";

export type { DubRecord };

/** The clip's dub in one language, if it has one. */
export const dubOf = (clip: Pick<Clip, "dubs">, lang: string): DubRecord | undefined =>
  clip.dubs?.find((dub) => dub.lang === lang);

/** The clip with one language's dub replaced (or added), the dubs kept sorted by language. */
export function withDub(
  clip: Clip,
  lang: string,
  change: (old: DubRecord | undefined) => DubRecord,
): Clip {
  const dubs = (clip.dubs ?? []).filter((dub) => dub.lang !== lang);
  dubs.push(change(dubOf(clip, lang)));
  dubs.sort((a, b) => a.lang.localeCompare(b.lang));
  return { ...clip, dubs };
}
