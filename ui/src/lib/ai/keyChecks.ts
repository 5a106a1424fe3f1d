// What this session's key checks found, per provider. A saved key whose check was refused, or
// could not be made at all (offline, a timeout, the provider down), is not counted ready until
// a check passes or the key changes: the store only says a key exists, not that it works.
import type { KeyTestResult } from "../../bridge/commands.gen";

export type KeyCheck = "ok" | "rejected" | "unchecked";

/** The failures that fault the key itself: only these ask the user for another key. */
const KEY_FAULTS: ReadonlySet<string> = new Set(["unauthorized", "forbidden", "no_key"]);

const checks = new Map<string, KeyCheck>();

/** What a check's answer says of the key; a thrown call is a check not made. */
export function keyCheckOf(result: Pick<KeyTestResult, "ok" | "code"> | null): KeyCheck {
  if (result === null) return "unchecked";
  if (result.ok || result.code === "browser") return "ok";
  return KEY_FAULTS.has(result.code) ? "rejected" : "unchecked";
}

export function noteKeyCheck(provider: string, check: KeyCheck | null): void {
  if (check === null) checks.delete(provider);
  else checks.set(provider, check);
}

/** A saved key is usable unless this session's last check of it did not pass. */
export function keyUsable(provider: string, hasKey: boolean): boolean {
  const check = checks.get(provider);
  return hasKey && check !== "rejected" && check !== "unchecked";
}

/** For tests: forgets every check. */
export function forgetKeyChecks(): void {
  checks.clear();
}
