// Render and export settings: allowed values and presets, frame sizes and rates, the output plan
// of a clip, size estimates, render summaries and keys, stabilisation and render paths.
export * from "./settings";
export * from "./plan";
