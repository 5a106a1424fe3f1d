// Layout widths: below 900 px the side navigation becomes a top bar with a menu sheet.
import { useSyncExternalStore } from "react";

export const NARROW_QUERY = "(max-width: 899.98px)";
export const COMPACT_MIN_PX = 1000;
export const WIDE_MIN_PX = 1220;

function matches(query: string): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    ? window.matchMedia(query).matches
    : false;
}

function subscribe(query: string) {
  return (notify: () => void) => {
    if (typeof window === "undefined" || typeof window.matchMedia !== "function") return () => {};
    const list = window.matchMedia(query);
    list.addEventListener("change", notify);
    return () => list.removeEventListener("change", notify);
  };
}

const narrowSubscribe = subscribe(NARROW_QUERY);

/** True while the window is narrower than 900 px. */
export function useNarrow(): boolean {
  return useSyncExternalStore(
    narrowSubscribe,
    () => matches(NARROW_QUERY),
    () => false,
  );
}
