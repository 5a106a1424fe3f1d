// The channel cover style's rules: the template a channel keeps, a catalogue template in the
// channel's brand, the colours a cover offers and the style the AI's pick becomes.
import { brandColorOf, confirmedBrandKit } from "../../lib/brandkit";
import { brandCover } from "../../lib/brandkit/brandCover";
import {
  templateFromPreset,
  titleTemplate,
  type PresetKey,
  type TitleLines,
  type TitleTemplate,
} from "../../lib/cover/templates";
import type { Channel } from "../../lib/project/types";
import { SAMPLE_TEXT } from "./designer";

/** The sample headline the channel's previews show. */
export const SAMPLE_LINES: TitleLines = { ...SAMPLE_TEXT, accent: [...SAMPLE_TEXT.accent] };

export function channelCoverTemplate(channel: Channel): TitleTemplate | undefined {
  return titleTemplate(channel.style.cover);
}

/**
 * A catalogue template in the channel's brand colour, or in its brand kit's colours and fonts
 * when a kit is confirmed.
 */
export function brandedPreset(channel: Channel, key: PresetKey): TitleTemplate {
  const kit = confirmedBrandKit(channel.style.brandKit);
  if (!kit) return templateFromPreset(key, channel.style.brand?.color);
  const primary = brandColorOf(kit, "primary")?.hex ?? channel.style.brand?.color;
  return brandCover(templateFromPreset(key, primary, brandColorOf(kit, "secondary")?.hex), kit);
}

export interface ColourChoice {
  color: string;
  name: string;
}

/** The colours a cover's accent and name tag are offered without a brand kit. */
export const COVER_COLOURS: readonly ColourChoice[] = [
  { color: "#FFE600", name: "เหลือง" },
  { color: "#FFFFFF", name: "ขาว" },
  { color: "#FF2D55", name: "แดง" },
  { color: "#FF9F0A", name: "ส้ม" },
  { color: "#22D3EE", name: "ฟ้า" },
  { color: "#A3E635", name: "เขียว" },
  { color: "#E879F9", name: "ชมพู" },
  { color: "#111111", name: "ดำ" },
];

export const sameColor = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/**
 * The colours offered: a confirmed brand kit's (named, else by hex) and the first two default
 * colours that are not among them; without a kit the default colours.
 */
export function coverColourChoices(brandKit: unknown): ColourChoice[] {
  const kit = confirmedBrandKit(brandKit);
  if (!kit || kit.colors.length === 0) return COVER_COLOURS.map((c) => ({ ...c }));
  const own = kit.colors.map((c) => ({ color: c.hex, name: c.name?.trim() || c.hex }));
  const extra = COVER_COLOURS.filter((s) => !own.some((o) => sameColor(o.color, s.color)))
    .slice(0, 2)
    .map((s) => ({ ...s }));
  return [...own, ...extra];
}

/** The style chosen by the AI: its template, keeping how long and how the cover holds. */
export function aiPickedStyle(
  channel: Channel,
  previous: TitleTemplate | undefined,
  preset: PresetKey,
): TitleTemplate {
  return {
    ...brandedPreset(channel, preset),
    durationSec: previous?.durationSec ?? 3,
    holdHookScene: previous?.holdHookScene ?? false,
  };
}
