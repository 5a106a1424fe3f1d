// The AI writing steps: the script, reading a pasted script, voice-over lines, the storyboard
// and its scene revision, the post text, and reading a JSON answer while it streams.
export * from "./captions";
export * from "./common";
export * from "./partialJson";
export * from "./revise";
export * from "./script";
export * from "./scriptParse";
export * from "./storyboard";
export * from "./voiceover";
