// The settings' sections in order, and which one the navigation highlights while scrolling.

export const SETTINGS_SECTIONS = [
  { id: "acc" },
  { id: "ai" },
  { id: "stt" },
  { id: "sfx" },
  { id: "mcp" },
  { id: "gen" },
  { id: "upd" },
] as const;

export type SettingsSection = (typeof SETTINGS_SECTIONS)[number]["id"];

/** A section counts as reached once its top is this close below the scroll area's top. */
export const SECTION_REACHED_PX = 120;

/**
 * The last section whose top (relative to the scroll area's top; null when not on the page) is
 * at most 120 px down, or the last section when scrolled to the bottom.
 */
export function activeSection<T extends string>(
  ids: readonly T[],
  tops: readonly (number | null)[],
  atBottom: boolean,
): T {
  if (atBottom) {
    for (let i = ids.length - 1; i >= 0; i--) if (tops[i] !== null) return ids[i];
  }
  let found = ids[0];
  ids.forEach((id, i) => {
    const top = tops[i];
    if (top !== null && top <= SECTION_REACHED_PX) found = id;
  });
  return found;
}
