// The project store: channels and projects, loaded, migrated, autosaved, undoable.
export { StoreProvider, useStore, useProjectStore, type StoreProviderProps } from "./provider";
export { useRouteProject } from "./route";
export { ProjectStore, type ProjectStoreOptions } from "./core";
export {
  chooseBackend,
  localBackend,
  memoryBackend,
  shellBackend,
  type LoadedDocuments,
  type StoreBackend,
} from "./backends";
export { emptyTrash, trashInfo } from "./trash";
export { migrateChannelList, migrateProject } from "./migrate";
export { threeWayMerge } from "./merge";
export {
  isRedoShortcut,
  keyOwner,
  isTextEditingTarget,
  isUndoShortcut,
  markUndoRedoEvent,
  undoKeyAction,
  undoShortcut,
} from "./keys";
export { LAST_EDIT_KEY, lastEditAt } from "./lastEdit";
export * from "./types";
