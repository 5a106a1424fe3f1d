// The text offered for the post, and the facts line of a render.
import type { Channel, Clip, RenderRecord } from "../../lib/project/types";
import { postText } from "../../lib/writing/captions";
import { thExport as T } from "../../i18n/thExport";

/** The saved post caption with its hashtags, else the title and the channel as a hashtag. */
export function basePostText(clip: Clip, channel: Pick<Channel, "name">): string {
  if (clip.postCaption?.caption)
    return postText(clip.postCaption.caption, clip.postCaption.hashtags);
  return `${clip.title}\n#${channel.name.replace(/\s+/g, "")}`;
}

const fileStem = (path: string) => (path.split(/[\\/]/).pop() ?? path).replace(/\.[^.]+$/, "");

/**
 * The base text with the credits the clip owes: the music of the first render that has music and
 * the sound-effect lines of the first that has them, each only when the text lacks it already.
 */
export function shownPostText(base: string, clip: Clip): string {
  let text = base;
  const renders = Object.values(clip.renders ?? {}).filter((r): r is RenderRecord => !!r);
  const withMusic = renders.find((r) => r.music || r.musicCredit);
  if (withMusic) {
    const music = withMusic.music as { path?: unknown; file?: unknown } | undefined;
    const file =
      typeof music?.path === "string"
        ? music.path
        : typeof music?.file === "string"
          ? music.file
          : "";
    const credit = withMusic.musicCredit?.trim() || (file ? T.musicCredit(fileStem(file)) : "");
    if (credit && !text.includes(credit)) text = `${text}\n\n${credit}`;
  }
  const withSfx = renders.find((r) => (r.sfxCredits ?? []).length > 0);
  const lines = (withSfx?.sfxCredits ?? []).filter((line) => line && !text.includes(line));
  if (lines.length) text = `${text}\n\n${lines.join("\n")}`;
  return text;
}

// The file line and frame rate are the ones every screen shows for a render.
export { fpsText, renderFacts } from "../../lib/output";

/** The copy keys the user's system uses. */
export function copyKeys(userAgent: string): string {
  return /Mac/i.test(userAgent) ? "⌘C" : "Ctrl+C";
}

/** The post text with the b-roll credit lines it does not already carry added at its end. */
export function withBrollCredits(text: string, lines: readonly string[]): string {
  const missing = lines.filter((line) => !text.includes(line));
  return missing.length ? `${text}\n${missing.join("\n")}` : text;
}
