// The panel's pure rules over the channel style: the kit and fonts it stores, page counts read
// from the analysed labels, and the kit once a confirmed logo replaces the primary one.
import {
  emptyBrandKit,
  normalizeBrandKit,
  type BrandAsset,
  type BrandKit,
} from "../../lib/brandkit/kit";
import type { ChannelStyle } from "../../lib/project/types";
import type { StoredBrandFont } from "./addFiles";

export const kitOf = (style: ChannelStyle): BrandKit =>
  normalizeBrandKit(style.brandKit) ?? emptyBrandKit();

export function storedFonts(style: ChannelStyle): StoredBrandFont[] {
  const list = Array.isArray(style.brandFonts) ? (style.brandFonts as unknown[]) : [];
  return list.flatMap((entry) => {
    const e = entry as Partial<StoredBrandFont> | null;
    if (!e || typeof e.id !== "string") return [];
    const name = typeof e.name === "string" && e.name ? e.name : e.id;
    return [{ ...e, id: e.id, name, fileName: typeof e.fileName === "string" ? e.fileName : name }];
  });
}

export const baseName = (path: string) => path.split(/[\\/]/u).pop() ?? path;

/** The largest page count each file's labels give ("<name> หน้า <n>", "<name> (<format> <n> หน้า)"). */
export function pageCounts(analysed: readonly string[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const label of analysed) {
    const m = /^(.*) หน้า (\d+)$/u.exec(label) ?? /^(.*) \(\S+ (\d+) หน้า\)$/u.exec(label);
    if (!m) continue;
    const n = Number(m[2]);
    counts.set(m[1]!, Math.max(n, counts.get(m[1]!) ?? 0));
  }
  return counts;
}

/** The style with each counted file's page count kept on its asset. */
export function withPageCounts(style: ChannelStyle, counts: Map<string, number>): ChannelStyle {
  const current = kitOf(style);
  return {
    ...style,
    brandKit: {
      ...current,
      assets: current.assets.map((a) =>
        counts.has(a.name) ? { ...a, pages: counts.get(a.name) } : a,
      ),
    },
  };
}

/** The style without one asset. */
export function withoutAsset(style: ChannelStyle, asset: BrandAsset): ChannelStyle {
  const current = kitOf(style);
  return {
    ...style,
    brandKit: { ...current, assets: current.assets.filter((a) => a.id !== asset.id) },
  };
}

/** The kit's assets with a saved logo in place of the primary one (none saved: unchanged). */
export function assetsWithPrimary(kit: BrandKit, saved: BrandAsset | undefined): BrandAsset[] {
  if (!saved) return kit.assets;
  return [
    ...kit.assets.filter((a) => !(a.kind === "logo" && (a.variant ?? "primary") === "primary")),
    saved,
  ];
}
