// The b-roll picker: searches the switched-on stock catalogues, shows the merged hits with their
// licence and reuse tags, and downloads the chosen one (one at a time) for the caller.
import { useEffect, useMemo, useRef, useState } from "react";
import {
  isInShell,
  openDialog,
  pageError,
  newJobId,
  normalizeError,
  onJobProgress,
  type PageError,
} from "../../bridge";
import {
  brollDownload,
  brollPreview,
  brollSearch,
  licenceBadge,
  type BrollResult,
  type SearchQuery,
  type StockStyle,
} from "../../bridge/broll";
import { mediaProbe, type MediaInfo, mediaCancel } from "../../bridge/media";
import type { PickerAiContext, PickerAiHit } from "../../lib/aimedia/pickerAi";
import { thPicker as T } from "../../i18n/thPicker";
import { thTools } from "../../i18n/thTools";
import {
  attributions,
  chooseFilter,
  chooseStyle,
  offeredStyles,
  PickerSearch,
  pickerRequests,
  type KindChoice,
  type PickerFilter,
  type PickerResults,
  type SourceChoice,
  unlinkedSources,
} from "../../lib/visuals/picker";
import { enabledStockSources, stockSearchSource } from "../../lib/visuals/stockSources";
import { stockAsset, type BrollEntryAsset } from "../../lib/visuals/autoBroll";
import { stockKey } from "../../lib/visuals/scoring";
import { Button } from "../../ui";
import { AiCostLine } from "../shared/AiCostLine";
import "./picker.css";

export interface BrollPickerProps {
  projectDir: string;
  initialQuery: string;
  orientation?: SearchQuery["orientation"];
  minDurationSec?: number;
  output?: { width: number; height: number };
  selectedKey?: string;
  /** Keys of hits used in the channel's other clips. */
  usedElsewhere?: ReadonlySet<string>;
  still?: boolean;
  /** `found` says how the AI found the hit, when the chosen hit is its pick. */
  onChoose(asset: BrollEntryAsset, result: BrollResult, found?: string): void;
  onOpenLink?(url: string): void;
  onOpenSettings?(): void;
  /** Offered only when the caller takes a file of the creator's. */
  onChooseLocal?(path: string, probe: MediaInfo): void;
  /** The line the picture is for; with it the AI can look for a fitting picture. */
  ai?: PickerAiContext;
  /** Keys of hits used in the channel's other clips, with their project's title. */
  usedTitles?: ReadonlyMap<string, string>;
}

/** What the AI's search left for the grid, with its texts settled. */
interface AiShown {
  hits: PickerAiHit[];
  line: string;
  modeText: string;
  modeTitle?: string;
  note: string;
  verdictTitle: string;
  pickKey?: string;
  found?: string;
}

export const LOCAL_VIDEO_EXTENSIONS = ["mp4", "mov", "m4v", "mkv", "webm", "avi"];

/** A video file of the creator's through the native dialog, probed; null when cancelled. */
export async function pickLocalVideo(): Promise<{ path: string; probe: MediaInfo } | null> {
  if (!isInShell()) throw pageError("browser", T.localShellOnly);
  const picked = await openDialog({
    title: T.localTitle,
    filters: [{ name: T.localFilter, extensions: LOCAL_VIDEO_EXTENSIONS }],
  });
  const path = picked?.[0];
  if (!path) return null;
  const probe = await mediaProbe(path);
  if (!probe.hasVideo) throw pageError("bad_media", T.noVideo);
  return { path, probe };
}

const AUTH_CODES = new Set(["no_key", "unauthorized"]);
const AI = T.ai;
const THUMB_RETRIES_MS = [800, 1600];
const sourceLabel = (id: string) => stockSearchSource(id)?.label ?? id;

export function BrollPicker(props: BrollPickerProps) {
  const sources = useMemo(() => enabledStockSources(), []);
  const styles = offeredStyles(sources);
  const [filter, setFilter] = useState<PickerFilter>({ source: "all", kind: "all", style: "real" });
  const [typed, setTyped] = useState(props.initialQuery);
  const [shown, setShown] = useState<PickerResults | null>(null);
  const [busy, setBusy] = useState<"search" | "more" | null>(null);
  const [download, setDownload] = useState<{ key: string; jobId: string; pct: number } | null>(
    null,
  );
  const [error, setError] = useState<{ code: string; message: string } | null>(null);
  const { orientation = "portrait", minDurationSec = 3 } = props;
  const searcher = useMemo(
    () => new PickerSearch(brollSearch, { orientation, minDurationSec }),
    [orientation, minDurationSec],
  );
  const typedRef = useRef(typed);
  typedRef.current = typed;
  const [aiStage, setAiStage] = useState<string | null>(null);
  const [aiShown, setAiShown] = useState<AiShown | null>(null);
  const [showAi, setShowAi] = useState(false);
  const [aiErrors, setAiErrors] = useState<PageError[]>([]);
  const aiRun = useRef(0);
  const [pickerAi, setPickerAi] = useState<typeof import("../../lib/aimedia/pickerAi") | null>(
    null,
  );
  const hasAi = !!props.ai;
  useEffect(() => {
    if (!hasAi) return;
    let live = true;
    // The cost line is a hint: without the module it is simply not shown.
    import("../../lib/aimedia/pickerAi").then(
      (module) => live && setPickerAi(module),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [hasAi]);
  useEffect(() => () => void (aiRun.current += 1), []);

  const askAi = async () => {
    const ai = props.ai;
    if (!ai || aiStage !== null) return;
    const run = ++aiRun.current;
    const live = () => run === aiRun.current;
    setAiStage(AI.reading);
    setError(null);
    try {
      const module = await import("../../lib/aimedia/pickerAi");
      const answer = await module.pickerAiPick({
        ai,
        typed: typedRef.current,
        initialQuery: props.initialQuery,
        projectDir: props.projectDir,
        orientation: orientation === "any" ? "portrait" : orientation,
        neededSec: minDurationSec,
        output: props.output ?? { width: 1080, height: 1920 },
        avoid: props.usedTitles ?? new Map(),
        onStatus: (text) => live() && setAiStage(text),
        isCancelled: () => !live(),
      });
      if (!live()) return;
      const mode = module.aiModeText(answer.mode);
      setAiShown({
        hits: answer.hits,
        line: module.aiResultLine(answer),
        modeText: mode.text,
        ...(mode.title ? { modeTitle: mode.title } : {}),
        note: answer.note,
        verdictTitle: module.verdictTitle(answer.mode ?? "heuristic"),
        ...(answer.pickKey ? { pickKey: answer.pickKey } : {}),
        ...(answer.found ? { found: answer.found } : {}),
      });
      setAiErrors(answer.errors);
      setShowAi(true);
    } catch (e) {
      if (live()) setError(normalizeError(e));
    } finally {
      if (live()) setAiStage(null);
    }
  };

  const run = (query: string, f: PickerFilter) => {
    if (!query.trim()) return;
    setBusy("search");
    setError(null);
    void searcher.search(query.trim(), pickerRequests(f, sources)).then((out) => {
      if (!out) return;
      setShown(out);
      setBusy(null);
      setError(out.error ?? null);
    });
  };

  // A new initial query or filter searches again with what is typed.
  useEffect(() => {
    run(typedRef.current || props.initialQuery, filter);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.initialQuery, filter, searcher]);

  const more = () => {
    if (!shown) return;
    setBusy("more");
    void searcher.more(shown).then((out) => {
      if (!out) return;
      setShown(out);
      setBusy(null);
    });
  };

  const choose = async (result: BrollResult) => {
    if (download) return;
    const jobId = newJobId("broll");
    const key = stockKey(result);
    setDownload({ key, jobId, pct: 0 });
    setError(null);
    const stop = onJobProgress(jobId, (p) =>
      setDownload((d) => (d?.jobId === jobId ? { ...d, pct: p.pct } : d)),
    );
    try {
      const still = !!props.still && (result.kind ?? "video") === "image";
      const asset = await brollDownload(props.projectDir, result, jobId, props.output, still);
      const found = aiShown?.pickKey === key ? aiShown.found : undefined;
      props.onChoose(stockAsset(result, asset), result, found);
    } catch (e) {
      const failure = normalizeError(e);
      if (failure.code !== "cancelled") setError(failure);
    } finally {
      stop();
      setDownload(null);
    }
  };

  const authFailures = (shown?.failures ?? []).filter((f) => AUTH_CODES.has(f.code));
  const aiView = showAi && aiShown ? aiShown : null;
  // While the AI's answer shows, the grid lists its checked hits under the same chips.
  const aiHits = new Map(
    (aiView?.hits ?? [])
      .filter(
        (hit) =>
          (filter.source === "all" || hit.result.provider === filter.source) &&
          (filter.kind === "all" || (hit.result.kind ?? "video") === filter.kind),
      )
      .map((hit) => [hit.key, hit]),
  );
  const results = aiView ? [...aiHits.values()].map((hit) => hit.result) : (shown?.results ?? []);
  const sourceErrors = [
    ...authFailures.map((f) => T.sourceError(sourceLabel(f.source), f.message)),
    ...aiErrors.map((e) => e.message),
  ].filter((text, i, all) => all.indexOf(text) === i);

  return (
    <div className="broll-picker">
      <form
        className="broll-picker__search"
        onSubmit={(e) => {
          e.preventDefault();
          run(typed || props.initialQuery, filter);
        }}
      >
        <input
          className="field__input"
          aria-label={T.search}
          value={typed}
          onChange={(e) => setTyped(e.target.value)}
        />
        <Button type="submit" size="sm">
          {T.search}
        </Button>
        {props.ai && pickerAi && (
          <span className="muted broll-picker__cost">
            <AiCostLine
              costKey={`${props.ai.context}\n${props.ai.line}`}
              price={(models, active) => pickerAi.pickerAiEstimate(models, active, props.ai!)}
              tip={pickerAi.pickerAiTip}
            />
          </span>
        )}
        {props.ai && (
          <Button
            size="sm"
            variant="ghost"
            disabled={aiStage !== null}
            onClick={() => void askAi()}
          >
            {aiStage !== null ? AI.working : AI.button}
          </Button>
        )}
        {props.onChooseLocal && (
          <Button
            size="sm"
            variant="ghost"
            onClick={() =>
              void pickLocalVideo().then(
                (file) => file && props.onChooseLocal?.(file.path, file.probe),
                (e: unknown) => setError(normalizeError(e)),
              )
            }
          >
            {T.local}
          </Button>
        )}
      </form>
      <div className="broll-picker__chips" role="group">
        {(["all", ...sources.map((s) => s.id)] as SourceChoice[]).map((id) => (
          <Chip
            key={id}
            on={filter.source === id}
            onClick={() => setFilter((f) => chooseFilter(f, { source: id }, sources))}
          >
            {id === "all" ? T.allSources : sourceLabel(id)}
          </Chip>
        ))}
      </div>
      <div className="broll-picker__chips" role="group">
        {(["all", "video", "image"] as KindChoice[]).map((kind) => (
          <Chip
            key={kind}
            on={filter.kind === kind}
            onClick={() => setFilter((f) => chooseFilter(f, { kind }, sources))}
          >
            {T.kinds[kind]}
          </Chip>
        ))}
      </div>
      {styles.length > 0 && (
        <div className="broll-picker__chips" role="group">
          {(["real", ...styles] as StockStyle[]).map((style) => (
            <Chip
              key={style}
              on={filter.style === style}
              onClick={() => setFilter((f) => chooseStyle(f, style, sources))}
            >
              {thTools.broll.styles[style]}
            </Chip>
          ))}
        </div>
      )}
      {sourceErrors.length > 0 && !error && (
        <div className="broll-picker__errors" role="note">
          {sourceErrors.map((text) => (
            <p key={text}>{text}</p>
          ))}
          <p className="muted">{T.keyHint}</p>
        </div>
      )}
      {aiStage !== null && (
        <p className="muted" role="status">
          {aiStage}
        </p>
      )}
      {aiView && (
        <div className="broll-picker__ai" role="status">
          <p>
            {aiView.line}
            {aiView.modeText && <span title={aiView.modeTitle}>{aiView.modeText}</span>}
          </p>
          {aiView.note && <p className="muted">{aiView.note}</p>}
          <Button size="sm" variant="ghost" onClick={() => setShowAi(false)}>
            {AI.backToSearch}
          </Button>
        </div>
      )}
      {error && (
        <p className="broll-picker__error" role="alert">
          {error.message}
          {error.code === "no_key" && (
            <>
              {" "}
              {props.onOpenSettings ? (
                <button type="button" className="link" onClick={props.onOpenSettings}>
                  {T.toSettings}
                </button>
              ) : (
                T.toSettings
              )}
              {T.orLocal}
            </>
          )}
        </p>
      )}
      {shown && (
        <p className="broll-picker__credits muted">
          {attributions(shown.batches).map((a) =>
            a.url ? (
              <button
                key={a.text}
                type="button"
                className="link"
                onClick={() => props.onOpenLink?.(a.url)}
              >
                {a.text}
              </button>
            ) : (
              <span key={a.text}>{a.text} </span>
            ),
          )}
          {aiView &&
            unlinkedSources(
              shown.batches,
              aiView.hits.map((hit) => hit.result.provider),
            ).map((source) => <span key={source}>{AI.from(sourceLabel(source))} </span>)}
        </p>
      )}
      {busy === "search" && <p className="muted">{T.searching}</p>}
      {!aiView && busy !== "search" && shown && !shown.error && results.length === 0 && (
        <p className="muted">{T.none}</p>
      )}
      <ul className="broll-picker__grid">
        {results.map((result) => {
          const key = stockKey(result);
          const badge = licenceBadge(result);
          const image = (result.kind ?? "video") === "image";
          const verdict = aiHits.get(key);
          return (
            <li key={key} className="broll-picker__card card" data-key={key}>
              <Thumb result={result} />
              <p className="broll-picker__tags">
                <span className="chip">{sourceLabel(result.provider)}</span>
                {image && (
                  <span className="chip" title={T.stillTip}>
                    {T.still}
                  </span>
                )}
                <span className={`chip chip--${badge.tone}`} title={badge.note}>
                  {badge.text}
                </span>
                {props.usedElsewhere?.has(key) && (
                  <span className="chip chip--orange" title={T.reusedTip}>
                    {T.reused}
                  </span>
                )}
              </p>
              {verdict && (
                <p className="broll-picker__verdict" title={aiView?.verdictTitle}>
                  {verdict.picked && <strong>{AI.verdictPrefix}</strong>}
                  {verdict.text}
                </p>
              )}
              {verdict?.warning && <p className="broll-picker__warning">{verdict.warning}</p>}
              <p className="muted">
                {!image && `${Math.round(result.durationSec)} วิ · `}
                <button
                  type="button"
                  className="link"
                  onClick={() => props.onOpenLink?.(result.pageUrl)}
                >
                  {result.author}
                </button>
              </p>
              {props.selectedKey === key ? (
                <strong>{T.inUse}</strong>
              ) : download?.key === key ? (
                <div className="broll-picker__progress">
                  <progress max={100} value={download.pct} />
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => void mediaCancel(download.jobId).catch(() => undefined)}
                  >
                    {T.cancel}
                  </Button>
                </div>
              ) : (
                <Button size="sm" disabled={!!download} onClick={() => void choose(result)}>
                  {props.selectedKey ? T.change : T.choose}
                </Button>
              )}
            </li>
          );
        })}
      </ul>
      {!aiView && shown?.batches.some((b) => b.more) && (
        <Button size="sm" variant="ghost" disabled={busy !== null} onClick={more}>
          {busy === "more" ? T.loading : T.more}
        </Button>
      )}
    </div>
  );
}

function Chip(props: { on: boolean; onClick(): void; children: React.ReactNode }) {
  return (
    <button type="button" className="chip" aria-pressed={props.on} onClick={props.onClick}>
      {props.children}
    </button>
  );
}

/** The hit's thumbnail; a failed one is asked again after 0.8 s and 1.6 s, then given up. */
function Thumb({ result }: { result: BrollResult }) {
  const [url, setUrl] = useState<string | null>(null);
  const [failed, setFailed] = useState(false);
  const [video, setVideo] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const attempt = (n: number) => {
      brollPreview(result, "thumb", n > 0).then(
        (u) => {
          if (!live) return;
          if (u) setUrl(u);
          else setFailed(true);
        },
        () => {
          if (!live) return;
          const wait = THUMB_RETRIES_MS[n];
          if (wait === undefined) setFailed(true);
          else timer = setTimeout(() => attempt(n + 1), wait);
        },
      );
    };
    attempt(0);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [result]);
  const play = () => {
    if ((result.kind ?? "video") !== "video" || video) return;
    void brollPreview(result, "video").then(
      (u) => u && setVideo(u),
      () => undefined,
    );
  };
  return (
    <div
      className="broll-picker__thumb"
      tabIndex={0}
      onMouseEnter={play}
      onFocus={play}
      onMouseLeave={() => setVideo(null)}
      onBlur={() => setVideo(null)}
    >
      {video ? (
        <video src={video} muted loop autoPlay playsInline />
      ) : url ? (
        <img src={url} alt={result.title} />
      ) : failed ? (
        <span className="muted">{T.noThumb}</span>
      ) : null}
    </div>
  );
}
