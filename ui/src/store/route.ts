// The project of the current route (`/project/:id/...`) with its channel.
import { useParams } from "react-router";
import { useStore } from "./provider";
import type { ProjectWithChannel } from "./types";

/** Fails with "Project <id> not found" when the project or its channel is missing. */
export function useRouteProject(): ProjectWithChannel {
  const { id = "" } = useParams();
  return useStore().requireProject(id);
}
