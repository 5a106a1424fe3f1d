// The page's only door to the back end. Screens import from here.
export * from "./app";
export * from "./assets";
export * from "./broll";
export * from "./channel";
export * from "./dialog";
export * from "./dragdrop";
export * from "./errors";
export * from "./events";
export * from "./files";
export { invoke, invokePlugin, invokeText } from "./invoke";
export { isInShell, INTERNALS_NAME, type ShellInternals } from "./internals";
export * from "./jobs";
export * from "./media";
export * from "./opener";
export * from "./secrets";
export * from "./updater";
