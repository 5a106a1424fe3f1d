// The page's only door to the back end. Screens import from here (the clients that only screens
// loaded on demand call are imported from their own file, or the bundler would pull them into
// the start-up chunk: see README.md); the call function itself
// stays inside the bridge, whose clients alone name commands.
export * from "./ai";
export * from "./analytics";
export * from "./app";
export * from "./assets";
export * from "./cards";
export * from "./channel";
export * from "./crash";
export * from "./dialog";
export * from "./dragdrop";
export * from "./errors";
export * from "./events";
export * from "./files";
export * from "./fonts";
export { isInShell, INTERNALS_NAME, type ShellInternals } from "./internals";
export * from "./jobs";
export * from "./linkImport";
export * from "./llm";
export * from "./opener";
export * from "./rorov";
export * from "./secrets";
export * from "./store";
export * from "./voice";
