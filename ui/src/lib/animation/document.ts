// The page the renderer plays: a fragment wrapped into one complete, self-contained document with
// a locked-down policy, embedded fonts, the channel's colours, the theme's classes, the drawn set,
// the time controller and the series header; and the key its render is cached under.
import { hash53 } from "../style/hash";
import {
  type AnimationSet,
  EMPTY_SET,
  type Mascot,
  MASCOT_POSE_OF,
  MASCOT_POSES,
  POSE_ANGLES,
} from "./cast";
import { screenRect, SET_CSS, setMarkup } from "./characters";
import { extractTweaks, type Tweaks } from "./blocks";
import RUNTIME_JS from "./runtime.page.js?raw";
import {
  type AnimationPalette,
  type AnimationTheme,
  classicTheme,
  type FrameSize,
  headerCss,
  headerMarkup,
  safeZones,
  themeCss,
} from "./theme";

export { RUNTIME_JS };

export const ANIMATION_CSP =
  "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data: blob:; font-src data:; media-src data: blob:; connect-src 'none'; frame-src 'none'; child-src 'none'; worker-src 'none'; object-src 'none'; manifest-src 'none'; base-uri 'none'; form-action 'none'";

export const DEFAULT_ANIMATION_FPS = 30;

export type FontFormat = "woff2" | "woff" | "truetype" | "opentype";

/** One embedded face of 'ZV Head' or 'ZV Body'. */
export interface FontFaceData {
  family: "ZV Head" | "ZV Body";
  dataUrl: string;
  format: FontFormat;
  weight: number;
  unicodeRange?: string;
}

/** What a page takes of the channel's look. */
export interface AnimationLook {
  palette: AnimationPalette;
  headWeight: number;
  bodyWeight: number;
  faces: readonly FontFaceData[];
}

/** The channel's pictures a page can show, by asset key. */
export interface AnimationAssets {
  /** Asset key → data URL. */
  map: Record<string, string>;
  mascots: Mascot[];
  /** Whether the creator's photo is a cut-out (else it is shown round). */
  creatorCutout: boolean;
}

export const NO_ASSETS: AnimationAssets = { map: {}, mascots: [], creatorCutout: false };

export interface ClipPosition {
  startSec: number;
  totalSec: number;
}

export interface DocumentInput {
  source: string;
  frame: FrameSize;
  durationSec: number;
  fps?: number;
  look: AnimationLook;
  theme?: AnimationTheme;
  accents?: readonly string[];
  set?: AnimationSet;
  assets?: AnimationAssets;
  clip?: ClipPosition;
  tweaks?: Tweaks;
}

const MIME: Record<FontFormat, string> = {
  woff2: "font/woff2",
  woff: "font/woff",
  truetype: "font/ttf",
  opentype: "font/otf",
};

/** The data URL of a face with the font MIME type its format names. */
function faceSource(face: FontFaceData): string {
  const comma = face.dataUrl.indexOf(",");
  const data = comma >= 0 ? face.dataUrl.slice(comma + 1) : face.dataUrl;
  const base64 = comma < 0 || /;base64$/i.test(face.dataUrl.slice(0, comma));
  return `data:${MIME[face.format]}${base64 ? ";base64" : ""},${data}`;
}

export function fontFaceCss(faces: readonly FontFaceData[]): string {
  return faces
    .map(
      (face) =>
        `@font-face{font-family:'${face.family}';src:url("${faceSource(face)}") format("${face.format}");font-weight:${face.weight};font-style:normal;font-display:block;${face.unicodeRange ? `unicode-range:${face.unicodeRange};` : ""}}`,
    )
    .join("\n");
}

/** The asset map for the runtime and the aliases that stand for a mascot's usual picture. */
export function assetTable(assets: AnimationAssets): {
  map: Record<string, string>;
  alias: Record<string, string>;
} {
  const map = { ...assets.map };
  const alias: Record<string, string> = {};
  const usual = (mascot: Mascot): string | undefined => {
    const keys = MASCOT_POSES.map((pose) => `mascot:${mascot.id}:${pose}`).filter((k) => map[k]);
    return keys.find((k) => k.endsWith(":normal")) ?? keys[0];
  };
  for (const mascot of assets.mascots) {
    const key = usual(mascot);
    if (key) alias[`mascot:${mascot.id}`] = key;
  }
  if (!map.mascot) {
    const first = assets.mascots.map(usual).find(Boolean);
    if (first) alias.mascot = first;
  }
  return { map, alias };
}

const jsonForScript = (value: unknown) => JSON.stringify(value).replace(/</g, "\\u003c");

function rootCss(input: {
  frame: FrameSize;
  palette: AnimationPalette;
  look: AnimationLook;
  accents: readonly string[];
  set: AnimationSet;
}): string {
  const { frame, palette: p, look, accents } = input;
  const safe = safeZones(frame);
  const short = Math.min(frame.width, frame.height);
  const unit = Math.round(short) / 100;
  const screen = screenRect(input.set.scene, frame);
  const rect = screen
    ? { x: `${screen.x}%`, y: `${screen.y}%`, w: `${screen.w}%`, h: `${screen.h}%` }
    : {
        x: `${(safe.x / frame.width) * 100}%`,
        y: `${(safe.top / frame.height) * 100}%`,
        w: `${((frame.width - 2 * safe.x) / frame.width) * 100}%`,
        h: `${((frame.height - safe.top - safe.bottom) / frame.height) * 100}%`,
      };
  const series = accents.length > 0 ? accents : [p.accent];
  const c = (i: number) => series[i % series.length]!;
  const vars: [string, string | number][] = [
    ["--w", `${frame.width}px`],
    ["--h", `${frame.height}px`],
    ["--bg", p.bg],
    ["--bg2", p.bg2],
    ["--fg", p.fg],
    ["--muted", p.muted],
    ["--accent", p.accent],
    ["--on-accent", p.onAccent],
    ["--highlight", p.highlight],
    ["--surface", p.surface],
    ["--track", p.track],
    ["--font-head", "'ZV Head','ZV Body',sans-serif"],
    ["--font-body", "'ZV Body','ZV Head',sans-serif"],
    ["--head-weight", look.headWeight],
    ["--body-weight", look.bodyWeight],
    ["--safe-top", `${safe.top}px`],
    ["--safe-bottom", `${safe.bottom}px`],
    ["--safe-x", `${safe.x}px`],
    ["--u", `${Math.round(unit * 100) / 100}px`],
    ["--c1", c(0)],
    ["--c2", c(1)],
    ["--c3", c(2)],
    ["--c4", c(3)],
    ["--screen-x", rect.x],
    ["--screen-y", rect.y],
    ["--screen-w", rect.w],
    ["--screen-h", rect.h],
  ];
  return `:root{${vars.map(([k, v]) => `${k}:${v}`).join(";")}}`;
}

function baseCss(frame: FrameSize, set: AnimationSet): string {
  const frontLayer = set.scene === "none" && set.cast.length > 0 ? 6 : 3;
  return [
    "*,*::before,*::after{box-sizing:border-box;}",
    `html,body{width:${frame.width}px;height:${frame.height}px;margin:0;overflow:hidden;background:var(--bg);color:var(--fg);font-family:var(--font-body);font-weight:var(--body-weight);-webkit-font-smoothing:antialiased;}`,
    "#zv-bg{position:absolute;inset:0;z-index:0;}",
    "#zv-set-back{position:absolute;inset:0;z-index:1;}",
    `#zv-set-front{position:absolute;inset:0;z-index:${frontLayer};}`,
    "#stage{position:absolute;inset:0;overflow:hidden;z-index:5;}",
    "h1,h2,h3,.head{font-family:var(--font-head);font-weight:var(--head-weight);line-height:1.15;margin:0;}",
    "p{margin:0;}",
  ].join("\n");
}

/** The whole page of a fragment. */
export function buildDocument(input: DocumentInput): string {
  const { frame } = input;
  const fps = input.fps ?? DEFAULT_ANIMATION_FPS;
  const theme = input.theme ?? classicTheme();
  const tweakColours = input.tweaks?.colors ?? {};
  const palette: AnimationPalette = { ...input.look.palette, ...tweakColours };
  const accents = (
    input.accents && input.accents.length > 0 ? input.accents : [palette.accent, palette.highlight]
  ).slice(0, 4);
  const set = input.set ?? EMPTY_SET;
  const assets = input.assets ?? { map: {}, mascots: [], creatorCutout: false };
  const table = assetTable(assets);
  const config = {
    duration: input.durationSec,
    fps,
    width: frame.width,
    height: frame.height,
    safe: safeZones(frame),
    colors: accents,
    ...(input.clip && input.clip.totalSec > 0
      ? { clip: { start: Math.max(0, input.clip.startSec), total: input.clip.totalSec } }
      : {}),
    poses: POSE_ANGLES,
    mascotPose: MASCOT_POSE_OF,
    assetAlias: table.alias,
    speed: input.tweaks?.speed ?? 1,
  };
  const layers = setMarkup(set, {
    frame,
    mascots: assets.mascots,
    creatorCutout: assets.creatorCutout,
  });
  const css = [
    fontFaceCss(input.look.faces),
    rootCss({ frame, palette, look: input.look, accents, set }),
    baseCss(frame, set),
    themeCss(theme),
    SET_CSS,
    headerCss(theme.header),
  ]
    .filter(Boolean)
    .join("\n");
  return [
    "<!doctype html>",
    '<html lang="th"><head><meta charset="utf-8">',
    `<meta http-equiv="Content-Security-Policy" content="${ANIMATION_CSP}">`,
    `<style>${css}</style>`,
    `<script>window.__ZORVIK_CFG=${jsonForScript(config)};window.__ZV_ASSETS=${jsonForScript(table.map)};</script>`,
    `<script>${RUNTIME_JS}</script>`,
    "</head><body>",
    '<div id="zv-bg"></div>',
    `<div id="zv-set-back">${layers.back}</div>`,
    `<div id="zv-set-front">${layers.front}</div>`,
    `<div id="stage">${input.source}</div>`,
    headerMarkup(theme.header),
    "</body></html>",
  ].join("\n");
}

export interface AnimationDocument {
  document: string;
  key: string;
  fps: number;
}

/** The page of a fragment (its tweaks block taken out and applied) with its render key. */
export function animationDocument(input: DocumentInput): AnimationDocument {
  const fps = input.fps ?? DEFAULT_ANIMATION_FPS;
  const tweaked = extractTweaks(input.source);
  const tweaks: Tweaks = { ...tweaked.value, ...input.tweaks };
  const document = buildDocument({ ...input, source: tweaked.source, tweaks, fps });
  return { document, key: animationCacheKey(document, input.frame, input.durationSec, fps), fps };
}

/** The document's hash with a short hash of the frame, length and rate after it. */
export function animationCacheKey(
  document: string,
  frame: FrameSize,
  durationSec: number,
  fps: number,
): string {
  const frameText = `2|${frame.width}x${frame.height}|${durationSec.toFixed(3)}|${fps}`;
  return hash53(document) + hash53(frameText, 7).slice(0, 6);
}
