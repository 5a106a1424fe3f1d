// Music choice, sound-effect sources and the beat-cut montage: which song a clip gets and the
// suggestions for a mood, the cached previews and playable sounds, sound search and library
// sounds, and the pictures cut to a song's beats.
export * from "./choice";
export * from "./sources";
export * from "./beatCut";
