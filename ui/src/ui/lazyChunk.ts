// React's `lazy` with its chunk load counted among the loads under way, so whatever waits for the
// page to settle (the test helpers) waits for the chunk as a user waits for the part it draws.
import { type ComponentType, lazy, type LazyExoticComponent } from "react";
import { trackLoad } from "./pendingLoads";

// `any` as React's own `lazy` has it: the component's props are whatever the chunk's default takes.
export function lazyChunk<T extends ComponentType<any>>(
  load: () => Promise<{ default: T }>,
): LazyExoticComponent<T> {
  return lazy(() => trackLoad(load()));
}
