// The animation toolkit: the page runtime, the page document with its themes, set and
// characters, the built-in pages and theme samples, the AI generation with its source check,
// saved styles and scene choice. Heavy: screens load it on demand.
export * from "./assets";
export * from "./blocks";
export * from "./cast";
export * from "./characters";
export * from "./check";
export * from "./document";
export * from "./examples";
export * from "./generate";
export * from "./prompt";
export * from "./samples";
export * from "./scenes";
export * from "./styles";
export * from "./theme";
