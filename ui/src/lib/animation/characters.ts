// The drawn set of a page: the scenery of each scene (back layer), the screen rectangle a scene
// offers the page's content, and the members of the cast (drawn characters, the owner's photo on a
// small body, mascot stickers) positioned over it, marked up the way the runtime animates them.
import {
  type AnimationSet,
  type CastMember,
  isWide,
  KIT_LOOKS,
  type KitLook,
  type Mascot,
} from "./cast";
import { MASCOT_POSES } from "./cast";
import type { FrameSize, SetScene } from "./theme";

/** A colour with each channel multiplied by (1 + amount), clamped to 0–255. */
export function shade(hex: string, amount: number): string {
  const m = /^#([0-9a-f]{6})$/i.exec(hex);
  if (!m) return hex;
  const n = parseInt(m[1]!, 16);
  const channel = (v: number) =>
    Math.min(255, Math.max(0, Math.round(v * (1 + amount))))
      .toString(16)
      .padStart(2, "0");
  return `#${channel((n >> 16) & 255)}${channel((n >> 8) & 255)}${channel(n & 255)}`.toUpperCase();
}

export interface ScreenRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

const SCREENS: Record<Exclude<SetScene, "none">, { wide: ScreenRect; tall: ScreenRect }> = {
  "meeting-room": { wide: { x: 17, y: 14, w: 52, h: 44 }, tall: { x: 6, y: 15, w: 66, h: 30 } },
  desk: { wide: { x: 36, y: 50, w: 28, h: 22 }, tall: { x: 25, y: 51, w: 50, h: 13 } },
  landscape: { wide: { x: 27, y: 22, w: 46, h: 42 }, tall: { x: 12, y: 33, w: 76, h: 25 } },
};

/** The scene's screen in percent of the frame; none for a set without scenery. */
export function screenRect(scene: SetScene, frame: FrameSize): ScreenRect | undefined {
  if (scene === "none") return undefined;
  const rects = SCREENS[scene];
  return { ...(isWide(frame) ? rects.wide : rects.tall) };
}

// ---------------------------------------------------------------------------------------------
// Characters

function hairShapes(look: KitLook): { back: string; front: string } {
  const c = look.hair;
  const dark = shade(c, -0.15);
  switch (look.style) {
    case "long":
      return {
        back: `<path d="M52 84 Q50 30 100 32 Q150 30 148 84 L154 176 Q128 186 100 182 Q72 186 46 176 Z" fill="${dark}"/>`,
        front: `<path d="M56 80 Q58 36 100 36 Q142 36 144 80 Q124 58 100 56 Q80 58 56 80 Z" fill="${c}"/>`,
      };
    case "curly":
      return {
        back: `<g fill="${dark}"><circle cx="62" cy="70" r="20"/><circle cx="138" cy="70" r="20"/><circle cx="80" cy="44" r="22"/><circle cx="120" cy="44" r="22"/><circle cx="100" cy="36" r="22"/></g>`,
        front: `<g fill="${c}"><circle cx="70" cy="58" r="14"/><circle cx="90" cy="48" r="14"/><circle cx="110" cy="48" r="14"/><circle cx="130" cy="58" r="14"/></g>`,
      };
    case "bob":
      return {
        back: `<path d="M50 88 Q48 32 100 32 Q152 32 150 88 L150 128 Q136 134 124 128 L76 128 Q64 134 50 128 Z" fill="${dark}"/>`,
        front: `<path d="M54 86 Q56 36 100 36 Q144 36 146 86 Q140 64 120 58 L80 58 Q62 62 54 86 Z" fill="${c}"/>`,
      };
    case "buzz":
      return {
        back: "",
        front: `<path d="M57 76 Q60 40 100 40 Q140 40 143 76 Q124 56 100 56 Q76 56 57 76 Z" fill="${c}" opacity="0.9"/>`,
      };
    case "bun":
      return {
        back: `<circle cx="100" cy="30" r="20" fill="${dark}"/>`,
        front: `<path d="M55 80 Q56 38 100 38 Q144 38 145 80 Q128 54 100 54 Q72 54 55 80 Z" fill="${c}"/>`,
      };
    case "quiff":
      return {
        back: "",
        front: `<path d="M56 78 Q58 40 96 34 Q122 20 146 40 Q150 58 144 78 Q130 54 104 56 Q78 56 56 78 Z" fill="${c}"/>`,
      };
    case "ponytail":
      return {
        back: `<path d="M138 70 Q170 96 156 150 Q150 118 132 96 Z" fill="${dark}"/>`,
        front: `<path d="M55 80 Q56 38 100 38 Q144 38 145 80 Q128 56 100 54 Q72 56 55 80 Z" fill="${c}"/>`,
      };
    case "short":
    default:
      return {
        back: "",
        front: `<path d="M55 82 Q54 36 100 36 Q146 36 145 82 Q134 58 112 56 Q86 54 70 62 Q60 68 55 82 Z" fill="${c}"/>`,
      };
  }
}

function armMarkup(side: "r" | "l", x: number, shirt: string, skin: string): string {
  const sleeve = shade(shirt, -0.08);
  return (
    `<g data-arm="${side}" data-x="${x}" data-y="158" transform="translate(${x} 158)">` +
    `<rect x="-11" y="-6" width="22" height="82" rx="11" fill="${sleeve}"/>` +
    `<g data-fore data-y="66" transform="translate(0 66)">` +
    `<rect x="-9" y="0" width="18" height="62" rx="9" fill="${sleeve}"/>` +
    `<circle cx="0" cy="62" r="12" fill="${skin}"/></g></g>`
  );
}

/** The drawn character of a look, 200 wide and 440 high (372 seated), standing on its bottom edge. */
export function characterSvg(lookIndex: number, seated = false): string {
  const look = KIT_LOOKS[((lookIndex % KIT_LOOKS.length) + KIT_LOOKS.length) % KIT_LOOKS.length]!;
  const height = seated ? 372 : 440;
  const spread = look.build === "broad" ? 7 : look.build === "slim" ? -6 : 0;
  const right = 138 + spread;
  const left = 62 - spread;
  const hair = hairShapes(look);
  const skin = look.skin;
  const skinShade = shade(skin, -0.12);
  const legs = seated
    ? `<path d="M74 296 L74 340 Q74 352 86 352 L92 352 L92 296 Z M108 296 L108 352 L114 352 Q126 352 126 340 L126 296 Z" fill="${look.trousers}"/>` +
      `<rect x="70" y="350" width="26" height="14" rx="7" fill="#2A2A2E"/><rect x="104" y="350" width="26" height="14" rx="7" fill="#2A2A2E"/>`
    : `<rect x="74" y="296" width="22" height="132" rx="10" fill="${look.trousers}"/><rect x="104" y="296" width="22" height="132" rx="10" fill="${look.trousers}"/>` +
      `<rect x="68" y="424" width="32" height="14" rx="7" fill="#2A2A2E"/><rect x="100" y="424" width="32" height="14" rx="7" fill="#2A2A2E"/>`;
  const glasses = look.glasses
    ? `<g fill="none" stroke="#1E1B22" stroke-width="3"><circle cx="82" cy="89" r="11"/><circle cx="118" cy="89" r="11"/><path d="M93 89 L107 89"/></g>`
    : "";
  return (
    `<svg viewBox="0 0 200 ${height}" preserveAspectRatio="xMidYMax meet" width="100%" height="100%">` +
    legs +
    armMarkup("l", left, look.shirt, skin) +
    `<path d="M${left - 4} 156 Q100 140 ${right + 4} 156 L${right - 4} 300 L${left + 4} 300 Z" fill="${look.shirt}"/>` +
    `<path d="M86 146 L100 164 L114 146" fill="none" stroke="${shade(look.shirt, -0.2)}" stroke-width="4" stroke-linejoin="round"/>` +
    `<path d="M100 166 L100 296" stroke="${shade(look.shirt, -0.14)}" stroke-width="2"/>` +
    armMarkup("r", right, look.shirt, skin) +
    `<rect x="90" y="122" width="20" height="26" rx="6" fill="${skinShade}"/>` +
    `<g data-head>` +
    hair.back +
    `<circle cx="55" cy="92" r="9" fill="${skinShade}"/><circle cx="145" cy="92" r="9" fill="${skinShade}"/>` +
    `<circle cx="100" cy="86" r="45" fill="${skin}"/>` +
    hair.front +
    `<path d="M74 74 Q82 69 90 74 M110 74 Q118 69 126 74" fill="none" stroke="${shade(look.hair, 0.05)}" stroke-width="3.5" stroke-linecap="round"/>` +
    `<g data-eyes><ellipse cx="82" cy="89" rx="4.2" ry="5.2" fill="#1E1B22"/><ellipse cx="118" cy="89" rx="4.2" ry="5.2" fill="#1E1B22"/></g>` +
    glasses +
    `<circle cx="72" cy="104" r="6" fill="#FF8A8A" opacity="0.35"/><circle cx="128" cy="104" r="6" fill="#FF8A8A" opacity="0.35"/>` +
    `<path d="M100 94 Q97 102 102 104" fill="none" stroke="${skinShade}" stroke-width="3" stroke-linecap="round"/>` +
    `<path data-mouth="smile" d="M88 112 Q100 122 112 112" fill="none" stroke="#7A2E2E" stroke-width="3.5" stroke-linecap="round"/>` +
    `<ellipse data-mouth="open" cx="100" cy="115" rx="8" ry="6" fill="#7A2E2E" style="display:none"/>` +
    `</g></svg>`
  );
}

// A small cartoon body in the accent colour for the owner's photo; its head is the photo.
function creatorBodySvg(): string {
  const arm = (side: "r" | "l", x: number) =>
    `<g data-arm="${side}" data-x="${x}" data-y="200" transform="translate(${x} 200)">` +
    `<rect x="-12" y="-6" width="24" height="70" rx="12" fill="var(--accent)"/>` +
    `<g data-fore data-y="58" transform="translate(0 58)"><rect x="-10" y="0" width="20" height="52" rx="10" fill="var(--accent)"/><circle cx="0" cy="54" r="12" fill="#F3D2B5"/></g></g>`;
  return (
    `<svg viewBox="0 0 200 320" preserveAspectRatio="xMidYMax meet" width="100%" height="100%">` +
    arm("l", 56) +
    `<path d="M52 196 Q100 176 148 196 L140 320 L60 320 Z" fill="var(--accent)"/>` +
    arm("r", 144) +
    `</svg>`
  );
}

// ---------------------------------------------------------------------------------------------
// Members

const esc = (value: string): string =>
  value.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

const px = (n: number) => `${Math.round(n * 10) / 10}px`;

export interface SetContext {
  frame: FrameSize;
  mascots: readonly Mascot[];
  /** Whether the creator's photo has a cut-out (else it is drawn round). */
  creatorCutout: boolean;
}

function box(member: CastMember, frame: FrameSize, width: number, height: number): string {
  const left = (member.x / 100) * frame.width - width / 2;
  const top = (member.y / 100) * frame.height - height;
  return `left:${px(left)};top:${px(top)};width:${px(width)};height:${px(height)}`;
}

function memberAttrs(member: CastMember, kind: string, extra = ""): string {
  const classes = ["zv-member", `zv-${kind}`, ...(member.flip ? ["zv-flip"] : []), extra]
    .filter(Boolean)
    .join(" ");
  return `class="${classes}" data-member="${esc(member.id)}" data-kind="${kind}" data-pose="${member.pose}"`;
}

function mascotPictures(member: CastMember, mascots: readonly Mascot[]): string {
  if (mascots.length === 0) {
    return `<img data-mpose="normal" data-zv-asset="mascot" alt="">`;
  }
  const mascot = mascots.find((m) => m.id === member.mascot) ?? mascots[0]!;
  const poses = MASCOT_POSES.filter((pose) => mascot.poses[pose]);
  if (poses.length === 0) poses.push("normal");
  return poses
    .map(
      (pose) =>
        `<img data-mpose="${pose}" data-zv-asset="mascot:${esc(mascot.id)}:${pose}" alt="">`,
    )
    .join("");
}

/** One member of the cast, positioned by its bottom centre. */
export function memberMarkup(member: CastMember, context: SetContext): string {
  const H = (member.h / 100) * context.frame.height;
  if (member.who === "mascot") {
    return (
      `<div ${memberAttrs(member, "mascot", "zv-sticker")} style="${box(member, context.frame, H, H)}">` +
      `<div class="zv-body">${mascotPictures(member, context.mascots)}</div></div>`
    );
  }
  if (member.who === "creator") {
    const W = (H * 200) / 320;
    const round = context.creatorCutout ? "" : " zv-round";
    return (
      `<div ${memberAttrs(member, "creator")} style="${box(member, context.frame, W, H)}">` +
      `<div class="zv-body">${creatorBodySvg()}<div class="zv-head${round}" data-head><img data-zv-asset="creator" alt=""></div></div>` +
      (member.role && !member.seated ? `<span class="zv-badge">${esc(member.role)}</span>` : "") +
      `</div>`
    );
  }
  const seated = member.seated === true;
  const W = (H * 200) / (seated ? 372 : 440);
  return (
    `<div ${memberAttrs(member, "kit")} style="${box(member, context.frame, W, H)}">` +
    `<div class="zv-body">${characterSvg(member.look, seated)}</div>` +
    (member.role && !seated ? `<span class="zv-badge">${esc(member.role)}</span>` : "") +
    `</div>`
  );
}

function plateMarkup(member: CastMember, frame: FrameSize): string {
  const left = (member.x / 100) * frame.width;
  const top = (member.y / 100) * frame.height;
  return `<span class="zv-plate" style="left:${px(left)};top:${px(top)}">${esc(member.role)}</span>`;
}

function sceneryMarkup(scene: SetScene, frame: FrameSize): string {
  const rect = screenRect(scene, frame);
  const wide = isWide(frame);
  const at = (r: ScreenRect) => `left:${r.x}%;top:${r.y}%;width:${r.w}%;height:${r.h}%`;
  switch (scene) {
    case "meeting-room": {
      const floor = wide ? 70 : 63;
      return (
        `<div class="zv-s-wall" style="height:${floor}%"></div>` +
        `<div class="zv-s-wainscot" style="top:${floor - 8}%;height:8%"></div>` +
        `<div class="zv-s-floor" style="top:${floor}%"></div>` +
        `<div class="zv-s-window" style="${wide ? "left:76%;top:12%;width:18%;height:30%" : "left:76%;top:14%;width:20%;height:16%"}"></div>` +
        `<div class="zv-s-screen" style="${at(rect!)}"><div class="zv-s-glass"></div></div>` +
        `<div class="zv-s-plant" style="${wide ? "left:3%;top:44%;width:8%;height:26%" : "left:4%;top:48%;width:12%;height:15%"}"></div>`
      );
    }
    case "desk":
      return (
        `<div class="zv-s-wall zv-s-warm" style="height:62%"></div>` +
        `<div class="zv-s-window" style="${wide ? "left:8%;top:10%;width:22%;height:32%" : "left:10%;top:12%;width:34%;height:18%"}"></div>` +
        `<div class="zv-s-shelf" style="${wide ? "left:70%;top:18%;width:22%" : "left:56%;top:20%;width:36%"}"></div>` +
        `<div class="zv-s-desk" style="top:${wide ? 74 : 66}%"></div>` +
        `<div class="zv-s-laptop" style="${at(rect!)}"><div class="zv-s-glass"></div></div>` +
        `<div class="zv-s-base" style="left:${rect!.x - 3}%;top:${rect!.y + rect!.h}%;width:${rect!.w + 6}%"></div>` +
        `<div class="zv-s-mug" style="${wide ? "left:70%;top:64%;width:5%;height:9%" : "left:80%;top:58%;width:9%;height:7%"}"></div>`
      );
    case "landscape":
      return (
        `<div class="zv-s-sky"></div>` +
        `<div class="zv-s-sun" style="${wide ? "left:78%;top:10%;width:10%" : "left:70%;top:14%;width:18%"}"></div>` +
        `<div class="zv-s-hill zv-s-hill1"></div><div class="zv-s-hill zv-s-hill2"></div><div class="zv-s-hill zv-s-hill3"></div>` +
        `<div class="zv-s-laptop" style="${at(rect!)}"><div class="zv-s-glass"></div></div>` +
        `<div class="zv-s-base" style="left:${rect!.x - 3}%;top:${rect!.y + rect!.h}%;width:${rect!.w + 6}%"></div>`
      );
    case "none":
      return "";
  }
}

/** The set's two layers: scenery (with the seated team behind the table) and the members in front. */
export function setMarkup(set: AnimationSet, context: SetContext): { back: string; front: string } {
  const { frame } = context;
  const seated = set.scene === "meeting-room" ? set.cast.filter((m) => m.seated) : [];
  const standing = set.cast.filter((m) => !seated.includes(m));
  let back = sceneryMarkup(set.scene, frame);
  if (set.scene === "meeting-room") {
    const wide = isWide(frame);
    back +=
      seated.map((m) => memberMarkup(m, context)).join("") +
      `<div class="zv-s-table" style="${wide ? "left:6%;top:76%;width:68%;height:10%" : "left:4%;top:62%;width:76%;height:7%"}"></div>` +
      seated
        .filter((m) => m.role)
        .map((m) => plateMarkup(m, frame))
        .join("");
  }
  return { back, front: standing.map((m) => memberMarkup(m, context)).join("") };
}

/** The CSS of the scenery and the members. */
export const SET_CSS = [
  "#zv-set-back>div,#zv-set-back>span{position:absolute;}",
  ".zv-s-wall{left:0;top:0;width:100%;background:linear-gradient(180deg,#EEF1F6,#E2E7EF);}",
  ".zv-s-warm{background:linear-gradient(180deg,#FCEFD9,#F5E1C0);}",
  ".zv-s-wainscot{left:0;width:100%;background:#D5DBE5;border-top:4px solid #C4CBD7;}",
  ".zv-s-floor{left:0;width:100%;bottom:0;background:linear-gradient(180deg,#C9B59A,#B49C7E);}",
  ".zv-s-window{background:linear-gradient(160deg,#CFE7FF,#A9D2FF);border:6px solid #FFFFFF;border-radius:6px;box-shadow:0 4px 12px rgba(0,0,0,0.08);}",
  ".zv-s-screen,.zv-s-laptop{background:#1E2633;border:8px solid #2B3444;border-radius:10px;box-shadow:0 10px 30px rgba(15,23,42,0.25);}",
  ".zv-s-glass{position:absolute;inset:0;background:linear-gradient(135deg,rgba(255,255,255,0.08),transparent 45%);}",
  ".zv-s-plant{background:radial-gradient(circle at 50% 30%,#3FAF6C 0 38%,transparent 39%),radial-gradient(circle at 30% 45%,#2E9457 0 30%,transparent 31%),radial-gradient(circle at 70% 45%,#2E9457 0 30%,transparent 31%),linear-gradient(#0000 62%,#B8794A 62%);}",
  ".zv-s-table{background:linear-gradient(180deg,#8C6A4F,#6E523C);border-radius:12px 12px 4px 4px;box-shadow:0 10px 24px rgba(0,0,0,0.2);}",
  ".zv-s-shelf{height:10px;background:#B08A66;box-shadow:0 -26px 0 -6px #E5527A,40px -30px 0 -6px #4F7CFF;}",
  ".zv-s-desk{left:0;width:100%;bottom:0;background:linear-gradient(180deg,#C9936A,#A97650);}",
  ".zv-s-base{height:2.4%;background:#AEB6C4;border-radius:0 0 14px 14px;}",
  ".zv-s-mug{background:#FFFFFF;border-radius:4px 4px 10px 10px;box-shadow:inset 0 -8px 0 #E5527A;}",
  ".zv-s-sky{left:0;top:0;width:100%;height:100%;background:linear-gradient(180deg,#BFE3FF,#FDF3E1);}",
  ".zv-s-sun{aspect-ratio:1;border-radius:50%;background:#FFD36B;box-shadow:0 0 60px #FFD36B;}",
  ".zv-s-hill{left:-10%;width:120%;border-radius:50% 50% 0 0;}",
  ".zv-s-hill1{top:52%;height:60%;background:#9BD39B;}",
  ".zv-s-hill2{top:60%;height:55%;left:-30%;background:#74BF7E;}",
  ".zv-s-hill3{top:70%;height:40%;background:#5AA56A;}",
  ".zv-member{position:absolute;}",
  ".zv-member .zv-body{position:absolute;inset:0;transform-origin:50% 100%;}",
  ".zv-member svg{display:block;overflow:visible;}",
  ".zv-flip .zv-body{transform:scaleX(-1);}",
  ".zv-sticker .zv-body img{position:absolute;inset:0;width:100%;height:100%;object-fit:contain;}",
  ".zv-creator .zv-head{position:absolute;left:18%;top:0;width:64%;aspect-ratio:1;transform-origin:50% 90%;}",
  ".zv-creator .zv-head img{width:100%;height:100%;object-fit:contain;}",
  ".zv-creator .zv-round img{border-radius:50%;object-fit:cover;border:4px solid #FFFFFF;}",
  ".zv-badge{position:absolute;left:50%;bottom:-0.4em;transform:translateX(-50%);padding:0.1em 0.6em;border-radius:999px;background:var(--accent);color:var(--on-accent);font:700 calc(var(--u) * 2.6) var(--font-head);white-space:nowrap;}",
  ".zv-plate{position:absolute;transform:translate(-50%,20%);padding:0.15em 0.7em;border-radius:6px;background:#FFFFFF;color:#1F2430;font:700 calc(var(--u) * 2.4) var(--font-head);box-shadow:0 2px 6px rgba(0,0,0,0.2);z-index:2;}",
].join("\n");
