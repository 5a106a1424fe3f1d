// The AI profile cards' edits of their channel: who it talks to and its hook style, the cutting
// rules (level, fine tweaks, each switch, stabilising), the transcription engine and vocabulary,
// the music and voice settings, the structure templates and the learned rules. A channel's
// settings are written at once, outside any project's undo history.
import { withChannelAudio } from "../../../flow/boardEdits";
import {
  withHookType,
  withLearnedRuleOn,
  withProfileChange,
  withRules,
  withStabilize,
  withSttEngine,
  withTemplateAdded,
  withVoiceChange,
} from "../../../flow/channelEdits";
import type { LevelNumber } from "../../../lib/cut/types";
import type { ChannelAudio } from "../../../lib/finish";
import type {
  ChannelProfile,
  ChannelVoice,
  EditingRules,
  StructureTemplate,
} from "../../../lib/project/types";
import { useStore } from "../../../store";
import {
  type CutTweaks,
  rulesAtLevel,
  rulesWithTweaks,
  translitFromText,
  vocabularyFromText,
  withTemplateRemoved,
  withTemplateSaved,
} from "./rules";

export interface ProfileEdits {
  setProfile(change: Partial<ChannelProfile>): void;
  /** The hook style; "auto" leaves the choice to the AI. */
  setHookType(id: string): void;
  setRules(change: Partial<EditingRules>): void;
  setCutLevel(level: LevelNumber): void;
  /** The fine tweaks of the cut level; none goes back to the level's own. */
  setCutTweaks(tweaks: CutTweaks | undefined): void;
  setStabilize(value: string): void;
  setSttEngine(engine: string): void;
  /** The words typed as a list (commas or lines). */
  setVocabulary(text: string): void;
  /** The spellings typed one pair a line. */
  setTranslit(text: string): void;
  setAudio(change: Partial<ChannelAudio>): void;
  setVoice(change: Partial<ChannelVoice>): void;
  saveTemplate(draft: StructureTemplate, makeDefault: boolean): void;
  addTemplate(template: StructureTemplate): void;
  /** The template taken away, unless it is the channel's last. */
  removeTemplate(templateId: string): void;
  setLearnedRuleOn(ruleId: string, enabled: boolean): void;
}

export function useProfileEdits(channelId: string): ProfileEdits {
  const { updateChannel } = useStore();
  const edit = (change: Parameters<typeof updateChannel>[1]) => updateChannel(channelId, change);
  const rules = (change: (rules: EditingRules) => EditingRules) =>
    edit((c) => withRules(c, change));
  return {
    setProfile: (change) => edit((c) => withProfileChange(c, change)),
    setHookType: (id) => edit((c) => withHookType(c, id)),
    setRules: (change) => rules((r) => ({ ...r, ...change })),
    setCutLevel: (level) => rules((r) => rulesAtLevel(r, level)),
    setCutTweaks: (tweaks) => rules((r) => rulesWithTweaks(r, tweaks)),
    setStabilize: (value) => edit((c) => withStabilize(c, value)),
    setSttEngine: (engine) => edit((c) => withSttEngine(c, engine)),
    setVocabulary: (text) => rules((r) => ({ ...r, vocabulary: vocabularyFromText(text) })),
    setTranslit: (text) => rules((r) => ({ ...r, translit: translitFromText(text) })),
    setAudio: (change) => edit((c) => withChannelAudio(c, change)),
    setVoice: (change) => edit((c) => withVoiceChange(c, change)),
    saveTemplate: (draft, makeDefault) => edit((c) => withTemplateSaved(c, draft, makeDefault)),
    addTemplate: (template) => edit((c) => withTemplateAdded(c, template)),
    removeTemplate: (templateId) => edit((c) => withTemplateRemoved(c, templateId)),
    setLearnedRuleOn: (ruleId, enabled) => edit((c) => withLearnedRuleOn(c, ruleId, enabled)),
  };
}
