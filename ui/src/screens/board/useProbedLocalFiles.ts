// Files of the creator's outside the project folder: the page may load a file only after the
// back end has looked at it in this session, so each shown one is probed once.
import { useEffect } from "react";
import { isInShell } from "../../bridge";
import { mediaProbe } from "../../bridge/media";
import type { BrollEntry } from "../../lib/broll/layers";

const probedLocal = new Set<string>();

export function useProbedLocalFiles(slots: readonly BrollEntry[]): void {
  const paths = slots.flatMap((s) =>
    s.asset?.kind === "local" && s.asset.path ? [s.asset.path] : [],
  );
  const key = paths.join("\n");
  useEffect(() => {
    if (!isInShell()) return;
    for (const path of paths) {
      if (probedLocal.has(path)) continue;
      probedLocal.add(path);
      void mediaProbe(path).catch(() => probedLocal.delete(path));
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
}
