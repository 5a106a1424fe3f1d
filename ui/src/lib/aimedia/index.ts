// The AI steps that look at or choose media: footage summaries and picture descriptions, the
// highlight finder, the card designer, the music mood and licences, and b-roll planning,
// checking and finding.
export * from "./broll";
export * from "./cards";
export * from "./footage";
export * from "./highlights";
export * from "./music";
