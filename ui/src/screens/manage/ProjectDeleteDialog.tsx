// Deleting a project for good: what goes and what stays, the running work stopped first, then
// the store deletes it (its files go in the background, the delete notice tells how it went).
import { useState } from "react";
import { useFlow } from "../../app/flow";
import { thManage } from "../../i18n/thManage";
import type { Project } from "../../lib/project/types";
import { useStore } from "../../store";
import { Button } from "../../ui/Button";
import { OverlayPanel } from "../../ui/OverlayPanel";
import { stopProjectsWork } from "./stopWork";
import "./manage.css";

const T = thManage.projectDelete;

export function DeleteWarnings() {
  return (
    <>
      <p>{T.lost}</p>
      <p className="manage-danger">{T.permanent}</p>
      <p className="muted">{T.untouched}</p>
    </>
  );
}

export interface ProjectDeleteDialogProps {
  project: Project;
  onClose: () => void;
  /** After the deletion (the project's own navigation goes home). */
  onDeleted?: () => void;
}

export function ProjectDeleteDialog({ project, onClose, onDeleted }: ProjectDeleteDialogProps) {
  const flow = useFlow();
  const { deleteProject } = useStore();
  const [stopping, setStopping] = useState(false);
  const confirm = async () => {
    setStopping(true);
    await stopProjectsWork(flow, [project.id]);
    deleteProject(project.id);
    onClose();
    onDeleted?.();
  };
  return (
    <OverlayPanel
      open
      variant="modal"
      width={440}
      title={T.title}
      description={project.title}
      onClose={() => !stopping && onClose()}
      footer={
        <div className="manage-actions">
          <Button onClick={onClose} disabled={stopping}>
            {T.cancel}
          </Button>
          <Button variant="danger" onClick={() => void confirm()} disabled={stopping}>
            {stopping ? T.stopping : T.confirm}
          </Button>
        </div>
      }
    >
      <DeleteWarnings />
    </OverlayPanel>
  );
}
