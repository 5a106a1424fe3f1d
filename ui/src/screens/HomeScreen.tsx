// The home route until the full home screen lands: the active channel's projects and a button
// that starts a new one.
import { Plus } from "lucide-react";
import { Link, useNavigate } from "react-router";
import { projectPath, projectStepPath } from "../app/paths";
import { startStep } from "../app/steps";
import { NAV } from "../app/vocabulary";
import type { StartMode } from "../lib/project/types";
import { useStore } from "../store";
import { Button, InitialsAvatar, PageHeader } from "../ui";
import { PlaceholderNote } from "./PlaceholderNote";

export const HOME_TEXTS = {
  newProject: "โปรเจกต์ใหม่",
  recent: "โปรเจกต์ล่าสุด",
  none: "ยังไม่มีโปรเจกต์",
  channel: (name: string) => `ช่อง · ${name}`,
  title: "วันนี้จะทำคลิปเรื่องอะไรดีครับ",
  loadFailed: "เปิดข้อมูลโปรเจกต์ไม่ได้ การแก้ไขครั้งนี้จะไม่ถูกบันทึก",
} as const;

const NEW_PROJECT_MODE: StartMode = "footage";

export function HomeScreen() {
  const store = useStore();
  const navigate = useNavigate();
  const { state, persist } = store;
  const channel =
    state.channels.find((c) => c.id === state.activeChannelId) ?? state.channels[0] ?? null;
  const projects = channel
    ? state.projects.filter((p) => p.channelId === channel.id && p.draft !== true)
    : [];

  const create = () => {
    if (!channel) return;
    const id = store.createProject(channel.id, NEW_PROJECT_MODE);
    navigate(projectStepPath(id, startStep(NEW_PROJECT_MODE)));
  };

  return (
    <div className="screen home-screen">
      <PageHeader
        lead={
          channel ? (
            <InitialsAvatar initials={channel.initials} colors={channel.color} size={44} glow />
          ) : undefined
        }
        eyebrow={channel ? HOME_TEXTS.channel(channel.name) : NAV.appName}
        title={HOME_TEXTS.title}
        actions={
          <Button
            variant="primary"
            icon={<Plus size={16} aria-hidden="true" />}
            onClick={create}
            disabled={!channel || persist.readOnly}
          >
            {HOME_TEXTS.newProject}
          </Button>
        }
      />
      {persist.readOnly ? (
        <p className="form-error" role="alert">
          {persist.error ? `${HOME_TEXTS.loadFailed} (${persist.error})` : HOME_TEXTS.loadFailed}
        </p>
      ) : null}
      <PlaceholderNote />
      <section aria-labelledby="home-recent">
        <h2 id="home-recent">{HOME_TEXTS.recent}</h2>
        {projects.length === 0 ? (
          <p className="muted">{HOME_TEXTS.none}</p>
        ) : (
          <ul className="project-list">
            {projects.map((project) => (
              <li key={project.id}>
                <Link className="project-tile" to={projectPath(project.id)}>
                  <span className="project-tile__title">{project.title}</span>
                  <span className="project-tile__status">{project.status?.text}</span>
                </Link>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}
