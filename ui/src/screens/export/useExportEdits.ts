// The export step's edits of its clip: the post caption the AI wrote, and the dub versions
// edited by hand. Typing in a dub's hook or one of its lines merges under that field's key; the
// voice a dub falls back to by itself is no undo step.
import { editDub, type DubEdit, type DubVoiceChoice } from "../../flow/dubEdits";
import { withPostCaption, type WrittenCaption } from "../../flow/postCaption";
import type { DubCaptionMode } from "../../lib/dub";
import { type UpdateOptions, useStore } from "../../store";

export interface ExportEdits {
  keepPostCaption(written: WrittenCaption): void;
  /** The voice a dub takes by itself when its own cannot be used. */
  fallBackVoice(lang: string, voice: DubVoiceChoice): void;
  chooseDubVoice(lang: string, voice: DubVoiceChoice): void;
  setDubHook(lang: string, text: string): void;
  setDubLine(lang: string, segmentId: string, text: string): void;
  setDubCaptions(lang: string, mode: DubCaptionMode): void;
  setDubOriginalGain(lang: string, gain: number): void;
}

export function useExportEdits(projectId: string, clipId: string): ExportEdits {
  const { updateProject } = useStore();
  const dub = (lang: string, edit: DubEdit, options: UpdateOptions = {}) =>
    updateProject(projectId, (p) => editDub(p, clipId, lang, edit), options);
  return {
    keepPostCaption: (written) =>
      updateProject(projectId, (p) => withPostCaption(p, clipId, written, Date.now())),
    fallBackVoice: (lang, voice) => dub(lang, { voice }, { history: false }),
    chooseDubVoice: (lang, voice) => dub(lang, { voice }),
    setDubHook: (lang, text) => dub(lang, { hookText: text }, { key: `dub-hook:${clipId}` }),
    setDubLine: (lang, segmentId, text) =>
      dub(lang, { segment: segmentId, text }, { key: `dub-text:${clipId}:${lang}:${segmentId}` }),
    setDubCaptions: (lang, mode) => dub(lang, { captions: mode }),
    setDubOriginalGain: (lang, gain) => dub(lang, { originalGain: gain }),
  };
}
