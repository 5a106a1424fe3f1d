// Release versions as the updater compares them: "v1.2.3-beta+build" reads as 1.2.3.

/**
 * Reads "v1.2.3-beta+build" as [1, 2, 3]: a leading "v" is dropped, everything from the first
 * "-" or "+" is ignored, one to three decimal parts are accepted (missing parts are 0).
 */
export function parseVersion(text: string): [number, number, number] | null {
  let core = text.startsWith("v") ? text.slice(1) : text;
  const cut = core.search(/[-+]/);
  if (cut >= 0) core = core.slice(0, cut);
  if (!/^\d+(\.\d+){0,2}$/.test(core)) return null;
  const parts = core.split(".").map(Number);
  while (parts.length < 3) parts.push(0);
  return parts as [number, number, number];
}

/** -1, 0 or 1; null when either side is not a comparable version. */
export function compareVersions(a: string, b: string): -1 | 0 | 1 | null {
  const left = parseVersion(a);
  const right = parseVersion(b);
  if (!left || !right) return null;
  for (let i = 0; i < 3; i += 1) {
    if (left[i] !== right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}
