// The AI's other ideas for the shown result (each one a new run) and the versions made so far,
// stepped through one at a time.
import { thAnim } from "../../i18n/thAnim";
import { sceneAnimations } from "../../app/sceneAnimations";
import type { AnimationDialogState } from "./useAnimationDialog";

const T = thAnim.dialog;

export function AnimationIdeas({ dialog }: { dialog: AnimationDialogState }) {
  const { result, working } = dialog;
  const concepts = result?.draft.concept?.concepts ?? [];
  if (!result || concepts.length <= 1) return null;
  return (
    <div className="anim-ideas" role="group" aria-label={T.ideas}>
      <span className="field__label">{T.ideas}</span>
      {concepts.map((c, i) => (
        <button
          key={i}
          type="button"
          className="chip"
          aria-pressed={i === result.draft.concept?.pick}
          title={[c.metaphor, c.motion].filter(Boolean).join(" · ")}
          disabled={working}
          onClick={() => void dialog.generate("idea", c)}
        >
          {c.title || c.metaphor}
        </button>
      ))}
    </div>
  );
}

export function AnimationVersions({
  dialog,
  jobKey,
}: {
  dialog: AnimationDialogState;
  jobKey: string;
}) {
  const { job, working } = dialog;
  const versions = job?.versions ?? [];
  const cur = job?.cur ?? -1;
  if (versions.length === 0) return null;
  return (
    <div className="anim-versions">
      <button
        type="button"
        className="btn btn-sm btn-ghost"
        aria-label={T.previousVersion}
        disabled={cur <= 0 || working}
        onClick={() => sceneAnimations.show(jobKey, cur - 1)}
      >
        ‹
      </button>
      <span>{T.version(cur + 1, versions.length)}</span>
      <button
        type="button"
        className="btn btn-sm btn-ghost"
        aria-label={T.nextVersion}
        disabled={cur >= versions.length - 1 || working}
        onClick={() => sceneAnimations.show(jobKey, cur + 1)}
      >
        ›
      </button>
      <ol>
        {versions.map((v, i) => (
          <li key={i} aria-current={i === cur ? "true" : undefined}>
            {i + 1}. {v.label}
          </li>
        ))}
      </ol>
    </div>
  );
}
