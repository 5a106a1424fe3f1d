// Times as a time field shows and reads them: seconds with one decimal below a minute, m:ss.s
// from a minute, typed with a comma or a point, an optional unit and up to h:m:s.

/** Rounded to a tenth of a second. */
export function roundTenth(seconds: number): number {
  return Math.round(seconds * 10) / 10;
}

/** Clamped to [min, max] and rounded to a tenth. */
export function clampTime(seconds: number, min: number, max: number): number {
  return roundTenth(Math.min(max, Math.max(min, seconds)));
}

/** "12.3" below 60 s, "1:05.0" from 60 s. */
export function formatTimeField(seconds: number): string {
  const tenths = Math.round(Math.max(0, seconds) * 10);
  if (tenths < 600) return (tenths / 10).toFixed(1);
  const minutes = Math.floor(tenths / 600);
  const rest = ((tenths % 600) / 10).toFixed(1);
  return `${minutes}:${rest.padStart(4, "0")}`;
}

const UNIT = /\s*(วินาที|วิ|sec|s)$/i;

/**
 * Seconds typed into a time field, or null when the text is not a time. Accepts "12.5",
 * "12,5", "12 วิ", "1:05.5", "1:02:03"; only the last part may have decimals.
 */
export function parseTimeField(text: string): number | null {
  const cleaned = text.trim().replace(UNIT, "").replace(/,/g, ".").trim();
  if (cleaned === "") return null;
  const parts = cleaned.split(":");
  if (parts.length > 3) return null;
  const last = parts.pop() as string;
  if (!/^(\d+(\.\d*)?|\.\d+)$/.test(last)) return null;
  if (!parts.every((part) => /^\d+$/.test(part))) return null;
  return parts.reduce((total, part) => total * 60 + Number(part), 0) * 60 + Number(last);
}
