// The story step of long recordings (live streams, podcasts, seminars): the AI reads the whole
// transcript and finds strong self-contained segments; each chosen segment becomes a clip.
import { useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { assetUrl } from "../../bridge/assets";
import { projectStepPath } from "../../app/paths";
import { thBoard } from "../../i18n/thBoard";
import {
  HIGHLIGHT_COUNTS,
  HIGHLIGHT_PRESETS,
  MAX_HIGHLIGHTS,
  checkCount,
  defaultHighlightChoice,
  highlightRange,
  movedEdge,
  rangeText,
  rankedHighlights,
  readHighlightChoice,
  type HighlightChoice,
  type HighlightLength,
} from "../../lib/board/story";
import { planSpeech } from "../../lib/board/speech";
import { clock } from "../../lib/cut/replan";
import type { PlanSpeech } from "../../lib/cut/types";
import type { Channel, Highlight, Project } from "../../lib/project/types";
import { highlightMarks, highlightPhrases } from "../../lib/story/storyStep";
import { useStore } from "../../store";
import { Button } from "../../ui";
import { latestJob, useBoardFlow } from "../board/flowAccess";
import { JobLine } from "./JobLine";
import { useProxies } from "../board/useProxies";
import { playablePath } from "../../lib/preview/proxyQueue";
import { AiCostLine } from "../shared/AiCostLine";
import { highlightClipsEstimate, highlightSearchEstimate } from "../shared/storyCosts";
import { transcriptsBasis, usePricingTranscripts } from "../shared/usePricing";

const T = thBoard.highlights;

export function HighlightScreen({ project, channel }: { project: Project; channel: Channel }) {
  const flow = useBoardFlow();
  const { updateProject } = useStore();
  const navigate = useNavigate();
  const [ask, setAsk] = useState("");
  const [playing, setPlaying] = useState<string | null>(null);
  const [flash, setFlash] = useState<string | null>(null);
  const [speech, setSpeech] = useState<PlanSpeech | null>(null);
  const [customCount, setCustomCount] = useState<string | null>(null);
  const proxies = useProxies(project);

  // A choice that fails its checks stays on the screen (with its message) and is not stored.
  const [pending, setPending] = useState<HighlightChoice | null>(null);
  const stored = readHighlightChoice(project.highlightChoice);
  const channelLength = channel.style?.defaultLengthSec;
  const choice = pending ?? stored ?? defaultHighlightChoice(channelLength);
  const transcribed = project.footage.filter((f) => f.transcriptStatus === "done" && f.media);
  const longest = transcribed.reduce((m, f) => Math.max(m, f.media.durationSec || 0), 0);
  const totalSec = transcribed.reduce((s, f) => s + (f.media.durationSec || 0), 0);
  const range = highlightRange(choice, longest);
  const countError =
    customCount !== null && typeof checkCount(customCount) === "string"
      ? (checkCount(customCount) as string)
      : null;
  const problem = countError ?? (range.ok ? null : range.message);
  const job = latestJob(flow.jobs, project.id, "highlights");
  const searching = job?.status === "running";
  const building = Object.values(flow.jobs).some(
    (j) => j.projectId === project.id && j.kind === "storyboard" && j.status === "running",
  );
  const highlights = rankedHighlights(project.highlights ?? []);
  const selected = highlights.filter((h) => h.selected);
  const transcripts = usePricingTranscripts(project);

  useEffect(() => {
    if (highlights.length === 0) return;
    let live = true;
    void flow.loadTranscripts(project.id).then(
      (loaded) => live && setSpeech(planSpeech(loaded)),
      () => {},
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project.id, highlights.length > 0]);

  const store = (next: HighlightChoice) => {
    if (!highlightRange(next, longest).ok) {
      setPending(next);
      return;
    }
    setPending(null);
    updateProject(project.id, (p) => ({ ...p, highlightChoice: { ...next } }));
  };
  const setHighlight = (id: string, change: (h: Highlight) => Highlight) =>
    updateProject(project.id, (p) => ({
      ...p,
      highlights: (p.highlights ?? []).map((h) => (h.id === id ? change(h) : h)),
    }));
  // A highlight's story option is named "hl-<highlight>-<first phrase>-<last phrase>".
  const clipOf = (h: Highlight) => {
    const prefix = `hl-${h.id}-`.replace(/[^A-Za-z0-9_-]/g, "_");
    return project.clips.find((c) => c.storyOptionId.startsWith(prefix));
  };

  const search = () => {
    const args: { choice: HighlightChoice; ask?: string } = { choice };
    if (ask.trim()) args.ask = ask.trim();
    void flow.findHighlights(project.id, args).catch(() => {});
  };

  const what =
    choice.count === "auto" ? T.tipAuto(MAX_HIGHLIGHTS) : T.tipCount(Number(choice.count));
  const lengthValue = choice.length;

  return (
    <section className="story-step" aria-label={thBoard.story.highlightsHeading}>
      <header className="story-step__head">
        <h2>{thBoard.story.highlightsHeading}</h2>
      </header>
      <p>{transcribed.length > 0 ? T.summary(transcribed.length, clock(totalSec)) : T.none}</p>
      <p className="muted">
        {transcribed.length === 0
          ? T.tipNone
          : range.ok
            ? T.tip(what, rangeText(range.min, range.max)) + (stored ? "" : T.tipChannel)
            : null}
      </p>
      <div className="highlight-choice">
        <label className="field">
          <span className="field__label">{T.count}</span>
          <select
            className="field__input"
            value={customCount !== null ? "custom" : String(choice.count)}
            onChange={(event) => {
              const v = event.target.value;
              if (v === "custom") {
                setCustomCount(String(typeof choice.count === "number" ? choice.count : 5));
                return;
              }
              setCustomCount(null);
              store({ ...choice, count: v === "auto" ? "auto" : Number(v) });
            }}
          >
            {HIGHLIGHT_COUNTS.map((n) => (
              <option key={n} value={String(n)}>
                {T.countN(n)}
              </option>
            ))}
            {typeof choice.count === "number" &&
              !(HIGHLIGHT_COUNTS as readonly number[]).includes(choice.count) && (
                <option value={String(choice.count)}>{T.countN(choice.count)}</option>
              )}
            <option value="custom">{T.custom}</option>
            <option value="auto">{T.auto}</option>
          </select>
        </label>
        {customCount !== null && (
          <input
            className="field__input"
            aria-label={T.count}
            inputMode="numeric"
            value={customCount}
            onChange={(event) => {
              setCustomCount(event.target.value);
              const n = checkCount(event.target.value);
              if (typeof n === "number") store({ ...choice, count: n });
            }}
          />
        )}
        <label className="field">
          <span className="field__label">{T.length}</span>
          <select
            className="field__input"
            value={lengthValue}
            onChange={(event) => {
              const length = event.target.value as HighlightLength;
              if (length === "custom") {
                const from =
                  choice.minSec !== undefined && choice.maxSec !== undefined
                    ? { minSec: choice.minSec, maxSec: choice.maxSec }
                    : { minSec: HIGHLIGHT_PRESETS.long.min, maxSec: HIGHLIGHT_PRESETS.long.max };
                store({ count: choice.count, length, ...from });
              } else store({ count: choice.count, length });
            }}
          >
            {(["short", "mid", "long", "xl", "custom"] as const).map((l) => (
              <option key={l} value={l}>
                {T.presets[l]}
              </option>
            ))}
          </select>
        </label>
        {choice.length === "custom" && (
          <CustomRange
            minSec={choice.minSec ?? HIGHLIGHT_PRESETS.long.min}
            maxSec={choice.maxSec ?? HIGHLIGHT_PRESETS.long.max}
            onChange={(minSec, maxSec) => store({ ...choice, minSec, maxSec })}
          />
        )}
      </div>
      {problem && <p className="form-error">{problem}</p>}
      <label className="field">
        <span className="field__label">{T.ask}</span>
        <input
          className="field__input"
          value={ask}
          onChange={(event) => setAsk(event.target.value)}
        />
      </label>
      {transcribed.length === 0 ? (
        <Button onClick={() => navigate(projectStepPath(project.id, "footage"))}>
          {T.toFootage}
        </Button>
      ) : (
        <>
          <Button variant="primary" disabled={searching || problem !== null} onClick={search}>
            {highlights.length > 0 ? T.findAgain : T.find}
          </Button>
          <AiCostLine
            label={T.findCost}
            costKey={
              transcripts && problem === null
                ? JSON.stringify([choice, ask.trim(), transcriptsBasis(project)])
                : null
            }
            price={(models) =>
              transcripts &&
              highlightSearchEstimate(models, project, channel, transcripts, choice, ask)
            }
          />
        </>
      )}
      <JobLine job={job} flow={flow} onRetry={search} />
      {flash && <p role="status">{flash}</p>}

      {highlights.length > 0 && <p className="muted">{T.ranked(highlights.length)}</p>}
      <ul className="highlight-list">
        {highlights.map((h, rank) => {
          const marks = highlightMarks(h);
          const score = Math.round(h.score ?? 0);
          const label = score >= 80 ? T.great : score >= 65 ? T.good : T.fair;
          const clip = clipOf(h);
          const source = project.footage.find((f) => f.id === h.sourceId);
          const ids =
            speech?.phrases.filter((p) => p.sourceId === h.sourceId).map((p) => p.id) ?? [];
          const move = (edge: "start" | "end", step: -1 | 1) => {
            const to = movedEdge(ids, h.firstPhraseId, h.lastPhraseId, edge, step);
            if (!to || !speech) return;
            const first = edge === "start" ? to : h.firstPhraseId;
            const last = edge === "end" ? to : h.lastPhraseId;
            const a = speech.phrases.find((p) => p.id === first)!;
            const b = speech.phrases.find((p) => p.id === last)!;
            const start = a.start;
            const end = b.end;
            setHighlight(h.id, (x) => ({
              ...x,
              firstPhraseId: first,
              lastPhraseId: last,
              start,
              end,
              adjusted: true,
            }));
            setFlash(T.moved(clock(start), clock(end), Math.round(end - start)));
          };
          const can = (edge: "start" | "end", step: -1 | 1) =>
            movedEdge(ids, h.firstPhraseId, h.lastPhraseId, edge, step) !== null;
          const words = speech
            ? highlightPhrases(h, speech.phrases)
                .map((p) => p.text)
                .join(" ")
            : "";
          const n = (v: number | undefined) => (v === undefined ? "N/A" : `${v}/10`);
          return (
            <li key={h.id} className="highlight card" data-highlight={h.id}>
              <label>
                <input
                  type="checkbox"
                  checked={!!h.selected}
                  aria-label={T.selectAria(h.title ?? `#${rank + 1}`)}
                  onChange={() => setHighlight(h.id, (x) => ({ ...x, selected: !x.selected }))}
                />{" "}
                #{rank + 1}{" "}
                <span
                  className={`chip chip--${score >= 80 ? "green" : score >= 65 ? "blue" : "plain"}`}
                >
                  {T.score(score, label)}
                </span>
                {clip && <span className="chip">{T.hasClip}</span>}
              </label>
              <p className="muted">
                {T.span(clock(h.start), clock(h.end), Math.round(h.end - h.start))}
              </p>
              {h.title && <h3>{h.title}</h3>}
              {h.hookLine && <p>{T.opensWith(h.hookLine)}</p>}
              {h.reason && <p className="muted">{h.reason}</p>}
              <p className="muted">{T.marks(n(marks.stop), n(marks.content), n(marks.engage))}</p>
              {(h.capNotes ?? "")
                .split(" · ")
                .filter((note) => note.trim() !== "")
                .map((note, k) => (
                  <p key={k} className="muted">
                    {T.cap(note)}
                  </p>
                ))}
              <div className="highlight__tools">
                <Button size="sm" onClick={() => setPlaying(playing === h.id ? null : h.id)}>
                  {playing === h.id ? T.closePreview : T.preview}
                </Button>
                {(["start", "end"] as const).map((edge) => (
                  <span key={edge} className="highlight__edge">
                    {edge === "start" ? T.start : T.end}{" "}
                    <Button size="sm" disabled={!can(edge, -1)} onClick={() => move(edge, -1)}>
                      {T.earlier}
                    </Button>
                    <Button size="sm" disabled={!can(edge, 1)} onClick={() => move(edge, 1)}>
                      {T.later}
                    </Button>
                  </span>
                ))}
                {clip && (
                  <Button
                    size="sm"
                    onClick={() =>
                      navigate(
                        projectStepPath(
                          project.id,
                          "storyboard",
                          `?clip=${encodeURIComponent(clip.id)}`,
                        ),
                      )
                    }
                  >
                    {T.openBoard}
                  </Button>
                )}
              </div>
              {playing === h.id && source && (
                <RangePreview
                  path={playablePath(proxies[source.media.hash], source.media.path).path}
                  start={h.start}
                  end={h.end}
                  portrait={source.media.height > source.media.width}
                />
              )}
              {words && (
                <details>
                  <summary>
                    {T.words}
                    {h.adjusted ? T.adjusted : ""}
                  </summary>
                  <p>{words}</p>
                </details>
              )}
            </li>
          );
        })}
      </ul>
      {highlights.length > 0 && (
        <footer className="story-step__footer">
          <strong>{T.footer(selected.length)}</strong>
          <AiCostLine
            label={T.buildCost}
            costKey={
              transcripts
                ? JSON.stringify([
                    highlights.map((h) => [h.id, h.selected, h.firstPhraseId, h.lastPhraseId]),
                    project.clips.map((c) => [c.id, !!c.board]),
                    transcriptsBasis(project),
                  ])
                : null
            }
            price={(models) =>
              transcripts && highlightClipsEstimate(models, project, channel, transcripts)
            }
          />
          <Button
            variant="primary"
            disabled={selected.length === 0 || searching || building}
            onClick={() => {
              void flow.makeHighlightClips(project.id).catch(() => {});
              navigate(projectStepPath(project.id, "storyboard"));
            }}
          >
            {T.make}
          </Button>
        </footer>
      )}
    </section>
  );
}

/** The custom range in seconds or minutes (minutes when both ends are whole minutes). */
function CustomRange(props: {
  minSec: number;
  maxSec: number;
  onChange(a: number, b: number): void;
}) {
  const [unit, setUnit] = useState<60 | 1>(
    props.minSec % 60 === 0 && props.maxSec % 60 === 0 ? 60 : 1,
  );
  const [a, setA] = useState(String(props.minSec / unit));
  const [b, setB] = useState(String(props.maxSec / unit));
  // A blank or non-numeric end reaches the checks as "not a number".
  const read = (text: string) => (text.trim() === "" ? Number.NaN : Number(text));
  const commit = (x: string, y: string, u: number) => props.onChange(read(x) * u, read(y) * u);
  return (
    <span className="highlight-choice__custom">
      <label>
        {T.min}{" "}
        <input
          className="field__input"
          inputMode="decimal"
          value={a}
          onChange={(e) => {
            setA(e.target.value);
            commit(e.target.value, b, unit);
          }}
        />
      </label>
      <label>
        {T.max}{" "}
        <input
          className="field__input"
          inputMode="decimal"
          value={b}
          onChange={(e) => {
            setB(e.target.value);
            commit(a, e.target.value, unit);
          }}
        />
      </label>
      <select
        className="field__input"
        value={String(unit)}
        aria-label={T.seconds}
        onChange={(e) => {
          const u = Number(e.target.value) as 60 | 1;
          setUnit(u);
          commit(a, b, u);
        }}
      >
        <option value="1">{T.seconds}</option>
        <option value="60">{T.minutes}</option>
      </select>
    </span>
  );
}

/**
 * One segment of a source: seeks to its start and plays when the range changes, pauses at its
 * end, and keeps its place when only the file changes (a proxy arriving).
 */
function RangePreview(props: { path: string; start: number; end: number; portrait: boolean }) {
  const ref = useRef<HTMLVideoElement>(null);
  const url = useMemo(() => assetUrl(props.path), [props.path]);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.currentTime = props.start;
    void el.play().catch(() => {});
  }, [props.start, props.end]);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const stop = () => {
      if (el.currentTime >= props.end) el.pause();
    };
    el.addEventListener("timeupdate", stop);
    return () => el.removeEventListener("timeupdate", stop);
  }, [props.end]);
  const last = useRef(0);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const keep = () => {
      if (last.current > 0) el.currentTime = last.current;
    };
    el.addEventListener("loadedmetadata", keep, { once: true });
    const save = () => (last.current = el.currentTime);
    el.addEventListener("timeupdate", save);
    return () => {
      el.removeEventListener("loadedmetadata", keep);
      el.removeEventListener("timeupdate", save);
    };
  }, [url]);
  return (
    <video
      ref={ref}
      src={url}
      controls
      playsInline
      style={{ maxHeight: props.portrait ? 420 : 300, maxWidth: "100%" }}
    />
  );
}
