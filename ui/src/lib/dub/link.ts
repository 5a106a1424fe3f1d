// The page's side of link import: the source's name is read off the link's host, and the
// download's phases have Thai names. Which pasted texts are links the downloader may download is
// the bridge's rule (bridge/shapes/linkUrl.ts), which the fake back end checks too.
import { thDub } from "../../i18n/thDub";

function hostOf(url: string): string | null {
  try {
    return new URL(url).hostname.toLowerCase();
  } catch {
    return null;
  }
}

const SOURCES: readonly [readonly string[], string][] = [
  [["youtube.com", "youtu.be", "youtube-nocookie.com"], "YouTube"],
  [["tiktok.com"], "TikTok"],
  [["facebook.com", "fb.watch", "fb.com"], "Facebook"],
  [["instagram.com"], "Instagram"],
  [["x.com", "twitter.com"], "X"],
];

/** "YouTube", "TikTok", … by the link's host (the domain or a subdomain), else the host. */
export function linkSourceLabel(url: string): string {
  const host = hostOf(url);
  if (!host) return thDub.link.unknownSource;
  for (const [domains, label] of SOURCES) {
    if (domains.some((d) => host === d || host.endsWith(`.${d}`))) return label;
  }
  return host.replace(/^www\./, "");
}

export type LinkPhase = "tool" | "info" | "download" | "merge" | "done";

/** The Thai name of a download phase. */
export function linkPhaseLabel(phase: string): string {
  return thDub.link.phases[phase] ?? phase;
}
