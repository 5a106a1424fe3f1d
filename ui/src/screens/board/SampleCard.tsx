// What a clip will look like, shown before there is a storyboard cut from real footage: a
// speaker figure, a subtitle with its highlighted word and a b-roll tag. Its play button only
// runs the bar; there is nothing to play yet.
import { useEffect, useState } from "react";
import { thBoard } from "../../i18n/thBoard";
import type { Ratio } from "../../lib/project/types";

const T = thBoard.board;
const SAMPLE_MS = 4000;

export function SampleCard({ ratio }: { ratio: Ratio }) {
  const [playing, setPlaying] = useState(false);
  useEffect(() => {
    if (!playing) return;
    const timer = setTimeout(() => setPlaying(false), SAMPLE_MS);
    return () => clearTimeout(timer);
  }, [playing]);
  const [plain, marked] = T.sampleSubtitle;
  return (
    <figure
      className="sb-sample"
      data-ratio={ratio}
      style={{ aspectRatio: ratio.replace(":", " / ") }}
      title={T.sampleTitle}
    >
      <span className="sb-sample__tag">{T.sampleBroll}</span>
      <svg className="sb-sample__person" viewBox="0 0 100 120" aria-hidden>
        <circle cx="50" cy="38" r="20" />
        <path d="M14 120c0-26 16-44 36-44s36 18 36 44z" />
      </svg>
      <figcaption className="sb-sample__subtitle">
        {plain} <mark>{marked}</mark>
      </figcaption>
      <div className="sb-sample__controls">
        <button
          type="button"
          className="btn btn-sm"
          aria-label={T.samplePlay}
          aria-pressed={playing}
          onClick={() => setPlaying((on) => !on)}
        >
          {playing ? "❚❚" : "▶"}
        </button>
        <span className="sb-sample__track">
          <span className={`sb-sample__bar${playing ? " is-playing" : ""}`} />
        </span>
      </div>
    </figure>
  );
}
