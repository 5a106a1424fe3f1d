// The edit decision list: its checks, the builders of footage and voice-over clips, their
// captions, and the review before a render.
export * from "./errors";
export * from "./validate";
export * from "./review";
export * from "./footage";
export * from "./voiceover";
