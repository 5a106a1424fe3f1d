// The script step's edits of the project, bound to the store: the brief, the structure, each
// section's text, the tone words, the montage and a pasted script. Typing merges by the store's
// own rule for text fields; a pasted script is one undo step under its own name, with its notice.
import {
  clearToneWords,
  fitScriptToTarget,
  letAiMakeStructure,
  setCustomSeconds,
  setHookStyle,
  setLengthPreset,
  setScriptBrief,
  setScriptMontage,
  setScriptRatio,
  setScriptSource,
  setScriptSpeaker,
  setSectionText,
  setStructure,
  setTemplateId,
  takePastedScript,
  toggleToneWord,
  type PastedScript,
  type ScriptMontage,
  type ScriptSource,
} from "../../flow/scriptEdits";
import { thScript } from "../../i18n/thScript";
import type { Beat, Channel, LengthPreset, Project, Ratio, Speaker } from "../../lib/project/types";
import { useStore } from "../../store";

export interface ScriptEdits {
  setSource(source: ScriptSource): void;
  setBrief(text: string): void;
  setLengthPreset(preset: LengthPreset): void;
  setCustomSeconds(seconds: number): void;
  setRatio(ratio: Ratio): void;
  setSpeaker(speaker: Speaker): void;
  setHookStyle(style: string, channelStyle: string): void;
  fitToTarget(seconds: number): void;
  setStructure(beats: Beat[], templateId?: string): void;
  letAiMakeStructure(): void;
  setTemplateId(templateId: string): void;
  setSectionText(beatId: string, text: string): void;
  toggleTone(channel: Channel, word: string): void;
  clearTone(): void;
  setMontage(change: Partial<ScriptMontage>): void;
  takePasted(made: PastedScript): void;
}

export function useScriptEdits(projectId: string): ScriptEdits {
  const { updateProject } = useStore();
  const edit = (change: (p: Project) => Project) => updateProject(projectId, change, {});
  return {
    setSource: (source) => edit((p) => setScriptSource(p, source)),
    setBrief: (text) => edit((p) => setScriptBrief(p, text)),
    setLengthPreset: (preset) => edit((p) => setLengthPreset(p, preset)),
    setCustomSeconds: (seconds) => edit((p) => setCustomSeconds(p, seconds)),
    setRatio: (ratio) => edit((p) => setScriptRatio(p, ratio)),
    setSpeaker: (speaker) => edit((p) => setScriptSpeaker(p, speaker)),
    setHookStyle: (style, channelStyle) => edit((p) => setHookStyle(p, style, channelStyle)),
    fitToTarget: (seconds) => edit((p) => fitScriptToTarget(p, seconds)),
    setStructure: (beats, templateId) => edit((p) => setStructure(p, beats, templateId)),
    letAiMakeStructure: () => edit(letAiMakeStructure),
    setTemplateId: (templateId) => edit((p) => setTemplateId(p, templateId)),
    setSectionText: (beatId, text) =>
      updateProject(projectId, (p) => setSectionText(p, beatId, text)),
    toggleTone: (channel, word) => edit((p) => toggleToneWord(p, channel, word)),
    clearTone: () => edit(clearToneWords),
    setMontage: (change) => edit((p) => setScriptMontage(p, change)),
    takePasted: (made) =>
      updateProject(projectId, (p) => takePastedScript(p, made), {
        history: true,
        label: thScript.pasted,
        toast: true,
      }),
  };
}
