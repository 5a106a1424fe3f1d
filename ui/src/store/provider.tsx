// The React side of the store: one `ProjectStore` per provider, read through
// `useSyncExternalStore` so every screen sees the same snapshot.
import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { ProjectStore } from "./core";
import type { StoreBackend } from "./backends";
import type { StoreApi, TrackFn } from "./types";

const StoreContext = createContext<ProjectStore | null>(null);

export interface StoreProviderProps {
  children?: ReactNode;
  /** Storage to use; by default the desktop store, else local storage, else memory. */
  backend?: StoreBackend;
  /** Delay between an edit and its save (default 600 ms). */
  autosaveMs?: number;
  /** Usage-event reporter; the store sends `project_create` through it. */
  track?: TrackFn;
  /** Shown instead of the children while the documents load. */
  fallback?: ReactNode;
  /** A store made elsewhere (tests, the MCP executor); the other options are then ignored. */
  store?: ProjectStore;
}

export function StoreProvider(props: StoreProviderProps) {
  const [store] = useState(
    () =>
      props.store ??
      new ProjectStore({
        backend: props.backend,
        autosaveMs: props.autosaveMs,
        track: props.track,
      }),
  );
  useEffect(() => {
    void store.start();
    return () => void store.stop();
  }, [store]);
  useEffect(() => {
    if (props.track) store.setTrack(props.track);
  }, [store, props.track]);
  const view = useSyncExternalStore(store.subscribe, store.getView);
  const loading = view.persist.status === "loading";
  return (
    <StoreContext.Provider value={store}>
      {loading ? (props.fallback ?? null) : props.children}
    </StoreContext.Provider>
  );
}

/** The store's values and operations; fails outside `<StoreProvider>`. */
export function useStore(): StoreApi {
  const store = useContext(StoreContext);
  if (!store) throw new Error("useStore must be used inside <StoreProvider>");
  const view = useSyncExternalStore(store.subscribe, store.getView);
  return useMemo(() => ({ ...store.operations, ...view }), [store, view]);
}

/** The store object itself, for code that runs outside rendering (agents, tool calls). */
export function useProjectStore(): ProjectStore {
  const store = useContext(StoreContext);
  if (!store) throw new Error("useStore must be used inside <StoreProvider>");
  return store;
}
