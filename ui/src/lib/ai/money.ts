// Amounts of money as the page writes them, for the cost estimate and the source badge alike.

/** "< ฿0.01" below one satang, else "฿" and two decimals. */
export function formatBaht(baht: number): string {
  return baht < 0.01 ? "< ฿0.01" : `฿${baht.toFixed(2)}`;
}
