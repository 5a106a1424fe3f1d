// The channel screens live in ./channel; this name stays for the route table's chunk.
export { ChannelAiScreen, ChannelLibraryScreen, ChannelStyleScreen } from "./channel";
