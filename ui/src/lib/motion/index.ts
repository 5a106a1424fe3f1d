// Motion of a clip: the automatic zoom, the creator's zoom points and the transitions at cuts.
export * from "./zoom";
export * from "./transitions";
