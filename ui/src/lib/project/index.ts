// The project and channel documents: shapes, identifiers, defaults, and the built-in content.
export * from "./types";
export * from "./ids";
export * from "./clipEdit";
export * from "./beats";
export * from "./defaults";
export * from "./channels";
export * from "./drafts";
export * from "./newProject";
export * from "./storyMode";
export * from "./sample";
export { demoState } from "./demo";
