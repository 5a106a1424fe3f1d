// The page's side of link import: a pasted text becomes a link the downloader may download (or
// nothing), the source's name is read off the link's host, and the download's phases have Thai
// names. Pure: the fake back end uses the same check.
import { thDub } from "../../i18n/thDub";

const MAX_URL = 2048;

function hostOf(url: string): string | null {
  try {
    return new URL(url).hostname.toLowerCase();
  } catch {
    return null;
  }
}

/**
 * The link to download, or null: at most 2048 characters, not starting with "-", no blanks or
 * control characters, https:// added when no scheme is given, only http and https, no user name
 * or password, and a host with a dot that is not localhost, a bracketed address or four dotted
 * numbers.
 */
export function linkImportUrl(text: string): string | null {
  const raw = text.trim();
  if (raw === "" || raw.length > MAX_URL || raw.startsWith("-")) return null;
  if (/[\s\u0000-\u001F\u007F]/.test(raw)) return null;
  const withScheme = /^[a-z][a-z0-9+.-]*:/i.test(raw) ? raw : `https://${raw}`;
  let url: URL;
  try {
    url = new URL(withScheme);
  } catch {
    return null;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return null;
  if (url.username || url.password) return null;
  const host = url.hostname.toLowerCase();
  if (!host.includes(".") || host === "localhost" || host.startsWith("[")) return null;
  if (/^\d+\.\d+\.\d+\.\d+$/.test(host)) return null;
  if (withScheme.length > MAX_URL) return null;
  return url.toString();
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
