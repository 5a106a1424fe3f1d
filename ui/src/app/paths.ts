// The page's route paths. Routes live in the URL fragment (`#/project/<id>/story`).
import type { WizardStep } from "../lib/project/types";
import { isWizardStep } from "./steps";

export const HOME_PATH = "/";
export const SETTINGS_PATH = "/settings";

export type ChannelPage = "style" | "library" | "ai";

export function projectPath(projectId: string): string {
  return `/project/${encodeURIComponent(projectId)}`;
}

export function projectStepPath(projectId: string, step: WizardStep, search = ""): string {
  return `${projectPath(projectId)}/${step}${search}`;
}

export function channelPath(channelId: string, page: ChannelPage = "style"): string {
  return `/channel/${encodeURIComponent(channelId)}/${page}`;
}

export function settingsPath(section?: string): string {
  return section ? `${SETTINGS_PATH}?section=${encodeURIComponent(section)}` : SETTINGS_PATH;
}

/** The route path a URL fragment holds: `#/project/p-1/export?clip=c1` → `/project/p-1/export`. */
export function pathOfHash(hash: string): string {
  return hash.replace(/^#/, "").split("?")[0] || HOME_PATH;
}

/** The project id of a project route (`/project/<id>` or deeper), else null. */
export function projectIdOfPath(pathname: string): string | null {
  const match = /^\/project\/([^/]+)/.exec(pathname);
  return match ? decodeURIComponent(match[1]) : null;
}

/** The wizard step of a project route, else null. */
export function stepOfPath(pathname: string): WizardStep | null {
  const match = /^\/project\/[^/]+\/([^/]+)\/?$/.exec(pathname);
  return match && isWizardStep(match[1]) ? match[1] : null;
}
