// The colour picker's swatches and the colours a user may type.

export const COLOR_SWATCHES = [
  { color: "#FFFFFF", name: "ขาว" },
  { color: "#111827", name: "ดำ" },
  { color: "#FDE047", name: "เหลือง" },
  { color: "#F97316", name: "ส้ม" },
  { color: "#E11D48", name: "แดง" },
  { color: "#EC4899", name: "ชมพู" },
  { color: "#7C3AED", name: "ม่วง" },
  { color: "#2563EB", name: "น้ำเงิน" },
  { color: "#06B6D4", name: "ฟ้า" },
  { color: "#10B981", name: "เขียว" },
] as const;

/**
 * A typed colour as "#RRGGBB": three or six hexadecimal digits, with or without "#"; three
 * digits are doubled. Anything else is null.
 */
export function parseTypedColor(text: string): string | null {
  const match = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(text.trim());
  if (!match) return null;
  const digits =
    match[1].length === 3 ? [...match[1]].map((digit) => digit + digit).join("") : match[1];
  return `#${digits.toUpperCase()}`;
}

/** Colours compare without regard to case. */
export function sameColor(a: string | null | undefined, b: string | null | undefined): boolean {
  return a != null && b != null && a.toLowerCase() === b.toLowerCase();
}
