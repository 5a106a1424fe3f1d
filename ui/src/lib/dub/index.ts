// Dubbing, voices and link import: the dub languages, the clip's speech cut into timed segments
// with their budgets, the AI step `dub`, fitting voiced lines into their slots, the dub's
// captions, the synthesis and mix, the voice client with its preview player, and link import.
export * from "./languages";
export * from "./segments";
export * from "./translate";
export * from "./fit";
export * from "./captions";
export * from "./names";
export * from "./synth";
export * from "./voices";
export * from "./link";
export * from "./record";
