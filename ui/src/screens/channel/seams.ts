// Cards of the style screen that other screen folders draw: each is null until its folder fills
// it in with a lazy import in one line, such as
//   export const BrandKitCard = lazy(() => import("../brandkit/BrandKitPanel"));
// and the screen leaves the card out while it is null.
import { type ComponentType, lazy } from "react";
import type { ChannelCardProps } from "./cardProps";

export type { ChannelCardProps };

/** The brand kit card of the `brand` section (screens/brandkit). */
export const BrandKitCard: ComponentType<ChannelCardProps> | null = lazy(
  () => import("../brandkit/BrandKitPanel"),
);

/** The animation theme and cast cards of the `visual` section. */
export const AnimationThemeCard: ComponentType<ChannelCardProps> | null = lazy(() =>
  import("../animtheme").then((m) => ({ default: m.AnimationThemeCard })),
);
export const AnimationCastCard: ComponentType<ChannelCardProps> | null = lazy(() =>
  import("../animtheme").then((m) => ({ default: m.AnimationCastCard })),
);
