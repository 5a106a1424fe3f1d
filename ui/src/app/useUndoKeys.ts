// Installs the project's undo and redo keys while its route is open.
import { useEffect } from "react";
import { markUndoRedoEvent } from "../store";
import { projectUndoAction } from "./undoKeys";
import { useLatest } from "./useLatest";

export function useUndoKeys(
  projectId: string,
  actions: { undo(projectId: string): void; redo(projectId: string): void },
): void {
  const latest = useLatest(actions);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = projectUndoAction(event);
      if (!action) return;
      event.preventDefault();
      markUndoRedoEvent(event);
      latest.current[action](projectId);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [projectId, latest]);
}
