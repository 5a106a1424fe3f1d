// Which screen a route path shows, in the fixed vocabulary of usage events.
import { WIZARD_STEPS } from "../project/types";
import type { Screen } from "./schema";

const STEPS: ReadonlySet<string> = new Set(WIZARD_STEPS);

export function isProjectPath(path: string): boolean {
  return path.startsWith("/project/");
}

export function screenOfPath(path: string): Screen {
  if (path === "" || path === "/") return "home";
  if (path.startsWith("/settings")) return "settings";
  if (path.startsWith("/channel/")) return "channel";
  if (isProjectPath(path)) {
    const last = path.replace(/\/+$/, "").split("/").pop() ?? "";
    if (STEPS.has(last)) return last as Screen;
  }
  return "other";
}
