// The account's look when it has no picture: initials on a colour taken from the e-mail, so the
// same account always gets the same colour.
import type { RorovAccountStatus } from "../../bridge";
import { th } from "../../i18n/th";
import { cutToLimit } from "../thai/graphemes";

const PALETTE: readonly (readonly [string, string])[] = [
  ["#7c3aed", "#a78bfa"],
  ["#2563eb", "#60a5fa"],
  ["#0891b2", "#22d3ee"],
  ["#059669", "#34d399"],
  ["#d97706", "#fbbf24"],
  ["#dc2626", "#f87171"],
  ["#db2777", "#f472b6"],
];

/** The name, else the e-mail, else "บัญชี Velquorin". */
export function accountLabel(status: Pick<RorovAccountStatus, "name" | "email">): string {
  return status.name?.trim() || status.email?.trim() || th.account.accountFallback;
}

/** Up to two letters: the first of the first two words, or the first two of one word. */
export function accountInitials(status: Pick<RorovAccountStatus, "name" | "email">): string {
  const source = status.name?.trim() || status.email?.split("@")[0]?.trim() || "";
  const words = source.split(/[\s._-]+/).filter(Boolean);
  const letters =
    words.length >= 2 ? [...words[0]!][0]! + [...words[1]!][0]! : cutToLimit(words[0] ?? "", 2);
  return letters.toUpperCase() || "R";
}

export function accountColors(
  status: Pick<RorovAccountStatus, "email" | "account">,
): readonly [string, string] {
  const key = status.email ?? status.account ?? "";
  let hash = 0;
  for (const char of key) hash = (hash * 31 + char.codePointAt(0)!) >>> 0;
  return PALETTE[hash % PALETTE.length]!;
}
