// The edits of a channel that any screen makes: its style, sound and voice settings, its colour,
// vocabulary, colour looks, clip kinds, structure templates and learned rules, and the
// onboarding's answers. A channel's settings are not part of a project's undo history; each edit
// is written at once, on the channel as the store has it. Every operation takes the channel's id
// first, as a screen may edit a channel other than the one it shows (a new one, a copy's target).
import type { SavedStyle } from "../../lib/animation/styles";
import { rememberWord } from "../../lib/board/sceneLines";
import type { ChannelAudio } from "../../lib/finish";
import { type ChannelLut, withLut, withoutLut } from "../../lib/finish/color";
import { applyForm, type ChannelForm } from "../../lib/onboarding/channelForm";
import type { Beat, ChannelStyle } from "../../lib/project/types";
import { withChannelAudio } from "../../flow/boardEdits";
import {
  type ClipKind,
  withAnimationStyle,
  withChannelColor,
  withChannelStyle,
  withChannelVoice,
  withClipKind,
  withLearnedRules,
  withoutClipKind,
  withStructureTemplate,
} from "../../flow/channelEdits";
import { useStore } from "../../store";

export interface ChannelEdits {
  setStyle(channelId: string, change: (style: ChannelStyle) => ChannelStyle): void;
  /** The channel's sound settings with a change merged in. */
  setAudio(channelId: string, change: Partial<ChannelAudio>): void;
  /** An ElevenLabs voice as the channel's narration voice. */
  setVoice(channelId: string, voiceId: string, name: string): void;
  setColor(channelId: string, color: [string, string]): void;
  /** A word the transcription should know, added once. */
  rememberWord(channelId: string, word: string): void;
  saveAnimationStyle(channelId: string, style: SavedStyle): void;
  addLut(channelId: string, lut: ChannelLut): void;
  removeLut(channelId: string, lutId: string): void;
  /** The onboarding chapter's answers written into the channel. */
  applyForm(channelId: string, form: ChannelForm): void;
  addClipKind(channelId: string, kind: ClipKind): void;
  removeClipKind(channelId: string, kindId: string): void;
  /** A project's structure kept as the channel's template of that id. */
  saveStructureTemplate(
    channelId: string,
    template: { id: string; name: string; approxSec: number; beats: Beat[] },
  ): void;
  /** The rules of those texts the channel lacks, learned from a project. */
  learnRules(channelId: string, texts: readonly string[], detail: string): void;
}

export function useChannelEdits(): ChannelEdits {
  const { updateChannel } = useStore();
  return {
    setStyle: (id, change) => updateChannel(id, (c) => withChannelStyle(c, change)),
    setAudio: (id, change) => updateChannel(id, (c) => withChannelAudio(c, change)),
    setVoice: (id, voiceId, name) => updateChannel(id, (c) => withChannelVoice(c, voiceId, name)),
    setColor: (id, color) => updateChannel(id, (c) => withChannelColor(c, color)),
    rememberWord: (id, word) => updateChannel(id, (c) => rememberWord(c, word)),
    saveAnimationStyle: (id, style) => updateChannel(id, (c) => withAnimationStyle(c, style)),
    addLut: (id, lut) => updateChannel(id, (c) => withLut(c, lut)),
    removeLut: (id, lutId) => updateChannel(id, (c) => withoutLut(c, lutId)),
    applyForm: (id, form) => updateChannel(id, (c) => applyForm(c, form)),
    addClipKind: (id, kind) => updateChannel(id, (c) => withClipKind(c, kind)),
    removeClipKind: (id, kindId) => updateChannel(id, (c) => withoutClipKind(c, kindId)),
    saveStructureTemplate: (id, template) =>
      updateChannel(id, (c) => withStructureTemplate(c, template)),
    learnRules: (id, texts, detail) =>
      updateChannel(id, (c) => withLearnedRules(c, texts, detail, Date.now())),
  };
}
