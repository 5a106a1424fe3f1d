// A clip's own finish: only what differs from its channel. Every change of it goes through here,
// so emptied entries are tidied away and the record goes once nothing is left in it: "back to the
// channel's" leaves the clip as if it had never been touched.
import { isJsonRecord } from "../json/record";
import type { ClipFinish } from "../project/records";
import type { Clip } from "../project/types";

/** The finish without undefined values, empty records and empty lists; none when nothing is left. */
export function tidyFinish(finish: ClipFinish): ClipFinish | undefined {
  const out: ClipFinish = {};
  for (const [key, value] of Object.entries(finish)) {
    if (value === undefined) continue;
    if (isJsonRecord(value) && Object.keys(value).length === 0) continue;
    if (Array.isArray(value) && value.length === 0) continue;
    (out as Record<string, unknown>)[key] = value;
  }
  return Object.keys(out).length > 0 ? out : undefined;
}

/** A copy of the clip's own finish, to change. */
export const clipFinish = (clip: Pick<Clip, "finish">): ClipFinish => ({ ...clip.finish });

/** The clip with its finish replaced (or removed when nothing is left in it). */
export function withFinish<C extends Pick<Clip, "finish">>(clip: C, finish: ClipFinish): C {
  const next = { ...clip };
  const clean = tidyFinish(finish);
  if (clean) next.finish = clean;
  else delete next.finish;
  return next;
}
