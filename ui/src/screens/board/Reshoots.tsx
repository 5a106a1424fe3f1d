// The picture suggestions of the storyboard: what the footage is missing, hidden per project and
// clip when the creator says so.
import { useState } from "react";
import { thBoard } from "../../i18n/thBoard";
import type { Clip, Project } from "../../lib/project/types";
import { Button } from "../../ui";
import { pref, setPref } from "./boardPrefs";

const T = thBoard.board;

/** The picture suggestions of the board, hidden per project and clip when the creator says so. */
export function Reshoots({ project, clip }: { project: Project; clip: Clip }) {
  const key = `storyboard.reshootsHidden.${project.id}.${clip.id}`;
  const [hidden, setHidden] = useState(() => pref(key));
  const list = (clip.board?.reshoots ?? []) as {
    beat?: string;
    note?: string;
    optional?: boolean;
  }[];
  if (list.length === 0) return null;
  if (hidden) {
    return (
      <button
        type="button"
        className="chip"
        onClick={() => {
          setHidden(false);
          setPref(key, false);
        }}
      >
        {T.picturesChip(list.length)}
      </button>
    );
  }
  const optional = list.every((r) => r.optional);
  return (
    <div className="sb-reshoots">
      <strong>{optional ? T.picturesOptional : T.picturesMissing}</strong>
      <ul>
        {list.map((r, i) => (
          <li key={i}>
            {r.beat} — {r.note}
          </li>
        ))}
      </ul>
      <Button
        size="sm"
        variant="ghost"
        onClick={() => {
          setHidden(true);
          setPref(key, true);
        }}
      >
        {T.hide}
      </Button>
    </div>
  );
}
