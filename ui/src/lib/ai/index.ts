// The page's AI layer: settings, model calls, the JSON task runner, the prompt frame, schema
// checkers, source badge and the local agents client. The cost estimate (./cost) is imported
// from its own file: only screens loaded on demand price their requests, and through this index
// its price table would join the start-up chunk.
export * from "./badge";
export * from "./banned";
export * from "./calls";
export * from "./context";
export * from "./effective";
export * from "./keyChecks";
export * from "./local";
export * from "./modelCall";
export * from "./models";
export * from "./prompt";
export * from "./runner";
export * from "./sanitize";
export * from "./schema";
export * from "./settings";
export * from "./source";
export * from "./tasks";
export * from "./web";
