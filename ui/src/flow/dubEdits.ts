// The dub records of a clip and their edits: one language's record replaced as the flow makes it
// (translated, voiced, rendered), and the export step's edits by hand of its voice, its
// translated hook and lines, its captions and how loud the original voice stays under it. A dub
// record the page cannot read (one naming no language) is kept as it was.
import type { DubCaptionMode, DubSegment } from "../lib/dub";
import { editClip } from "../lib/project/clipEdit";
import type { Clip, Open, Project, Ratio, RenderRecord } from "../lib/project/types";

export interface DubVoiceChoice {
  provider?: string;
  voiceId?: string;
  voiceName?: string;
}

/**
 * A dub record as the page reads it (fields missing in older documents stay optional); the
 * fields it does not know are kept as they are.
 */
export interface DubEntry extends Open {
  lang: string;
  segments?: DubSegment[];
  hookText?: string;
  basis?: string;
  voice?: DubVoiceChoice;
  captions?: DubCaptionMode;
  originalGain?: number;
  warnings?: string[];
  track?: { path?: string };
  renders?: Partial<Record<Ratio, RenderRecord>>;
}

/** A stored dub the page can read: one naming its language. */
export const isDubEntry = (dub: Open | null | undefined): dub is DubEntry =>
  typeof dub === "object" && dub !== null && typeof dub.lang === "string";

/** The clip with one language's dub changed; the other dubs (and unreadable ones) as they were. */
export function withDubChange(clip: Clip, lang: string, change: (dub: DubEntry) => DubEntry): Clip {
  return {
    ...clip,
    dubs: (clip.dubs ?? []).map((d) => (isDubEntry(d) && d.lang === lang ? change(d) : d)),
  };
}

/** One edit of a dub by hand: a field replaced, or one translated line's text. */
export type DubEdit =
  | { voice: DubVoiceChoice }
  | { hookText: string }
  | { captions: DubCaptionMode }
  | { originalGain: number }
  | { segment: string; text: string };

function applyDubEdit(dub: DubEntry, edit: DubEdit): DubEntry {
  if ("segment" in edit) {
    return {
      ...dub,
      segments: (dub.segments ?? []).map((s) =>
        s.id === edit.segment ? { ...s, text: edit.text } : s,
      ),
    };
  }
  return { ...dub, ...edit };
}

/** The project with one clip's dub in one language edited; a missing clip or dub changes nothing. */
export const editDub = (project: Project, clipId: string, lang: string, edit: DubEdit): Project =>
  editClip(project, clipId, (clip) => withDubChange(clip, lang, (dub) => applyDubEdit(dub, edit)));
