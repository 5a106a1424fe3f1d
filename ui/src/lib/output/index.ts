// Render and export settings: allowed values and presets, frame sizes and rates, the output plan
// of a clip, size estimates, render summaries and keys, stabilisation and render paths, and the
// length and file line every screen shows for a render.
export * from "./settings";
export * from "./plan";
export * from "./facts";
