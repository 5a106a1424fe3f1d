// The stock catalogues the b-roll search may ask, in the order the settings list them, and the
// creator's per-catalogue switch. Keys live in the back end; a catalogue only says which one it
// needs.
import type { StockProvider, StockStyle } from "../../bridge/broll";

export type MediaKind = "video" | "image";

export interface StockSearchSource {
  id: StockProvider;
  label: string;
  /** Position in every list; lower comes first. */
  order: number;
  kinds: readonly MediaKind[];
  /** Looks besides real footage that the catalogue can search for. */
  styles?: readonly StockStyle[];
  /** The provider key the back end needs for this catalogue, when it needs one. */
  keyProvider?: "pexels" | "pixabay";
  /** What the licence allows, in Thai, for the settings tip. */
  licence: string;
  site: string;
  defaultOn: boolean;
}

const BUILT_IN: StockSearchSource[] = [
  {
    id: "pexels",
    label: "Pexels",
    order: 10,
    kinds: ["video", "image"],
    keyProvider: "pexels",
    licence: "ใช้ฟรีรวมถึงเชิงพาณิชย์ ไม่บังคับให้เครดิต (แอปใส่เครดิตให้เพื่อความสุภาพ)",
    site: "https://www.pexels.com",
    defaultOn: true,
  },
  {
    id: "pixabay",
    label: "Pixabay",
    order: 20,
    kinds: ["video", "image"],
    styles: ["animation", "vector", "illustration"],
    keyProvider: "pixabay",
    licence: "ใช้ฟรีรวมถึงเชิงพาณิชย์ ไม่บังคับให้เครดิต (แอปใส่เครดิตให้เพื่อความสุภาพ)",
    site: "https://pixabay.com",
    defaultOn: true,
  },
  {
    id: "wikimedia",
    label: "Wikimedia Commons",
    order: 30,
    kinds: ["image", "video"],
    licence: "สัญญาอนุญาตต่างกันแต่ละภาพ (CC BY, CC BY-SA หรือสาธารณสมบัติ) ต้องให้เครดิตตามสัญญา (แอปใส่ให้)",
    site: "https://commons.wikimedia.org",
    defaultOn: true,
  },
  {
    id: "openverse",
    label: "Openverse",
    order: 40,
    kinds: ["image"],
    licence: "ภาพ Creative Commons จากหลายเว็บ ต้องให้เครดิตตามสัญญาของแต่ละภาพ (แอปใส่ให้)",
    site: "https://openverse.org",
    defaultOn: true,
  },
];

const registry = new Map<string, StockSearchSource>(BUILT_IN.map((source) => [source.id, source]));

/** Adds or replaces a catalogue. */
export function registerStockSource(source: StockSearchSource): void {
  registry.set(source.id, source);
}

/** Every registered catalogue in list order. */
export function stockSearchSources(): StockSearchSource[] {
  return [...registry.values()].sort((a, b) => a.order - b.order);
}

export function stockSearchSource(id: string): StockSearchSource | undefined {
  return registry.get(id);
}

const PREF_PREFIX = "zorvik.pref.";

/** The preference key of a catalogue's switch (under the page's preference prefix). */
export const stockSourcePrefKey = (id: string): string => `broll.source.${id}`;

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    // A web view with storage switched off throws on access; the defaults apply then.
    return undefined;
  }
}

/** Whether the creator lets searches use this catalogue; its default while unset. */
export function stockSourceEnabled(id: string): boolean {
  const source = registry.get(id);
  let stored: string | null = null;
  try {
    stored = storage()?.getItem(PREF_PREFIX + stockSourcePrefKey(id)) ?? null;
  } catch {
    stored = null;
  }
  if (stored === "1") return true;
  if (stored === "0") return false;
  return source?.defaultOn ?? false;
}

export function setStockSourceEnabled(id: string, on: boolean): void {
  try {
    storage()?.setItem(PREF_PREFIX + stockSourcePrefKey(id), on ? "1" : "0");
  } catch {
    // Full or blocked storage: the switch just does not stick.
  }
}

/** The switched-on catalogues, optionally only those offering a kind, in list order. */
export function enabledStockSources(kind?: MediaKind): StockSearchSource[] {
  return stockSearchSources().filter(
    (source) =>
      stockSourceEnabled(source.id) && (kind === undefined || source.kinds.includes(kind)),
  );
}
