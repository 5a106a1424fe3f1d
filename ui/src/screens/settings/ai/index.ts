// The AI source pieces other screens reuse: the key row of a provider, the Gemini voice key row,
// the voice readiness banner with its status load, the model settings of a source and the local
// agent setup, besides the card itself.
export { AiSourceCard, type AiSourceCardProps } from "./AiSourceCard";
export { GeminiVoiceRow } from "./GeminiVoiceRow";
export { KeyGuide } from "./KeyGuide";
export { KeyRow, type KeyRowProps } from "./KeyRow";
export { LocalBrainChooser } from "./LocalBrainChooser";
export { LocalSetupWizard, type LocalSetupWizardProps } from "./LocalSetupWizard";
export { ModelSettingsBlock } from "./ModelSettingsBlock";
export {
  AI_SETTINGS_PATH,
  useAiStatus,
  VoiceReadinessBanner,
  VoiceReadinessNotice,
  type AiStatusLoad,
} from "./VoiceReadiness";
