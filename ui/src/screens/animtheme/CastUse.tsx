// Which kinds of character the AI may use in the channel's animations.
import { thAnimTheme } from "../../i18n/thAnimTheme";
import { CAST_USE_LABELS, CAST_USES } from "../../lib/animation/cast";
import { ToggleChip } from "../../ui";
import { Head } from "./fields";
import { toggleUse } from "./rules";
import type { CastState } from "./useCast";

const T = thAnimTheme.cast;

export function CastUse(props: { cast: CastState }) {
  const { view, busy, write } = props.cast;
  return (
    <section className="at-part">
      <Head title={T.use} tip={T.useTip} />
      <div className="chips" role="group" aria-label={T.use}>
        {CAST_USES.map((who) => (
          <ToggleChip
            key={who}
            disabled={busy}
            pressed={view.use.includes(who)}
            onClick={() => write((v) => ({ ...v.cast, use: toggleUse(v, who) }))}
          >
            {CAST_USE_LABELS[who]}
          </ToggleChip>
        ))}
        <ToggleChip
          disabled={busy}
          pressed={view.use.length === 0}
          onClick={() => write((v) => ({ ...v.cast, use: toggleUse(v, "none") }))}
        >
          {T.none}
        </ToggleChip>
      </div>
      {view.use.includes("mascot") && view.mascots.length === 0 ? (
        <p className="muted">{T.noMascots}</p>
      ) : null}
    </section>
  );
}
