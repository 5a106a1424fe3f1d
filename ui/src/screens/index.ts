// Screens drawn by the page shell's routes.
export { ChannelAiScreen, ChannelLibraryScreen, ChannelStyleScreen } from "./ChannelScreens";
export { HomeScreen } from "./home/HomeScreen";
export { PLACEHOLDER_TEXTS, PlaceholderNote } from "./PlaceholderNote";
export { SettingsScreen } from "./settings/SettingsScreen";
export { MAX_TITLE_CHARS, STEP_SCREEN_TEXTS, StepScreen } from "./StepScreen";
