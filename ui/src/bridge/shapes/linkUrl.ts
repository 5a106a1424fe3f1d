// Link import's rule of a link: a pasted text becomes a link the downloader may download (or
// nothing). Pure: the footage screen checks a pasted text with it and the fake back end refuses
// what it refuses.
const MAX_URL = 2048;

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
