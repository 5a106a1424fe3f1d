// The page's only door to the back end. Screens import from here; the call function itself
// stays inside the bridge, whose clients alone name commands.
export * from "./ai";
export * from "./analytics";
export * from "./app";
export * from "./assets";
export * from "./broll";
export * from "./cards";
export * from "./channel";
export * from "./crash";
export * from "./dialog";
export * from "./dragdrop";
export * from "./editorExport";
export * from "./errors";
export * from "./events";
export * from "./files";
export * from "./fonts";
export { isInShell, INTERNALS_NAME, type ShellInternals } from "./internals";
export * from "./jobs";
export * from "./llm";
export * from "./media";
export * from "./opener";
export * from "./rorov";
export * from "./secrets";
export * from "./sounds";
export * from "./store";
export * from "./updater";
