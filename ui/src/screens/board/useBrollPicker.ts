// The b-roll picker's state: the filter chips, the typed search and its pages, the one download
// at a time with its progress, and the AI's search (its module loaded on demand, a later run or
// closing the picker dropping an earlier answer).
import { useEffect, useMemo, useRef, useState } from "react";
import { newJobId, normalizeError, type PageError } from "../../bridge";
import { brollDownload, brollSearch, type BrollResult } from "../../bridge/broll";
import { BackendJob } from "../../flow/follow";
import { thPicker as T } from "../../i18n/thPicker";
import {
  PickerSearch,
  pickerRequests,
  type PickerFilter,
  type PickerResults,
} from "../../lib/visuals/picker";
import { enabledStockSources } from "../../lib/visuals/stockSources";
import { stockAsset } from "../../lib/visuals/autoBroll";
import { stockKey } from "../../lib/visuals/scoring";
import type { AiShown } from "./brollPickerRules";
import type { BrollPickerProps } from "./brollPickerProps";

const AI = T.ai;

type PickerAiModule = typeof import("../../lib/aimedia/pickerAi");

/** The AI's search module, loaded once the picker offers the AI; null until then. */
function usePickerAiModule(hasAi: boolean): PickerAiModule | null {
  const [pickerAi, setPickerAi] = useState<PickerAiModule | null>(null);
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
  return pickerAi;
}

export function useBrollPicker(props: BrollPickerProps) {
  const sources = useMemo(() => enabledStockSources(), []);
  const [filter, setFilter] = useState<PickerFilter>({ source: "all", kind: "all", style: "real" });
  const [typed, setTyped] = useState(props.initialQuery);
  const [shown, setShown] = useState<PickerResults | null>(null);
  const [busy, setBusy] = useState<"search" | "more" | null>(null);
  const [download, setDownload] = useState<{ key: string; jobId: string; pct: number } | null>(
    null,
  );
  const downloading = useRef<BackendJob | null>(null);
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
  const pickerAi = usePickerAiModule(!!props.ai);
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
    const job = new BackendJob(jobId, (p) =>
      setDownload((d) => (d?.jobId === jobId ? { ...d, pct: p.pct } : d)),
    );
    downloading.current = job;
    try {
      const still = !!props.still && (result.kind ?? "video") === "image";
      const downloaded = await brollDownload(props.projectDir, result, jobId, props.output, still);
      const found = aiShown?.pickKey === key ? aiShown.found : undefined;
      props.onChoose({
        asset: stockAsset(result, downloaded),
        result,
        downloaded,
        ...(found ? { found } : {}),
      });
    } catch (e) {
      const failure = normalizeError(e);
      if (failure.code !== "cancelled") setError(failure);
    } finally {
      job.stop();
      if (downloading.current === job) downloading.current = null;
      setDownload(null);
    }
  };

  const cancelDownload = () => downloading.current?.cancel();

  return {
    sources,
    filter,
    setFilter,
    typed,
    setTyped,
    shown,
    busy,
    download,
    error,
    setError,
    aiStage,
    aiView: showAi && aiShown ? aiShown : null,
    hideAi: () => setShowAi(false),
    aiErrors,
    pickerAi,
    askAi,
    run,
    more,
    choose,
    cancelDownload,
  };
}

export type BrollPickerState = ReturnType<typeof useBrollPicker>;
