// The round options button of a project card, with the way to delete the project.
import { Ellipsis, Trash2 } from "lucide-react";
import { useState } from "react";
import { thManage } from "../../i18n/thManage";
import type { Project } from "../../lib/project/types";
import { DropdownMenu } from "../../ui/DropdownMenu";
import { ProjectDeleteDialog } from "./ProjectDeleteDialog";

const T = thManage.projectDelete;

export function ProjectMenu({ project }: { project: Project }) {
  const [deleting, setDeleting] = useState(false);
  return (
    <>
      <DropdownMenu
        label={T.menu(project.title)}
        buttonClassName="project-menu__button"
        button={<Ellipsis size={16} aria-hidden="true" />}
        align="end"
        items={[
          {
            id: "delete",
            label: T.menuItem,
            icon: <Trash2 size={14} aria-hidden="true" />,
            onSelect: () => setDeleting(true),
          },
        ]}
      />
      {deleting ? (
        <ProjectDeleteDialog project={project} onClose={() => setDeleting(false)} />
      ) : null}
    </>
  );
}
