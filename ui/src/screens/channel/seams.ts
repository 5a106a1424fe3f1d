// Parts of the channel screens that other screen folders draw: each is null until its folder
// fills it in (a lazy import in one line), and the screens leave its place out while it is null.
import type { ComponentType } from "react";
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
export const AnimationThemeCard: ComponentType<ChannelCardProps> | null = null;
export const AnimationCastCard: ComponentType<ChannelCardProps> | null = null;

/** A reference clip as the channel keeps it in `style.references`. */
export type ReferenceEntry = { id: string } & Record<string, unknown>;

export interface ReferenceDialogProps {
  open: boolean;
  onClose: () => void;
  channel: Channel;
  references: readonly ReferenceEntry[];
  onAdd: (entry: ReferenceEntry) => void;
  onRemove: (id: string) => void;
  onUpdate: (entry: ReferenceEntry) => void;
  /** The chosen suggestions, applied to the channel with `applyReferences`. */
  onApply: (chosen: readonly unknown[]) => void;
}

/** The reference clips dialog and how its chosen suggestions change the channel (screens/reference). */
export const referenceDialog: {
  Dialog: ComponentType<ReferenceDialogProps>;
  applyReferences: (channel: Channel, chosen: readonly unknown[]) => Channel;
} | null = null;

/** The channel's media library screen (screens/library). */
export const LibraryScreen: ComponentType<{ channel: Channel }> | null = null;
