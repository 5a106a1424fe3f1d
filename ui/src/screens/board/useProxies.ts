// The storyboard's view of the page's proxy queue: inside the shell the project's footage gets
// its light preview copies, and the players play the best copy there is (the original until one
// is ready; a copy arriving reloads the stopped player at the same time).
import { useEffect, useState, useSyncExternalStore } from "react";
import { isInShell } from "../../bridge";
import { projectProxies, proxyQueue, type ProxyEntry } from "../../lib/preview/proxyQueue";
import type { Project } from "../../lib/project/types";
import { useStore } from "../../store";

const NONE: Readonly<Record<string, ProxyEntry>> = Object.freeze({});
const noSubscribe = () => () => undefined;

export function useProxies(project: Project): Readonly<Record<string, ProxyEntry>> {
  const { projectDir } = useStore();
  const inShell = isInShell();
  const [folder, setFolder] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void projectDir(project.id).then((dir) => live && setFolder(dir));
    return () => {
      live = false;
    };
  }, [project.id, projectDir]);
  const queue = inShell ? proxyQueue() : null;
  const snapshot = useSyncExternalStore(queue ? queue.subscribe : noSubscribe, () =>
    queue && folder ? queue.snapshot(folder) : NONE,
  );
  const hashes = project.footage.map((f) => f.media?.hash ?? "").join(",");
  useEffect(() => {
    if (folder) projectProxies(folder, project.footage, inShell);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [folder, hashes, inShell]);
  return snapshot;
}
