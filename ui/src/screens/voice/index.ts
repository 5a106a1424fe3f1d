// The voice picker and the preview button, for the screens that choose a voice (the voice-over
// road, the dub panel); the clone dialog loads from the picker when it is first opened.
export { isOwnVoice, VoicePicker, type VoicePickerProps, voiceTags } from "./VoicePicker";
export { previewKey, VoicePreviewButton, type VoicePreviewButtonProps } from "./VoicePreviewButton";
