// The page's AI layer: settings, model calls, the JSON task runner, the prompt frame, schema
// checkers, cost estimate, source badge and the local agents client.
export * from "./badge";
export * from "./banned";
export * from "./calls";
export * from "./catalog";
export * from "./context";
export * from "./cost";
export * from "./effective";
export * from "./local";
export * from "./modelCall";
export * from "./prompt";
export * from "./runner";
export * from "./sanitize";
export * from "./schema";
export * from "./settings";
export * from "./source";
export * from "./tasks";
export * from "./web";
