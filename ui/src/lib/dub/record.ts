// A clip's dubs as the project stores them: one open record per language, sorted by language.
import type { Clip } from "../project/types";

/** One language's dub of a clip; the dub flows own the rest of its keys. */
export type DubRecord = Record<string, unknown> & { lang: string };

/** The clip with one language's dub replaced (or added), the dubs kept sorted by language. */
export function withDub(
  clip: Clip,
  lang: string,
  change: (old: DubRecord | undefined) => DubRecord,
): Clip {
  const dubs = ((clip.dubs ?? []) as DubRecord[]).filter((dub) => dub.lang !== lang);
  const old = ((clip.dubs ?? []) as DubRecord[]).find((dub) => dub.lang === lang);
  dubs.push(change(old));
  dubs.sort((a, b) => a.lang.localeCompare(b.lang));
  return { ...clip, dubs };
}
