// Thai spellings of English terms, written back the way the creator's audience reads them.

import type { Token } from "./types";

export const DEFAULT_TRANSLIT: Readonly<Record<string, string>> = {
  เอชอาร์: "HR",
  ซีอีโอ: "CEO",
  ซีเลเวล: "C-level",
  เอไอ: "AI",
  แพลตฟอร์ม: "platform",
  เองเกจเมนต์: "engagement",
  เคพีไอ: "KPI",
  เอสอีโอ: "SEO",
  ซีอาร์เอ็ม: "CRM",
  โอเคอาร์: "OKR",
  บีทูบี: "B2B",
  บีทูซี: "B2C",
  มาร์เก็ตติ้ง: "marketing",
  คอนเทนต์: "content",
  ยูทูบ: "YouTube",
  ติ๊กต็อก: "TikTok",
  เฟซบุ๊ก: "Facebook",
  อินสตาแกรม: "Instagram",
};

/** The default table with a channel's own entries; an empty value removes an entry. */
export function transliterationTable(
  overrides?: Readonly<Record<string, string>> | null,
): Record<string, string> {
  const table: Record<string, string> = { ...DEFAULT_TRANSLIT };
  for (const [key, value] of Object.entries(overrides ?? {})) {
    const k = key.trim();
    if (!k) continue;
    const v = (value ?? "").trim();
    if (v) table[k] = v;
    else delete table[k];
  }
  return table;
}

/** Replaces every token equal to a spoken form by its written form (now a Latin word). */
export function transliterate<T extends Pick<Token, "text" | "kind">>(
  tokens: readonly T[],
  table: Readonly<Record<string, string>>,
): T[] {
  return tokens.map((t) => {
    if (t.kind === "space" || !Object.prototype.hasOwnProperty.call(table, t.text)) return t;
    const written = table[t.text]!;
    return { ...t, text: written, kind: /[\u0E00-\u0E7F]/.test(written) ? "thai" : "latin" };
  });
}
