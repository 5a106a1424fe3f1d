// A cover in a brand kit's colours and fonts, for the channel's cover style and the kit's
// samples; it reads nothing but the kit and the cover templates.
import { brandColorOf, type BrandKit } from "./kit";
import { hexIsBlackOrWhite, nearestColor } from "./color";
import { mapTemplateColours } from "../cover/colours";
import { templateFromPreset, type LineStyle, type TitleTemplate } from "../cover/templates";
import { contrastRatio } from "../style/colors";

/** White or near-black, whichever contrasts more with the background. */
export function contrastingText(background: string): string {
  return contrastRatio("#FFFFFF", background) >= contrastRatio("#111111", background)
    ? "#FFFFFF"
    : "#111111";
}

/**
 * A cover in the kit: heading and body fonts on its lines, the primary colour for coloured
 * lines, the accent for the accent and the name tag; a cover with a look also gets its
 * template's own brand treatment, then every colour of it moves to the nearest kit colour.
 */
export function brandCover(cover: TitleTemplate, kit: BrandKit): TitleTemplate {
  let t: TitleTemplate = structuredClone(cover);
  const primary = brandColorOf(kit, "primary")?.hex;
  const secondary = brandColorOf(kit, "secondary")?.hex;
  const accent = brandColorOf(kit, "accent")?.hex ?? secondary ?? primary;
  const { heading, headingWeight, body, bodyWeight } = kit.fonts;
  const setFont = (line: LineStyle, font: unknown, weight: unknown) => {
    if (typeof font !== "string" || font === "") return;
    line.font = font;
    if (typeof weight === "number" && Number.isFinite(weight)) line.weight = weight;
  };
  setFont(t.line1, heading, headingWeight);
  setFont(t.line2, heading, headingWeight);
  if (typeof body === "string" && body !== "") setFont(t.line3, body, bodyWeight);
  else setFont(t.line3, heading, headingWeight);
  const lines = [t.line1, t.line2, t.line3];
  if (primary) {
    for (const line of lines) if (!hexIsBlackOrWhite(line.color)) line.color = primary;
  }
  if (accent) {
    t.accentColor = accent;
    t.nameTag = { ...t.nameTag, bg: accent, color: contrastingText(accent) };
  }
  if (primary) t.badge = { ...t.badge, bg: primary, color: contrastingText(primary) };

  if (t.look) {
    const own = templateFromPreset(t.preset, primary, secondary).look;
    if (own) t.look = own;
    const palette = kit.colors;
    const snap = (hex: string) =>
      hexIsBlackOrWhite(hex) || palette.length === 0
        ? hex
        : (nearestColor(hex, palette)?.color.hex ?? hex);
    // The look's colours, the accent and the lines' letters and outlines move to the kit.
    const snapped = /^(look\.|accent$|line[123]\.(color|stroke)$)/;
    t = mapTemplateColours(t, (hex, key) => (snapped.test(key) ? snap(hex) : hex));
    const fx = t.look?.fx;
    const panel = t.look?.panel?.color;
    (["line1", "line2", "line3"] as const).forEach((key) => {
      const box = fx?.[key]?.box?.color ?? panel;
      if (box && contrastRatio(t[key].color, box) < 3) t[key].color = contrastingText(box);
    });
  }
  return t;
}
