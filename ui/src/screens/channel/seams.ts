// Cards of the style screen that other screen folders draw, each a lazy import of its folder so
// that it loads with its own chunk.
import { type ComponentType, lazy } from "react";
import type { ChannelCardProps } from "./cardProps";

export type { ChannelCardProps };

/** The brand kit card of the `brand` section (screens/brandkit). */
export const BrandKitCard: ComponentType<ChannelCardProps> = lazy(
  () => import("../brandkit/BrandKitPanel"),
);

/** The animation theme and cast cards of the `visual` section. */
export const AnimationThemeCard: ComponentType<ChannelCardProps> = lazy(() =>
  import("../animtheme").then((m) => ({ default: m.AnimationThemeCard })),
);
export const AnimationCastCard: ComponentType<ChannelCardProps> = lazy(() =>
  import("../animtheme").then((m) => ({ default: m.AnimationCastCard })),
);
