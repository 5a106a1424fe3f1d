// Reading a tool call's arguments. The caller is an AI model: every value is checked, and a wrong
// one fails with a Thai text that names the argument, so the model can call again correctly.
import { thMcp } from "../../i18n/thMcp";
import type { Ratio } from "../../lib/project/types";
import type { JsonRecord } from "../../lib/json/record";

const T = thMcp.args;

export type Args = JsonRecord;

/** A failure the caller sees as the tool's error text. */
export class ToolError extends Error {}

export const fail = (message: string): never => {
  throw new ToolError(message);
};

export const RATIOS: readonly Ratio[] = ["9:16", "1:1", "4:5", "16:9"];

const absent = (value: unknown) => value === undefined || value === null || value === "";

/** A text; absent, null and empty count as absent. */
export function optionalText(args: Args, name: string): string | undefined {
  const value = args[name];
  if (absent(value)) return undefined;
  if (typeof value !== "string") fail(T.text(name));
  return value as string;
}

export function requiredText(args: Args, name: string): string {
  return optionalText(args, name) ?? fail(T.required(name));
}

/** A list of texts; an empty list counts as absent. */
export function optionalTexts(args: Args, name: string): string[] | undefined {
  const value = args[name];
  if (value === undefined || value === null) return undefined;
  if (!Array.isArray(value) || value.some((item) => typeof item !== "string")) {
    fail(T.texts(name));
  }
  return (value as string[]).length > 0 ? (value as string[]) : undefined;
}

export function optionalBool(args: Args, name: string): boolean | undefined {
  const value = args[name];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== "boolean") fail(T.bool(name));
  return value as boolean;
}

/** Seconds: a finite number, not negative. */
export function optionalSeconds(args: Args, name: string): number | undefined {
  const value = args[name];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== "number" || !Number.isFinite(value) || value < 0) fail(T.seconds(name));
  return value as number;
}

export function optionalOneOf<V extends string>(
  args: Args,
  name: string,
  values: readonly V[],
): V | undefined {
  const value = optionalText(args, name);
  if (value === undefined) return undefined;
  if (!(values as readonly string[]).includes(value)) fail(T.oneOf(name, values));
  return value as V;
}

export const requiredOneOf = <V extends string>(
  args: Args,
  name: string,
  values: readonly V[],
): V => optionalOneOf(args, name, values) ?? fail(T.required(name));
