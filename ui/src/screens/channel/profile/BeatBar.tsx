// The beat bar of a structure template: one segment per beat in its colour, as wide as its share
// of the total (or of the target, when that is longer), with a marker at the target.
import { thProfile } from "../../../i18n/thProfile";
import type { Beat } from "../../../lib/project/types";
import { beatBar, beatColour, type TemplateBeat } from "./rules";

export function BeatBar({ beats, target }: { beats: readonly Beat[]; target?: number }) {
  const bar = beatBar(beats, target);
  return (
    <div className="ch-beatbar" aria-hidden="true">
      {beats.map((beat, i) => (
        <span
          key={beat.id}
          className="ch-beatbar__seg"
          title={beat.label}
          style={{ width: `${bar.widths[i]}%`, background: beatColour(beat as TemplateBeat) }}
        />
      ))}
      {bar.marker !== undefined && target !== undefined ? (
        <span
          className="ch-beatbar__target"
          title={thProfile.templates.target(target)}
          style={{ left: `${bar.marker}%` }}
        />
      ) : null}
    </div>
  );
}
