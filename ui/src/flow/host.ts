// What the flow's operations work with: the job board, the project store and where the page
// runs, plus the lookups every operation shares (the latest project, its channel and folder).
import { pageError } from "../bridge/errors";
import { thFlow } from "../i18n/thFlow";
import type { Channel, Project } from "../lib/project/types";
import type { ProjectStore } from "../store/core";
import type { UpdateOptions } from "../store/types";
import type { JobBoard } from "./board";

export interface FlowHost {
  board: JobBoard;
  store: ProjectStore;
  inShell: boolean;
}

export const notFoundError = () => pageError("not_found", thFlow.notFound);

/** The project as it is now (never a copy held across an await); fails when it is gone. */
export function latestProject(host: FlowHost, projectId: string): Project {
  const found = host.store.state.projects.find((project) => project.id === projectId);
  if (!found) throw notFoundError();
  return found;
}

export function channelOf(host: FlowHost, project: Project): Channel | null {
  return host.store.state.channels.find((channel) => channel.id === project.channelId) ?? null;
}

/** The project's folder; outside the shell (no folders) a made-up one the fake back end takes. */
export async function projectFolder(host: FlowHost, projectId: string): Promise<string> {
  const dir = await host.store.projectDir(projectId);
  if (dir !== null) return dir;
  if (host.inShell) throw notFoundError();
  return `projects/${projectId}`;
}

/** A background change of the project: never an undo step unless asked. */
export function changeProject(
  host: FlowHost,
  projectId: string,
  change: (project: Project) => Project,
  options: UpdateOptions = { history: false },
): void {
  host.store.updateProject(projectId, change, options);
}
