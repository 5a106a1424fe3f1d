// The screen rectangle a stored scene may hold, read from the project's open record.
import type { PxRect } from "../../bridge/commands.gen";

/** A stored scene's screen rectangle when it holds four numbers, else nothing. */
export function pxRectOf(value: unknown): PxRect | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const { x, y, w, h } = value as Partial<Record<keyof PxRect, unknown>>;
  return typeof x === "number" &&
    typeof y === "number" &&
    typeof w === "number" &&
    typeof h === "number"
    ? { x, y, w, h }
    : undefined;
}
