// The steps of a reference clip: the download of a link into the reference folder, the analysis
// on the machine and the word count of its speech. Each entry runs one step at a time (a second
// request is ignored), every step writes into the latest copy of its entry, and its progress
// subscription ends with it. Steps outlive the dialog that started them.
import { errorText, linkImportFetch, newJobId, onJobProgress } from "../../bridge";
import { referenceAnalyze, referenceClipsDir, referenceSpeechRate } from "../../bridge/reference";
import { thDub } from "../../i18n/thDub";
import { thReference as T } from "../../i18n/thReference";
import { entryPath, type ReferenceEntry } from "./referenceRules";

export interface Run {
  step: "download" | "analyze" | "words";
  label: string;
  pct: number;
}

/** Changes the latest copy of an entry (nothing when it is gone). */
export type UpdateEntry = (id: string, change: (entry: ReferenceEntry) => ReferenceEntry) => void;

let runs: ReadonlyMap<string, Run> = new Map();
const listeners = new Set<() => void>();
const analysed = new Set<(id: string) => void>();

function setRun(id: string, run: Run | null): void {
  const next = new Map(runs);
  if (run) next.set(id, run);
  else next.delete(id);
  runs = next;
  for (const listener of [...listeners]) listener();
}

export const referenceRuns = {
  get: (): ReadonlyMap<string, Run> => runs,
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  /** Called with the entry's id each time an analysis succeeds. */
  onAnalysed(listener: (id: string) => void): () => void {
    analysed.add(listener);
    return () => analysed.delete(listener);
  },
};

/** Runs `work` as the entry's step with its progress; false when the entry is already busy. */
async function step(
  id: string,
  run: Run,
  work: (jobId: string) => Promise<void>,
  prefix: "ref" | "refdl" | "refstt",
  phaseLabel?: (phase: string) => string | undefined,
): Promise<void> {
  const jobId = newJobId(prefix);
  setRun(id, run);
  const stop = onJobProgress(jobId, (progress) => {
    const current = runs.get(id);
    if (!current) return;
    setRun(id, {
      ...current,
      label: phaseLabel?.(progress.phase) ?? current.label,
      pct: Number.isFinite(progress.pct) ? progress.pct : current.pct,
    });
  });
  try {
    await work(jobId);
  } finally {
    stop();
    setRun(id, null);
  }
}

const failed = (failure: unknown) => errorText(failure, T.failed);

async function analyse(id: string, path: string, update: UpdateEntry): Promise<void> {
  await step(
    id,
    { step: "analyze", label: T.steps.analyze, pct: 0 },
    async (jobId) => {
      try {
        const analysis = await referenceAnalyze(path, jobId);
        update(id, (e) => {
          const { error: _error, ...rest } = e;
          return { ...rest, status: "analyzed", analysis, analyzedAt: new Date().toISOString() };
        });
        for (const listener of [...analysed]) listener(id);
      } catch (failure) {
        // An earlier result stays: the entry is still analysed, with the new error beside it.
        update(id, (e) => ({
          ...e,
          status: e.analysis ? "analyzed" : "error",
          error: failed(failure),
        }));
      }
    },
    "ref",
  );
}

/**
 * Processes an entry: a link without its file is downloaded first, then an entry with a file is
 * analysed. Ignored while the entry runs a step.
 */
export async function processReference(entry: ReferenceEntry, update: UpdateEntry): Promise<void> {
  if (runs.has(entry.id)) return;
  const id = entry.id;
  if (entry.kind === "link" && !entry.localPath) {
    let downloaded: string | null = null;
    await step(
      id,
      { step: "download", label: T.steps.download, pct: 0 },
      async (jobId) => {
        try {
          const dir = await referenceClipsDir();
          const clip = await linkImportFetch(dir, entry.value.trim(), jobId);
          downloaded = clip.path;
          update(id, (e) => {
            const { error: _error, ...rest } = e;
            return { ...rest, localPath: clip.path, label: clip.title.trim() || e.label };
          });
        } catch (failure) {
          update(id, (e) => ({
            ...e,
            status: e.analysis ? "analyzed" : "error",
            error: failed(failure),
          }));
        }
      },
      "refdl",
      (phase) => thDub.link.phases[phase],
    );
    if (downloaded) await analyse(id, downloaded, update);
    return;
  }
  const path = entryPath(entry);
  if (path) await analyse(id, path, update);
}

/** Counts the words of the entry's speech into its analysis. Ignored while the entry runs. */
export async function countReferenceWords(
  entry: ReferenceEntry,
  update: UpdateEntry,
): Promise<void> {
  const path = entryPath(entry);
  if (runs.has(entry.id) || !path) return;
  const id = entry.id;
  await step(
    id,
    { step: "words", label: T.steps.words, pct: 0 },
    async (jobId) => {
      try {
        const rate = await referenceSpeechRate(path, jobId);
        update(id, (e) => {
          if (!e.analysis) return e;
          const { error: _error, ...rest } = e;
          const speech = {
            wordsPerMin: rate.wordsPerMin,
            words: rate.words,
            speechSec: rate.speechSec,
            analyzedSec: e.analysis.analyzedSec,
          };
          return { ...rest, analysis: { ...e.analysis, speech } };
        });
      } catch (failure) {
        update(id, (e) => ({ ...e, error: failed(failure) }));
      }
    },
    "refstt",
  );
}
