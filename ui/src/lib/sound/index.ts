// Sound effects: the catalogue of sounds, their references and keys, the classification of
// local files, placements on a clip, pacing, and the sound library store.
export * from "./catalogue";
export * from "./pacing";
export * from "./library";
