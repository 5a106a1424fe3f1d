// The colours and fonts the finish's images are drawn with: the brand colour of the cards, the
// accent of the pop-ups and freeze callouts, and the pop-ups' paint. The preview and the render
// draw from the same values, so what the creator sees is what the file shows.
import type { BrandFontFile } from "../fonts/loader";
import { popupSettings, type PopupPaint } from "../popups";
import type { Channel, Clip } from "../project/types";
import { isHexColor, styleTheme } from "../style";
import type { FinishPlan } from "./plan";
import type { JsonRecord } from "../json/record";

/** The channel's brand colour, or the default blue. */
export function brandColorOf(channel: Channel): string {
  return isHexColor(channel.style.brand?.color) ? channel.style.brand.color : "#2563EB";
}

/** The accent of pop-ups and callouts: the pop-up style's own, else the hook's, else the brand's. */
export function decorAccent(channel: Channel, plan: FinishPlan): string {
  const own = ((channel.style as JsonRecord).keywordPopup as JsonRecord | undefined)?.accent;
  return isHexColor(own) ? own : (plan.hook?.accent ?? brandColorOf(channel));
}

/** How the clip's pop-ups are painted. */
export function popupPaint(
  channel: Channel,
  clip: Clip,
  plan: FinishPlan,
  brandFonts: readonly BrandFontFile[],
): PopupPaint {
  const settings = popupSettings(
    (channel.style as JsonRecord).keywordPopup,
    clip.finish?.keywordPopup,
  );
  const subtitlePosition = channel.style.subtitle?.position as string | undefined;
  return {
    accent: decorAccent(channel, plan),
    font: plan.hookFont.font,
    weight: plan.hookFont.weight,
    brandFonts,
    ...(subtitlePosition ? { subtitlePosition } : {}),
    place: settings.place,
    emoji: settings.emoji,
  };
}

/**
 * The hook's accent in an editor export: the theme's accent, else white when the channel's
 * captions stress no word (an accent would stand out only in the title), else the captions' own.
 */
export function exportHookAccent(
  themeId: unknown,
  channel: Channel,
  captionAccent: string,
): string {
  const theme = styleTheme(themeId).accent;
  if (isHexColor(theme)) return theme;
  return channel.style.subtitle?.emphasis === "none" ? "#FFFFFF" : captionAccent;
}
