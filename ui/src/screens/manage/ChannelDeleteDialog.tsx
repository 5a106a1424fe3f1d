// Deleting a channel: its look, voice and AI settings go; its projects move to another channel
// or go with it (their work stopped first). The app then opens the home screen.
import { useState } from "react";
import { useNavigate } from "react-router";
import { useFlow } from "../../app/flow";
import { HOME_PATH } from "../../app/paths";
import { thManage } from "../../i18n/thManage";
import type { Channel } from "../../lib/project/types";
import { useStore } from "../../store";
import { Button } from "../../ui/Button";
import { OverlayPanel } from "../../ui/OverlayPanel";
import { DeleteWarnings } from "./ProjectDeleteDialog";
import { stopProjectsWork } from "./stopWork";

const T = thManage.channelDelete;

export function ChannelDeleteDialog({
  channel,
  onClose,
}: {
  channel: Channel;
  onClose: () => void;
}) {
  const { state, deleteChannel } = useStore();
  const flow = useFlow();
  const navigate = useNavigate();
  const others = state.channels.filter((c) => c.id !== channel.id);
  const projects = state.projects.filter((p) => p.channelId === channel.id);
  const [choice, setChoice] = useState<"move" | "delete">("move");
  const [target, setTarget] = useState(others[0]?.id ?? "");
  const [stopping, setStopping] = useState(false);
  const deletesProjects = projects.length > 0 && choice === "delete";

  const confirm = async () => {
    if (deletesProjects) {
      setStopping(true);
      await stopProjectsWork(
        flow,
        projects.map((p) => p.id),
      );
    }
    const option =
      projects.length === 0
        ? undefined
        : choice === "delete"
          ? ({ mode: "delete" } as const)
          : ({ mode: "move", targetId: target } as const);
    const removed = deleteChannel(channel.id, option);
    setStopping(false);
    if (!removed) return;
    onClose();
    navigate(HOME_PATH);
  };

  return (
    <OverlayPanel
      open
      variant="modal"
      width={460}
      title={T.title}
      description={channel.name}
      onClose={() => !stopping && onClose()}
      footer={
        <div className="manage-actions">
          <Button onClick={onClose} disabled={stopping}>
            {T.cancel}
          </Button>
          <Button
            variant="danger"
            disabled={stopping || (projects.length > 0 && choice === "move" && !target)}
            onClick={() => void confirm()}
          >
            {stopping
              ? thManage.projectDelete.stopping
              : deletesProjects
                ? T.confirmAll
                : T.confirm}
          </Button>
        </div>
      }
    >
      <p>{T.lost}</p>
      {projects.length === 0 ? (
        <p className="muted">{T.noProjects}</p>
      ) : (
        <fieldset className="manage-choices">
          <legend>{T.hasProjects(projects.length)}</legend>
          <div className="manage-choice">
            <label>
              <input
                type="radio"
                name="channel-delete"
                checked={choice === "move"}
                onChange={() => setChoice("move")}
              />{" "}
              {T.move}
            </label>
            <select
              className="field__input"
              aria-label={T.moveTarget}
              value={target}
              disabled={choice !== "move"}
              onChange={(event) => setTarget(event.target.value)}
            >
              {others.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.name}
                </option>
              ))}
            </select>
          </div>
          <label className="manage-choice">
            <input
              type="radio"
              name="channel-delete"
              checked={choice === "delete"}
              onChange={() => setChoice("delete")}
            />
            {T.deleteAll}
          </label>
          {choice === "delete" ? <DeleteWarnings /> : null}
        </fieldset>
      )}
    </OverlayPanel>
  );
}
