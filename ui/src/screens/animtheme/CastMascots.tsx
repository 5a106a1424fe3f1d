// The channel's mascots, one picture per pose (brand-kit mascots among them until edited).
import { Plus, Trash2, X } from "lucide-react";
import { thAnimTheme } from "../../i18n/thAnimTheme";
import { MASCOT_POSE_NAMES, MASCOT_POSES } from "../../lib/animation/cast";
import { Button } from "../../ui";
import { CastPicture } from "./CastPicture";
import { Head, TextField } from "./fields";
import { canAddMascot, editMascot, isKitOnly, ownPose, removeMascot, setPose } from "./rules";
import type { CastState } from "./useCast";

const T = thAnimTheme.cast;

export function CastMascots(props: { cast: CastState }) {
  const { view, busy, write, inShell, pickPose, clearPose, addNew } = props.cast;
  return (
    <section className="at-part">
      <Head title={T.mascots} tip={T.mascotsTip} />
      {view.mascots.map((mascot) => {
        const kitOnly = isKitOnly(view, mascot.id);
        return (
          <div key={mascot.id} className="at-mascot" data-mascot={mascot.id}>
            <div className="at-row">
              <TextField
                label={T.name}
                hideLabel
                max={30}
                placeholder={T.namePlaceholder}
                value={mascot.name}
                onChange={(name) => write((v) => editMascot(v, mascot.id, (m) => ({ ...m, name })))}
              />
              <TextField
                label={T.description}
                hideLabel
                max={120}
                placeholder={T.descriptionPlaceholder}
                value={mascot.description ?? ""}
                onChange={(description) =>
                  write((v) => editMascot(v, mascot.id, (m) => ({ ...m, description })))
                }
              />
              {kitOnly ? <span className="pill tone-blue">{T.fromKit}</span> : null}
              {kitOnly ? null : (
                <Button
                  size="sm"
                  variant="ghost"
                  aria-label={T.removeMascot(mascot.name)}
                  title={T.removeMascot(mascot.name)}
                  disabled={busy}
                  icon={<Trash2 size={14} aria-hidden="true" />}
                  onClick={() => write((v) => removeMascot(v, mascot.id))}
                />
              )}
            </div>
            <div className="at-poses">
              {MASCOT_POSES.map((pose) => {
                const picture = mascot.poses[pose];
                const own = ownPose(view, mascot.id, pose);
                const poseName = MASCOT_POSE_NAMES[pose];
                return (
                  <div key={pose} className="at-pose">
                    <button
                      type="button"
                      className="at-tile"
                      disabled={busy}
                      aria-label={picture ? T.changePose(poseName) : T.addPose(poseName)}
                      title={picture ? T.changePose(poseName) : T.addPose(poseName)}
                      onClick={() => void pickPose(mascot, pose)}
                    >
                      {picture ? (
                        <CastPicture picture={picture} />
                      ) : (
                        <Plus size={18} aria-hidden="true" />
                      )}
                    </button>
                    <span className="at-pose__name">{poseName}</span>
                    {own?.opaque && own.path && inShell ? (
                      <Button
                        size="sm"
                        variant="ghost"
                        disabled={busy}
                        onClick={() => void clearPose(mascot, pose, own.path!)}
                      >
                        {T.clear}
                      </Button>
                    ) : null}
                    {own ? (
                      <Button
                        size="sm"
                        variant="ghost"
                        disabled={busy}
                        aria-label={T.removePose(poseName)}
                        title={T.removePose(poseName)}
                        icon={<X size={12} aria-hidden="true" />}
                        onClick={() => write((v) => setPose(v, mascot.id, pose, undefined))}
                      />
                    ) : null}
                  </div>
                );
              })}
            </div>
          </div>
        );
      })}
      {canAddMascot(view) ? (
        <Button
          size="sm"
          disabled={busy}
          icon={<Plus size={14} aria-hidden="true" />}
          onClick={() => void addNew()}
        >
          {T.addMascot}
        </Button>
      ) : null}
    </section>
  );
}
