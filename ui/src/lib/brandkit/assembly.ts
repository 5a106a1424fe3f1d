// From a reading to the kit, and from the kit to the channel's look: the review the creator
// ticks, the kit it makes, the style a confirmed kit gives (brand colour, logo, caption emphasis,
// fonts, cover) and a cover in the kit's colours and fonts.
import {
  brandColorOf,
  brandLogoOf,
  normalizeBrandKit,
  normalizeHex,
  type BrandColor,
  type BrandColorRole,
  type BrandCorners,
  type BrandKit,
} from "./kit";
import { brandCover } from "./brandCover";
import type { Extraction } from "./extraction";
import type { FontMatch, FontRole } from "./fonts";
import type { ProposedColor } from "./palette";
import type { BrandRulesReply, RuleItem } from "./rules";
import { titleTemplate } from "../cover/templates";
import { logoCorner } from "../finish/plan";
import type { ChannelStyle } from "../project/types";
import type { JsonRecord } from "../json/record";

export interface ReviewColor extends ProposedColor {
  on: boolean;
}

export interface ReviewFont {
  named: string;
  match: FontMatch;
  as: FontRole;
  on: boolean;
}

export interface ReviewItem extends RuleItem {
  on: boolean;
}

export interface ReviewWord {
  word: string;
  on: boolean;
}

export interface ReviewRules {
  tone: ReviewItem[];
  do: ReviewItem[];
  dont: ReviewItem[];
  tagline: ReviewItem | null;
  style: ReviewWord[];
  brollMood: ReviewWord[];
  corners: BrandCorners | null;
  logoClearSpace: number | null;
}

export interface Review {
  colors: ReviewColor[];
  fonts: ReviewFont[];
  rules: ReviewRules | null;
  /** The id of the logo candidate chosen, or null. */
  logo: string | null;
}

export function startReview(extraction: Extraction, hasPrimaryLogo: boolean): Review {
  let headed = false;
  const fonts = extraction.fonts.map((f): ReviewFont => {
    let as: FontRole;
    if (f.role) as = f.role;
    else if (!headed) as = "heading";
    else as = "body";
    if (as === "heading") headed = true;
    return {
      named: f.named,
      match: f.match,
      as,
      on: f.match.kind === "exact" || f.match.confidence >= 0.6,
    };
  });
  const likely = extraction.logos?.find((l) => l.likely);
  return {
    colors: extraction.palette.map((c) => ({
      ...c,
      evidence: [...c.evidence],
      on: c.confidence >= 0.6,
    })),
    fonts,
    rules: null,
    logo: !hasPrimaryLogo && likely ? likely.id : null,
  };
}

/** The AI's rules as the review shows them: found quotes ticked, every word ticked. */
export function reviewRules(rules: BrandRulesReply): ReviewRules {
  const item = (i: RuleItem): ReviewItem => ({ ...i, on: i.found === true });
  return {
    tone: rules.tone.map(item),
    do: rules.do.map(item),
    dont: rules.dont.map(item),
    tagline: rules.tagline ? item(rules.tagline) : null,
    style: rules.style.map((word) => ({ word, on: true })),
    brollMood: rules.brollMood.map((word) => ({ word, on: true })),
    corners: rules.corners,
    logoClearSpace: rules.logoClearSpace,
  };
}

const PLAIN_STYLE = new Set(["flat", "minimal", "minimalist", "monochrome", "clean"]);

/** The kit with the review's ticked colours, fonts and rules. */
export function applyReview(kit: BrandKit, review: Review): BrandKit {
  const next: BrandKit = structuredClone(kit);
  const chosen = review.colors.filter((c) => c.on && normalizeHex(c.hex) !== "");
  if (chosen.length > 0) {
    const used = new Set<BrandColorRole>();
    next.colors = chosen.map((c) => {
      let role = c.role;
      if (role !== "neutral" && used.has(role)) {
        role = (["primary", "secondary", "accent"] as const).find((r) => !used.has(r)) ?? "accent";
      }
      used.add(role);
      const color: BrandColor = { hex: normalizeHex(c.hex), role };
      if (c.name) color.name = c.name;
      return color;
    });
  }
  const heading = review.fonts.find((f) => f.on && f.as === "heading");
  const body = review.fonts.find((f) => f.on && f.as === "body");
  next.fonts = {
    ...next.fonts,
    ...(heading ? { heading: heading.match.font, headingWeight: heading.match.weight } : {}),
    ...(body ? { body: body.match.font, bodyWeight: body.match.weight } : {}),
  };
  const rules = review.rules;
  if (rules) {
    const texts = (items: ReviewItem[]) =>
      items
        .filter((i) => i.on)
        .map((i) => i.text.trim())
        .filter(Boolean);
    const words = (items: ReviewWord[]) => items.filter((w) => w.on).map((w) => w.word);
    const tagline = rules.tagline?.on ? rules.tagline.text.trim() : "";
    next.rules = {
      tone: texts(rules.tone),
      do: texts(rules.do),
      dont: texts(rules.dont),
      style: words(rules.style),
      brollMood: words(rules.brollMood),
      ...(tagline ? { tagline } : {}),
    };
    next.shape = {
      ...next.shape,
      ...(rules.corners ? { corners: rules.corners } : {}),
      ...(rules.logoClearSpace !== null
        ? { logoClearSpace: Math.min(0.3, Math.max(0, rules.logoClearSpace)) }
        : {}),
      ...(words(rules.style).some((w) => PLAIN_STYLE.has(w)) ? { decor: false } : {}),
    };
  }
  return next;
}

export interface ApplyKitOptions {
  now: number;
  captionFont?: boolean;
}

type StyleLogoRecord = JsonRecord & {
  corner?: unknown;
  opacity?: unknown;
  sizePct?: unknown;
  enabled?: unknown;
};

/** The channel's style with a confirmed kit applied to it (the kit stamped confirmed now). */
export function applyKitToStyle(
  style: ChannelStyle,
  value: BrandKit,
  options: ApplyKitOptions,
): ChannelStyle {
  const kit: BrandKit = { ...(normalizeBrandKit(value) ?? value), confirmedAt: options.now };
  const next: ChannelStyle = {
    ...style,
    brand: { ...style.brand },
    subtitle: { ...style.subtitle },
    hook: { ...style.hook },
    brandKit: kit,
  };
  const primary = brandColorOf(kit, "primary")?.hex;
  if (primary) next.brand.color = primary;
  const logo = brandLogoOf(kit, "primary");
  if (logo) {
    const previous = (style.brand.logo ?? {}) as StyleLogoRecord;
    const corner = logoCorner(previous.corner ?? "tr");
    next.brand.logo = {
      file: logo.name,
      ...(typeof logo.path === "string" && logo.path ? { path: logo.path } : {}),
      ...(typeof logo.src === "string" && logo.src ? { src: logo.src } : {}),
      corner,
      opacity: typeof previous.opacity === "number" ? previous.opacity : 80,
      sizePct: typeof previous.sizePct === "number" ? previous.sizePct : 12,
      enabled: typeof previous.enabled === "boolean" ? previous.enabled : true,
    } as ChannelStyle["brand"]["logo"] & JsonRecord;
  }
  const emphasis = brandColorOf(kit, "accent")?.hex ?? brandColorOf(kit, "secondary")?.hex;
  if (emphasis) next.subtitle.emphasisColor = emphasis;
  const { heading, headingWeight, body, bodyWeight } = kit.fonts;
  const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : undefined);
  if (options.captionFont && typeof body === "string" && body !== "") {
    next.subtitle.font = body;
    next.subtitle.weight = num(bodyWeight) ?? num(style.subtitle.weight) ?? 600;
  }
  if (typeof heading === "string" && heading !== "") {
    next.hook.font = heading;
    next.hook.weight = num(headingWeight) ?? num(style.hook.weight) ?? 700;
  }
  const cover = titleTemplate(next.cover);
  if (cover) next.cover = brandCover(cover, kit);
  return next;
}
