// Cards of the style screen that other screen folders draw, each a lazy import of its folder so
// that it loads with its own chunk.
import { type ComponentType } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import type { ChannelCardProps } from "./cardProps";

export type { ChannelCardProps };

/** The brand kit card of the `brand` section (screens/brandkit). */
export const BrandKitCard: ComponentType<ChannelCardProps> = lazyChunk(
  () => import("../brandkit/BrandKitPanel"),
);

/** The animation theme and cast cards of the `visual` section. */
export const AnimationThemeCard: ComponentType<ChannelCardProps> = lazyChunk(() =>
  import("../animtheme").then((m) => ({ default: m.AnimationThemeCard })),
);
export const AnimationCastCard: ComponentType<ChannelCardProps> = lazyChunk(() =>
  import("../animtheme").then((m) => ({ default: m.AnimationCastCard })),
);
