// The editor-export timeline of a clip, its review, and the voice-effect note.
export * from "./timeline";
