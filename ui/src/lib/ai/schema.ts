// Checkers for model answers. Each one cleans what it accepts and otherwise names every problem
// as "<path>: <problem>", the path starting at "$", so that the problems can go back to the model
// verbatim. `describe` gives the type text that the prompt's schema section shows.
import { graphemes } from "../thai/graphemes";
import { isJsonRecord } from "../json/record";

export type ParseResult<T> = { ok: true; value: T } | { ok: false; errors: string[] };

export interface Checker<T> {
  /** Absent or null is accepted (and left out of objects). */
  readonly optional: boolean;
  parse(value: unknown, path?: string): ParseResult<T>;
  describe(): string;
}

export interface OptionalChecker<T> extends Checker<T | undefined> {
  readonly optional: true;
}

export type Infer<C> = C extends Checker<infer T> ? T : never;

type Shape = Record<string, Checker<unknown>>;
type OptionalKeys<S extends Shape> = {
  [K in keyof S]: S[K] extends { readonly optional: true } ? K : never;
}[keyof S];
type RequiredKeys<S extends Shape> = Exclude<keyof S, OptionalKeys<S>>;
export type ObjectOf<S extends Shape> = { [K in RequiredKeys<S>]: Infer<S[K]> } & {
  [K in OptionalKeys<S>]?: Exclude<Infer<S[K]>, undefined>;
};

/** At most this many problems are reported for one object or list. */
export const SCHEMA_MAX_ERRORS = 20;

const ROOT = "$";

export function jsonTypeName(value: unknown): string {
  if (value === null) return "null";
  if (Array.isArray(value)) return "array";
  return typeof value;
}

const ok = <T>(value: T): ParseResult<T> => ({ ok: true, value });
const fail = <T>(path: string, ...problems: string[]): ParseResult<T> => ({
  ok: false,
  errors: problems.map((problem) => `${path}: ${problem}`),
});

function checker<T>(
  parse: (value: unknown, path: string) => ParseResult<T>,
  describe: () => string,
): Checker<T> {
  return { optional: false, parse: (value, path = ROOT) => parse(value, path), describe };
}

export interface StringOptions {
  min?: number;
  max?: number;
  /** Cut an over-long string at a grapheme boundary with "…" instead of failing. */
  fit?: boolean;
}

function stringChecker(options: StringOptions = {}): Checker<string> {
  const { min = 0, max, fit = false } = options;
  return checker(
    (value, path) => {
      if (typeof value !== "string")
        return fail(path, `expected string, got ${jsonTypeName(value)}`);
      const text = value.trim();
      const parts = graphemes(text);
      if (parts.length < min) {
        return fail(
          path,
          min === 1 ? "expected a non-empty string" : `expected at least ${min} characters`,
        );
      }
      if (max !== undefined && parts.length > max) {
        if (!fit) return fail(path, `expected at most ${max} characters (got ${parts.length})`);
        return ok(`${parts.slice(0, Math.max(0, max - 1)).join("")}…`);
      }
      return ok(text);
    },
    () => "string",
  );
}

const ID_EDGE_START = /^[[\](){}<>"'“”‘’«»`]+/;
const ID_EDGE_END = /[[\](){}<>"'“”‘’«»`.,;:!?]+$/;

/** Models decorate ids they copy ("[p12]", "`c3`.", "V 4"); only the bare id is kept. */
function idChecker(): Checker<string> {
  return checker(
    (value, path) => {
      if (typeof value !== "string")
        return fail(path, `expected string, got ${jsonTypeName(value)}`);
      let text = value.trim();
      for (let round = 0; round < 3; round += 1) {
        const stripped = text.replace(ID_EDGE_START, "").replace(ID_EDGE_END, "").trim();
        if (stripped === text) break;
        text = stripped;
      }
      text = text.replace(/^V /, "").trim();
      const id = text.split(/\s+/)[0] ?? "";
      if (id === "") return fail(path, "expected a non-empty id");
      return ok(id);
    },
    () => "string (id copied exactly, no brackets)",
  );
}

export interface NumberOptions {
  int?: boolean;
  min?: number;
  max?: number;
}

function numberChecker(options: NumberOptions = {}): Checker<number> {
  return checker(
    (value, path) => {
      if (typeof value !== "number" || !Number.isFinite(value)) {
        return fail(path, `expected number, got ${jsonTypeName(value)}`);
      }
      const problems: string[] = [];
      if (options.int && !Number.isInteger(value)) problems.push("expected an integer");
      if (options.min !== undefined && value < options.min)
        problems.push(`expected ≥ ${options.min}`);
      if (options.max !== undefined && value > options.max)
        problems.push(`expected ≤ ${options.max}`);
      return problems.length > 0 ? fail(path, ...problems) : ok(value);
    },
    () => "number",
  );
}

function booleanChecker(): Checker<boolean> {
  return checker(
    (value, path) =>
      typeof value === "boolean"
        ? ok(value)
        : fail(path, `expected boolean, got ${jsonTypeName(value)}`),
    () => "boolean",
  );
}

function oneOfChecker<const V extends string>(values: readonly V[]): Checker<V> {
  const list = values.map((value) => JSON.stringify(value)).join(" | ");
  return checker(
    (value, path) => {
      const text = typeof value === "string" ? value.trim() : value;
      return (values as readonly unknown[]).includes(text)
        ? ok(text as V)
        : fail(path, `expected one of ${list}`);
    },
    () => list,
  );
}

/** Keeps the first problems of a container so that one bad answer cannot flood the retry. */
function capped(errors: string[]): string[] {
  return errors.slice(0, SCHEMA_MAX_ERRORS);
}

export interface ListOptions {
  min?: number;
  max?: number;
}

function listChecker<T>(item: Checker<T>, options: ListOptions = {}): Checker<T[]> {
  return checker(
    (value, path) => {
      if (!Array.isArray(value)) return fail(path, `expected array, got ${jsonTypeName(value)}`);
      const errors: string[] = [];
      const n = value.length;
      if (options.min !== undefined && n < options.min) {
        errors.push(`${path}: expected at least ${options.min} items (got ${n})`);
      }
      if (options.max !== undefined && n > options.max) {
        errors.push(`${path}: expected at most ${options.max} items (got ${n})`);
      }
      const items: T[] = [];
      for (let index = 0; index < n && errors.length < SCHEMA_MAX_ERRORS; index += 1) {
        const result = item.parse(value[index], `${path}[${index}]`);
        if (result.ok) items.push(result.value);
        else errors.push(...result.errors);
      }
      return errors.length > 0 ? { ok: false, errors: capped(errors) } : ok(items);
    },
    () => `${item.describe()}[]`,
  );
}

function objectChecker<S extends Shape>(fields: S): Checker<ObjectOf<S>> {
  return checker(
    (value, path) => {
      if (!isJsonRecord(value)) return fail(path, `expected object, got ${jsonTypeName(value)}`);
      const record = value;
      const cleaned: Record<string, unknown> = {};
      const errors: string[] = [];
      for (const [name, field] of Object.entries(fields)) {
        if (errors.length >= SCHEMA_MAX_ERRORS) break;
        const fieldValue = Object.hasOwn(record, name) ? record[name] : undefined;
        if (fieldValue === undefined && !field.optional) {
          errors.push(`${path}.${name}: missing`);
          continue;
        }
        const result = field.parse(fieldValue, `${path}.${name}`);
        if (!result.ok) errors.push(...result.errors);
        else if (result.value !== undefined && result.value !== null) cleaned[name] = result.value;
      }
      return errors.length > 0 ? { ok: false, errors: capped(errors) } : ok(cleaned as ObjectOf<S>);
    },
    () =>
      `{ ${Object.entries(fields)
        .map(([name, field]) => `${name}${field.optional ? "?" : ""}: ${field.describe()}`)
        .join("; ")} }`,
  );
}

function optionalChecker<T>(inner: Checker<T>): OptionalChecker<T> {
  return {
    optional: true,
    parse: (value, path = ROOT) =>
      value === null || value === undefined ? ok(undefined) : inner.parse(value, path),
    describe: () => inner.describe(),
  };
}

/** A problem of a refinement: at the checked value, or at a path below it (".beats[2]"). */
export type RefineProblem = string | { at: string; problem: string };

function refineChecker<C extends Checker<unknown>>(
  inner: C,
  rule: (value: Exclude<Infer<C>, undefined>, path: string) => RefineProblem[],
): C {
  return {
    optional: inner.optional,
    parse: (value: unknown, path = ROOT) => {
      const result = inner.parse(value, path);
      if (!result.ok || result.value === undefined) return result;
      const problems = rule(result.value as Exclude<Infer<C>, undefined>, path);
      if (problems.length === 0) return result;
      return {
        ok: false,
        errors: capped(
          problems.map((problem) =>
            typeof problem === "string"
              ? `${path}: ${problem}`
              : `${path}${problem.at}: ${problem.problem}`,
          ),
        ),
      };
    },
    describe: () => inner.describe(),
  } as C;
}

/** The checkers, as one namespace: `schema.object({ title: schema.string({ max: 60 }) })`. */
export const schema = {
  string: stringChecker,
  id: idChecker,
  number: numberChecker,
  boolean: booleanChecker,
  oneOf: oneOfChecker,
  list: listChecker,
  object: objectChecker,
  optional: optionalChecker,
  refine: refineChecker,
};
