// What the animation look blocks of the style screen write into the channel style: the theme
// merged over its normalised form, the cast (characters in use, mascots with their pose
// pictures, the owner's photo, the drawn characters) and the saved styles with their files.
// The animation toolkit reads all three back when it makes a scene.
import { cardTheme } from "../../lib/style/cardTheme";
import { confirmedBrandKit } from "../../lib/brandkit";
import {
  CAST_USES,
  channelMascots,
  characterUse,
  KIT_LOOKS,
  MAX_CAST,
  MAX_MASCOTS,
  resolveCast,
  type ChannelCast,
  type CreatorPhoto,
  type KitMember,
  type Mascot,
  type MascotPose,
  type PicturePath,
  type Who,
} from "../../lib/animation/cast";
import { MAX_SAVED_STYLES, resolveSavedStyles, type SavedStyle } from "../../lib/animation/styles";
import {
  accentSeries,
  resolveAnimationTheme,
  themePalette,
  themePreset,
  type AnimationTheme,
  type ThemeHeader,
} from "../../lib/animation/theme";
import type { ChannelStyle } from "../../lib/project/types";
import { characterSvg } from "../../lib/animation/characters";
import { cutToLimit } from "../../lib/thai/graphemes";

// ---------------------------------------------------------------------------------------------
// Theme

export type ThemeChange = Partial<Omit<AnimationTheme, "header">> & {
  header?: Partial<ThemeHeader>;
};

/** The stored theme with a change merged into its normalised form. */
export function changeTheme(raw: unknown, change: ThemeChange): AnimationTheme {
  const theme = resolveAnimationTheme(raw);
  return { ...theme, ...change, header: { ...theme.header, ...change.header } };
}

/** The theme with a preset's look, series header and characters; its accents and fonts stay. */
export function applyPreset(raw: unknown, presetId: string): AnimationTheme {
  const preset = themePreset(presetId);
  return changeTheme(raw, {
    preset: preset.id,
    tone: preset.tone,
    background: preset.background,
    card: preset.card,
    caption: preset.caption,
    scene: preset.scene,
    header: { ...preset.header },
    characters: preset.characters,
  });
}

/** The accent colours a scene of this channel gets, as the animation toolkit computes them. */
export function themeAccents(style: ChannelStyle, channelName: string): string[] {
  const theme = resolveAnimationTheme(style.animationTheme);
  const palette = themePalette(theme, cardTheme(style, { channelName }));
  const brand = (confirmedBrandKit(style.brandKit)?.colors ?? []).map((c) => c.hex);
  return accentSeries(theme, palette, brand);
}

// ---------------------------------------------------------------------------------------------
// Cast

/** The cast as the channel stores it, and the mascots shown (brand-kit ones included). */
export interface CastView {
  cast: ChannelCast;
  mascots: Mascot[];
  use: Who[];
}

export function castView(style: Pick<ChannelStyle, "animationCast" | "brandKit">): CastView {
  const cast = resolveCast(style);
  const mascots = channelMascots(cast, style.brandKit);
  return { cast, mascots, use: characterUse(cast, mascots) };
}

/** The cast in its stored form. */
export function storedCast(cast: ChannelCast): Record<string, unknown> {
  const out: Record<string, unknown> = { kit: cast.kit, mascots: cast.mascots };
  if (cast.creator) out.creator = cast.creator;
  if (cast.use) out.use = cast.use;
  return out;
}

/** The kinds in use after a chip: "none" empties the list, a kind flips in the effective list. */
export function toggleUse(view: CastView, chip: Who | "none"): Who[] {
  if (chip === "none") return [];
  const on = new Set(view.use);
  if (on.has(chip)) on.delete(chip);
  else on.add(chip);
  return CAST_USES.filter((who) => on.has(who));
}

/** Whether a shown mascot comes from the brand kit and was never copied into the cast. */
export function isKitOnly(view: CastView, id: string): boolean {
  return !view.cast.mascots.some((m) => m.id === id);
}

/** "m<n>": n the number of the cast's mascots plus one, raised until no mascot has it. */
export function nextMascotId(view: CastView): string {
  const taken = new Set([...view.cast.mascots, ...view.mascots].map((m) => m.id));
  let n = view.cast.mascots.length + 1;
  while (taken.has(`m${n}`)) n += 1;
  return `m${n}`;
}

/** A file name without its folder and extension, at most 30 characters: a new mascot's name. */
export function nameFromFile(file: string): string {
  const base = file.split(/[\\/]/).pop() ?? file;
  const dot = base.lastIndexOf(".");
  return cutToLimit((dot > 0 ? base.slice(0, dot) : base).trim(), 30);
}

export function canAddMascot(view: CastView): boolean {
  return view.mascots.length < MAX_MASCOTS;
}

/** The cast with a new mascot whose usual pose is the picture. */
export function addMascot(view: CastView, file: string, picture: PicturePath): ChannelCast {
  const mascot: Mascot = {
    id: nextMascotId(view),
    name: nameFromFile(file),
    poses: { normal: picture },
  };
  return { ...view.cast, mascots: [...view.cast.mascots, mascot] };
}

/**
 * The cast with one mascot changed. A brand-kit mascot is first copied into the cast (its kit
 * picture stays its usual pose until it gets one of its own).
 */
export function editMascot(
  view: CastView,
  id: string,
  change: (mascot: Mascot) => Mascot,
): ChannelCast {
  const own = view.cast.mascots.find((m) => m.id === id);
  if (own) {
    return { ...view.cast, mascots: view.cast.mascots.map((m) => (m.id === id ? change(m) : m)) };
  }
  const shown = view.mascots.find((m) => m.id === id);
  if (!shown) return view.cast;
  const copy: Mascot = { id: shown.id, name: shown.name, poses: {} };
  if (shown.description) copy.description = shown.description;
  if (shown.fromKit) copy.fromKit = shown.fromKit;
  return { ...view.cast, mascots: [...view.cast.mascots, change(copy)] };
}

export function setPose(
  view: CastView,
  id: string,
  pose: MascotPose,
  picture: PicturePath | undefined,
): ChannelCast {
  return editMascot(view, id, (m) => {
    const poses = { ...m.poses };
    if (picture) poses[pose] = picture;
    else delete poses[pose];
    return { ...m, poses };
  });
}

export function removeMascot(view: CastView, id: string): ChannelCast {
  return { ...view.cast, mascots: view.cast.mascots.filter((m) => m.id !== id) };
}

/** The pose picture the cast itself holds (not one lent by the brand kit). */
export function ownPose(view: CastView, id: string, pose: MascotPose): PicturePath | undefined {
  return view.cast.mascots.find((m) => m.id === id)?.poses[pose];
}

export function setCreator(cast: ChannelCast, creator: CreatorPhoto | undefined): ChannelCast {
  const next = { ...cast };
  if (creator) next.creator = creator;
  else delete next.creator;
  return next;
}

export function canAddKit(cast: ChannelCast): boolean {
  return cast.kit.length < MAX_CAST;
}

/** "c<n>" (n the count plus one, raised until free) with the next look in turn and no role. */
export function addKitMember(cast: ChannelCast): ChannelCast {
  const count = cast.kit.length;
  let n = count + 1;
  while (cast.kit.some((m) => m.id === `c${n}`)) n += 1;
  const member: KitMember = { id: `c${n}`, look: count % KIT_LOOKS.length, role: "" };
  return { ...cast, kit: [...cast.kit, member] };
}

export function editKitMember(
  cast: ChannelCast,
  id: string,
  change: Partial<Pick<KitMember, "look" | "role">>,
): ChannelCast {
  return { ...cast, kit: cast.kit.map((m) => (m.id === id ? { ...m, ...change } : m)) };
}

export function removeKitMember(cast: ChannelCast, id: string): ChannelCast {
  return { ...cast, kit: cast.kit.filter((m) => m.id !== id) };
}

// ---------------------------------------------------------------------------------------------
// Saved styles

export const STYLE_FILE_SUFFIX = ".zorvik-style.json";

/** The style's name with every run of \ / : * ? < > | and " replaced by a hyphen, and the suffix. */
export function styleFileName(name: string): string {
  return name.replace(/[\\/:*?<>|"]+/g, "-") + STYLE_FILE_SUFFIX;
}

/** The list with an imported style first, cut to the most the channel keeps. */
export function withImported(list: unknown, style: SavedStyle): SavedStyle[] {
  return [style, ...resolveSavedStyles(list)].slice(0, MAX_SAVED_STYLES);
}

export function renameStyle(list: unknown, id: string, name: string): SavedStyle[] {
  const cut = cutToLimit(name, 40);
  return resolveSavedStyles(list).map((s) => (s.id === id ? { ...s, name: cut } : s));
}

export function removeStyle(list: unknown, id: string): SavedStyle[] {
  return resolveSavedStyles(list).filter((s) => s.id !== id);
}

// The drawing is made to sit inside a page's HTML; a picture of its own is read as XML, which
// wants the namespace and a value for every attribute (the page's bare `data-head` marks).
export const characterUrl = (look: number) =>
  `data:image/svg+xml;charset=utf-8,${encodeURIComponent(
    characterSvg(look)
      .replace("<svg ", '<svg xmlns="http://www.w3.org/2000/svg" ')
      .replace(/ (data-[a-z-]+)(?=[\s/>])/g, ' $1=""'),
  )}`;
