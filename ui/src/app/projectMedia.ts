// A project's pictures (posters, filmstrips, scene pictures, the sample's downloaded files) come
// from its folder through the back end's asset scope, which starts empty at every start of the
// app. A picture asked for before the folder is open fails, and an <img> never asks again for
// the same address, so the project's pages are drawn only once its folder is open: this is the
// one place that happens, before any screen of the project asks for a picture.
import { useEffect, useState } from "react";
import { isInShell } from "../bridge/start";
import { mediaAllowProject } from "../bridge/assets";

// Projects whose folder this page has opened: coming back to one draws it at once.
const openedProjects = new Set<string>();

/**
 * Whether the project's pages may be drawn: at once outside the app (the mock serves no files)
 * and for a project already opened; otherwise once its folder is open, or once opening it failed
 * (the pages still work, only their pictures stay missing).
 */
export function useProjectMediaOpen(
  projectId: string,
  projectDir: (id: string) => Promise<string | null>,
): boolean {
  const [settled, setSettled] = useState<string | null>(null);
  const open = !isInShell() || openedProjects.has(projectId) || settled === projectId;

  useEffect(() => {
    if (open) return;
    let live = true;
    void projectDir(projectId)
      .then((dir) => (dir === null ? undefined : mediaAllowProject(dir)))
      .then(
        () => void openedProjects.add(projectId),
        () => undefined,
      )
      .then(() => {
        if (live) setSettled(projectId);
      });
    return () => {
      live = false;
    };
  }, [projectId, open, projectDir]);

  return open;
}
