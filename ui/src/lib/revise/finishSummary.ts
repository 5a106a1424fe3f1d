// The finishing choices of a clip as a list (shown before rendering and offered to edit
// requests): the opening text, intro, outro, music, sound effects, transitions and logo, each
// marked when it changed since the clip was rendered.
import {
  finishKey,
  hookTextOf,
  type BumperPlan,
  type FinishPlan,
  type FinishScene,
} from "../finish";
import { cutPoints, effectiveTransitionStyle, planTransitions, transitionSummary } from "../motion";
import { stableKeyJson } from "../output/plan";
import { clipPlacements } from "../sound";
import { titleLines, titleTemplate } from "../cover";
import type { Channel, Clip, RenderRecord } from "../project/types";
import { thEdit } from "../../i18n/thEdit";
import { thRevise } from "../../i18n/thRevise";

export type FinishItem = "opening" | "intro" | "outro" | "music" | "sfx" | "transitions" | "logo";

export interface FinishRow {
  id: FinishItem;
  label: string;
  value: string;
  /** Changed since the render. */
  changed: boolean;
}

const S = thRevise.summary;
const collapse = (text: string) => text.replace(/\s+/g, " ").trim();
const fileName = (path: string) => path.split(/[\\/]/).pop() ?? path;
const fileStem = (path: string) => fileName(path).replace(/\.[A-Za-z0-9]{2,5}$/, "");

function bumperText(plan: BumperPlan): string {
  if (plan === null) return S.off;
  if (plan.kind === "card") {
    const title = plan.card.title.trim();
    return S.card(title ? thRevise.quote(title) : S.untitled, String(plan.card.durationSec));
  }
  if (plan.kind === "clip") return S.clip(fileName(plan.file));
  return S.missingClip(fileName(plan.file));
}

function soundName(key: string): string {
  if (key.startsWith("builtin:")) {
    const sound = key.slice("builtin:".length);
    return (thEdit.sound.builtin as Record<string, string>)[sound] ?? sound;
  }
  return fileStem(key.replace(/^(bundled|file):/, ""));
}

function parseKey(text: string | undefined): Record<string, unknown> | null {
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

export function finishSummary(input: {
  channel: Channel;
  clip: Clip;
  finish: FinishPlan;
  scenes: readonly FinishScene[];
  totalSec: number;
  /** The render the rows are compared with, if the clip has one. */
  render?: RenderRecord;
}): FinishRow[] {
  const { channel, clip, finish, render } = input;
  const clipFinish = clip.finish ?? {};
  const cover = titleTemplate(channel.style.cover)?.enabled === true;
  // The opening with the finish plan's fallbacks (the storyboard's first on-screen text, the
  // title): the text the render burns in, named even before the clip has a length.
  const hookText = hookTextOf(clip);
  const lines = titleLines(clip, hookText);
  const opening = cover ? collapse([lines.line1, lines.line2].join(" ")) : hookText;

  const track = finish.track;
  const credit = (track?.credit ?? {}) as { title?: unknown };
  const music = track
    ? typeof credit.title === "string" && credit.title.trim()
      ? credit.title.trim()
      : fileStem(track.file ?? track.path ?? "")
    : S.noMusic;

  let sfx: string;
  if (clipFinish.sfxOff === true) sfx = S.sfxOff;
  else if (render) sfx = S.sfxCount(finish.sfx.reduce((n, s) => n + s.at.length, 0));
  else {
    const rows = finish.soundRows.filter((r) => !r.skipped);
    const parts: string[] = [];
    const cut = rows.find((r) => r.kind === "whoosh");
    if (cut) parts.push(S.sfxCut(soundName(cut.sound)));
    if (rows.some((r) => r.kind === "pop")) parts.push(S.sfxPop);
    const placed = clipPlacements(clip.sfx).length;
    if (placed > 0) parts.push(S.sfxPlaced(placed));
    sfx = parts.length > 0 ? parts.join(" · ") : S.none;
  }

  const style = effectiveTransitionStyle(channel.style.transitions, clipFinish);
  const planned = planTransitions(
    cutPoints(input.scenes, input.totalSec),
    style,
    clipFinish,
    input.totalSec,
  );

  const now = parseKey(finishKey(channel, clip));
  const then = parseKey(render?.finishKey);
  const changed = (key: string) =>
    render !== undefined &&
    stableKeyJson(now?.[key] ?? null) !== stableKeyJson(then?.[key] ?? null);
  const renderedMusic = (render?.music as { file?: unknown } | undefined)?.file ?? null;
  const musicChanged = render !== undefined && (track?.path ?? null) !== renderedMusic;

  return [
    {
      id: "opening",
      label: cover ? S.openingCover : S.openingHook,
      value: opening || S.none,
      changed: changed("opening"),
    },
    { id: "intro", label: S.intro, value: bumperText(finish.intro), changed: changed("intro") },
    { id: "outro", label: S.outro, value: bumperText(finish.outro), changed: changed("outro") },
    { id: "music", label: S.music, value: music, changed: musicChanged },
    { id: "sfx", label: S.sfx, value: sfx, changed: changed("sfx") },
    {
      id: "transitions",
      label: S.transitions,
      value: transitionSummary(planned, style),
      changed: changed("transitions"),
    },
    { id: "logo", label: S.logo, value: finish.logo ? S.logoOn : S.off, changed: changed("logo") },
  ];
}
