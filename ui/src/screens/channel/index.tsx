// The channel screens, one chunk loaded on demand: the style screen, the media library and the
// AI profile.
export { ChannelAiScreen } from "./AiScreen";
export { LibraryScreen as ChannelLibraryScreen } from "../library/LibraryScreen";
export { ChannelStyleScreen } from "./StyleScreen";
