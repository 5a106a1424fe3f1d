// The dub records of a clip and their edits: one language's record replaced as the flow makes it
// (translated, voiced, rendered), and the export step's edits by hand of its voice, its
// translated hook and lines, its captions and how loud the original voice stays under it. (A dub
// record naming no language never gets here: the store's door sets it aside.)
import type { DubCaptionMode } from "../lib/dub";
import { editClip } from "../lib/project/clipEdit";
import type { DubRecord } from "../lib/dub/record";
import type { Clip, Project } from "../lib/project/types";

export interface DubVoiceChoice {
  provider?: string;
  voiceId?: string;
  voiceName?: string;
}

/** A dub record as the page reads it: the described one (its other fields kept as they are). */
export type DubEntry = DubRecord;

/** The clip with one language's dub changed; the other dubs as they were. */
export function withDubChange(clip: Clip, lang: string, change: (dub: DubEntry) => DubEntry): Clip {
  return {
    ...clip,
    dubs: clip.dubs?.map((d) => (d.lang === lang ? change(d) : d)),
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
