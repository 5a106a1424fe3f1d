// The clip's score as stored after a review: band, overall, the four dimensions with their
// limits and fixes, and the moments viewers may scroll past.
import { thScore as S } from "../../i18n/thRender";
import { bandOf, DIMENSIONS, newestRenderedAt, type ClipScore } from "../../lib/clipScore";
import { clock } from "../../lib/cut/replan";
import type { Clip } from "../../lib/project/types";

type Rec = Record<string, unknown>;
const isRecord = (v: unknown): v is Rec => typeof v === "object" && v !== null;

const scoreNumber = (n: number | null | undefined) =>
  typeof n === "number"
    ? n.toLocaleString("th-TH", { minimumFractionDigits: 1, maximumFractionDigits: 1 })
    : S.na;

export function ClipScorePanel({ clip }: { clip: Clip }) {
  const review = isRecord(clip.postReview) ? clip.postReview : null;
  if (!review) return null;
  const score = isRecord(review.score) ? (review.score as unknown as ClipScore) : null;
  const old = isRecord(review.review) ? review.review : null;
  if (!score && !old) return null;
  // A render newer than the one judged makes the score stale.
  const stale =
    review.stale === true ||
    (typeof review.renderedAt === "number" && review.renderedAt !== newestRenderedAt(clip));
  return (
    <section className="render-step__score" aria-label={S.heading}>
      <h3>{S.heading}</h3>
      {stale && score && <p className="render-step__stale">{S.stale}</p>}
      {!score && old ? (
        <p>{S.oldReview(String(old.verdict ?? ""), Number(old.score ?? 0))}</p>
      ) : (
        score && <ScoreBody score={score} review={review} />
      )}
    </section>
  );
}

function ScoreBody({ score, review }: { score: ClipScore; review: Rec }) {
  const band = score.band ?? bandOf(score.overall);
  const at = typeof review.at === "number" ? review.at : undefined;
  return (
    <>
      <p>
        <span className="render-step__band" data-band={band}>
          {S.bands[band] ?? band}
        </span>{" "}
        <strong>{scoreNumber(score.overall)}/10</strong>
      </p>
      {score.summary && <p>{score.summary}</p>}
      <p className="render-step__muted">{S.disclaimer}</p>
      <ul className="render-step__dims">
        {DIMENSIONS.map((dim) => {
          const d = score.dims?.[dim];
          if (!d) return null;
          return (
            <li key={dim}>
              <span title={S.dims[dim].tip}>{S.dims[dim].label}</span>
              {d.cap && (
                <span className="render-step__cap" title={S.capTitle(d.cap.max, d.cap.why)}>
                  {S.cap(d.cap.max)}
                </span>
              )}{" "}
              <strong>{scoreNumber(d.score)}</strong>
              <div className="render-step__bar" data-band={band}>
                <div style={{ width: `${(d.score ?? 0) * 10}%` }} />
              </div>
              {d.reason && <div>{d.reason}</div>}
              {d.fix?.text && <div>{S.fix(d.fix.text)}</div>}
            </li>
          );
        })}
      </ul>
      {score.risks?.length > 0 && (
        <div>
          <h4>{S.risks}</h4>
          <ul>
            {score.risks.map((r, i) => (
              <li key={i}>{S.risk(clock(r.from), clock(r.to), r.issue)}</li>
            ))}
          </ul>
        </div>
      )}
      {at !== undefined && (
        <p className="render-step__muted">
          {S.scoredAt(
            new Date(at).toLocaleString("th-TH", {
              day: "numeric",
              month: "short",
              hour: "2-digit",
              minute: "2-digit",
            }),
          )}
          {typeof review.frames === "number" && review.frames > 0 ? S.frames(review.frames) : ""}
          {typeof review.charged === "string" ? ` · ${review.charged}` : ""}
        </p>
      )}
    </>
  );
}
