// The clip's score: whether it is ready for TikTok / Reels. The AI marks it on four dimensions
// (band, overall, limits, fixes, the moments viewers may scroll past); on the export step the
// automatic checks and the measured facts stand above it. A fix with an operation goes to the
// revision box of the render step.
import { useEffect, useRef, useState } from "react";
import { isInShell } from "../../bridge";
import { aiStatus } from "../../bridge/ai";
import { useFlow } from "../../app/flow";
import { thScore as S } from "../../i18n/thRender";
import {
  bandOf,
  CHECK_SYMBOLS,
  DIMENSIONS,
  reviewIsStale,
  scoreText,
  type ClipScore,
  type StoredReview,
} from "../../lib/clipScore";
import { clock } from "../../lib/cut/replan";
import { toDisplayError } from "../../lib/errors/display";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { useStore } from "../../store";
import { Button } from "../../ui";
import { ErrorBox } from "../shared/StatusWidgets";
import { useAiFacts } from "../shared/aiFacts";
import { chargeNote, withNote } from "../shared/cost";
import type { CachedTranscript } from "../../flow/transcription";
import { reviewInputs, runClipScore, storedScore, type ReviewInputs } from "./scoreRun";
import { useRenderEdits } from "./useRenderEdits";
import { isJsonRecord, type JsonRecord } from "../../lib/json/record";

const OLD_VERDICTS: Record<string, string> = {
  ready: "พร้อมลง",
  fix: "ลงได้ แต่ควรแก้",
  "not-ready": "ยังไม่พร้อม",
};

const scoreNumber = (n: number | null | undefined) =>
  typeof n === "number"
    ? n.toLocaleString("th-TH", { minimumFractionDigits: 1, maximumFractionDigits: 1 })
    : S.na;
const thNumber = (n: number) => n.toLocaleString("th-TH", { maximumFractionDigits: 1 });

interface Props {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  /** The export step shows the automatic checks and the facts line. */
  withChecks?: boolean;
  /** When the screen was opened: a render finished later may be scored on its own. */
  openedAt?: number;
  /** A render of the clip runs. */
  rendering?: boolean;
  onFix(request: string): void;
  onFlash(text: string): void;
}

export function ClipScorePanel(props: Props) {
  const { project, channel, clip, ratio, withChecks, openedAt, rendering, onFix, onFlash } = props;
  const flow = useFlow();
  const { projectDir } = useStore();
  const edits = useRenderEdits(project.id, clip.id);
  const [transcripts, setTranscripts] = useState<Record<string, CachedTranscript> | null>(null);
  const [running, setRunning] = useState<AbortController | null>(null);
  const [failure, setFailure] = useState<unknown>(null);
  const [status, setStatus] = useState<string | null>(null);
  const ai = useAiFacts();
  const [localMode, setLocalMode] = useState(false);
  const autoDone = useRef<number | null>(null);

  useEffect(() => {
    let live = true;
    const load = clip.board ? flow.loadTranscripts(project.id) : Promise.resolve({});
    void load.then(
      (found) => live && setTranscripts(found),
      () => live && setTranscripts({}),
    );
    void aiStatus().then(
      (s) => live && setLocalMode(s.mode === "local"),
      () => undefined,
    );
    return () => {
      live = false;
    };
    // Read once per clip; the flow's view changes with every job.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project.id, clip.id]);

  let inputs: ReviewInputs | null = null;
  if (transcripts) {
    try {
      inputs = reviewInputs({ project, channel, clip, ratio, transcripts });
    } catch {
      inputs = null;
    }
  }
  const review = isJsonRecord(clip.postReview) ? clip.postReview : null;
  const score = review ? storedScore(review.score) : null;
  const old = review && isJsonRecord(review.review) ? review.review : null;
  const stale =
    score !== null && inputs !== null
      ? reviewIsStale(review as StoredReview, inputs.basis, clip)
      : false;

  const run = () => {
    if (running || !transcripts) return;
    const abort = new AbortController();
    setRunning(abort);
    setFailure(null);
    setStatus(null);
    void (async () => {
      try {
        const record = await runClipScore(
          {
            project,
            channel,
            clip,
            ratio,
            transcripts,
            inShell: isInShell(),
            projectDir: await projectDir(project.id),
            chargeOf: (used) => chargeNote(ai, used),
          },
          { signal: abort.signal },
        );
        edits.keepReview(record);
        setStatus(
          withNote(record.frames ? S.sawFrames(record.frames) : S.noFrames, record.charged),
        );
      } catch (error) {
        const code = (error as { code?: string })?.code;
        if (!abort.signal.aborted && code !== "cancelled") setFailure(error);
      } finally {
        setRunning(null);
      }
    })();
  };

  // The render step scores a new render on its own when the AI runs on this machine.
  const render = clip.renders?.[ratio];
  const renderedAt = render?.renderedAt;
  useEffect(() => {
    if (openedAt === undefined || typeof renderedAt !== "number" || renderedAt <= openedAt) return;
    if (autoDone.current === renderedAt || running || rendering || !localMode || !inputs) return;
    if (score && !stale) return;
    autoDone.current = renderedAt;
    run();
  });

  const copy = async () => {
    if (!score || !inputs) return;
    try {
      await navigator.clipboard.writeText(scoreText(clip.title, score, inputs.checks));
      onFlash(S.copied);
    } catch (error) {
      onFlash(toDisplayError(error).message);
    }
  };

  const facts = inputs?.facts;
  return (
    <section className="render-step__score" aria-label={S.heading}>
      <h3>{S.heading}</h3>
      {withChecks && inputs && (
        <>
          <ul className="render-step__checks">
            {inputs.checks.map((check) => (
              <li key={check.id} data-status={check.status}>
                <span title={S.checkStates[check.status]}>{CHECK_SYMBOLS[check.status]}</span>{" "}
                {check.title}
                {check.detail ? ` — ${check.detail}` : ""}
                {check.status !== "ok" && check.fix?.request && (
                  <Button
                    size="sm"
                    variant="ghost"
                    title={S.fixTitle(check.fix.request)}
                    onClick={() => onFix(check.fix!.request)}
                  >
                    {S.fixIt}
                  </Button>
                )}
              </li>
            ))}
          </ul>
          {facts && (
            <p className="render-step__muted">
              {S.facts(
                thNumber(facts.cutsPerMin),
                thNumber(facts.wordsPerSec),
                facts.brollPct === null ? null : thNumber(facts.brollPct),
                thNumber(facts.sfx.length),
              )}
            </p>
          )}
        </>
      )}
      {score && stale && <p className="render-step__stale">{S.stale}</p>}
      {score ? (
        <ScoreBody score={score} review={review!} onFix={onFix} />
      ) : old ? (
        <p>
          {S.oldReview(
            OLD_VERDICTS[String(old.verdict ?? "")] ?? String(old.verdict ?? ""),
            Number(old.score ?? 0),
          )}
        </p>
      ) : null}
      <div className="render-step__revise-ask">
        {running ? (
          <>
            <span role="status">{S.running}</span>
            <Button size="sm" onClick={() => running.abort()}>
              {S.stop}
            </Button>
          </>
        ) : (
          <Button disabled={!transcripts} onClick={run}>
            {score || old ? S.rerun : S.run}
          </Button>
        )}
        {score && !running && (
          <Button size="sm" variant="ghost" onClick={() => void copy()}>
            {S.copy}
          </Button>
        )}
      </div>
      {status && !running && <p className="render-step__muted">{status}</p>}
      {failure !== null && (
        <ErrorBox
          error={toDisplayError(failure)}
          onRetry={run}
          onDismiss={() => setFailure(null)}
        />
      )}
    </section>
  );
}

function ScoreBody({
  score,
  review,
  onFix,
}: {
  score: ClipScore;
  review: JsonRecord;
  onFix(request: string): void;
}) {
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
          const fix = d.fix;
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
              {fix?.text && (
                <div>
                  {S.fix(fix.text)}
                  {fix.op && fix.op !== "unsupported" && fix.request && (
                    <Button
                      size="sm"
                      variant="ghost"
                      title={S.fixTitle(fix.request)}
                      onClick={() => onFix(fix.request!)}
                    >
                      {S.fixIt}
                    </Button>
                  )}
                </div>
              )}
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
              timeZone: "Asia/Bangkok",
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
