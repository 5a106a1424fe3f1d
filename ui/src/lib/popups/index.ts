// Keyword pop-ups, freeze frames and voice effects: settings, picking and timing, the images
// they draw, and what enters the edit list.
export * from "./keywords";
export * from "./freezes";
export * from "./draw";
