// Cards of the style screen that other screen folders draw: each is null until its folder fills
// it in with a lazy import in one line, such as
//   export const BrandKitCard = lazy(() => import("../brandkit/BrandKitPanel"));
// and the screen leaves the card out while it is null.
import { type ComponentType, lazy } from "react";
import type { Channel, ChannelStyle } from "../../lib/project/types";

/** A card given the channel, the style change of the screen and its notice line. */
export interface ChannelCardProps {
  channel: Channel;
  onStyle: (change: (style: ChannelStyle) => ChannelStyle) => void;
  notice: (text: string) => void;
}

/** The brand kit card of the `brand` section (screens/brandkit). */
export const BrandKitCard: ComponentType<ChannelCardProps> | null = null;

/** The animation theme and cast cards of the `visual` section. */
export const AnimationThemeCard: ComponentType<ChannelCardProps> | null = lazy(() =>
  import("../animtheme").then((m) => ({ default: m.AnimationThemeCard })),
);
export const AnimationCastCard: ComponentType<ChannelCardProps> | null = lazy(() =>
  import("../animtheme").then((m) => ({ default: m.AnimationCastCard })),
);
