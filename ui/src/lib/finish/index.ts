// The finish of a clip: its plan of decorations and key, the brand images (hook, logo, bumper
// cards) and the device frames of screen recordings.
export * from "./plan";
export * from "./overlays";
export * from "./devices";
export * from "./own";
