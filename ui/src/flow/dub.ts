// Translating a clip for a dub: its spoken ranges cut into timed segments, each translated
// within the length its slot allows, and the on-screen headline with them. The dub keeps the
// segments, the headline and the storyboard they were made from; a voice track built for an
// older translation no longer matches, so it goes.
import { pageError } from "../bridge/errors";
import { thDub } from "../i18n/thDub";
import { thFlow } from "../i18n/thFlow";
import { channelContext } from "../lib/ai/context";
import { manualCutsOf } from "../lib/cut";
import {
  dubGlossary,
  dubLanguage,
  dubSegments,
  type DubWord,
  freeTextBudget,
  storyboardFingerprint,
  translateDub,
} from "../lib/dub";
import { rangeWordGroups } from "../lib/edl/footage";
import { estimateSpeech } from "../lib/edl/voiceover";
import { scenePlansOf } from "../lib/output";
import type { Clip, Transcript } from "../lib/project/types";
import { markCutWordsAsSpacing } from "../lib/review";
import { runJob } from "./footage";
import { changeProject, channelOf, type FlowHost, latestProject } from "./host";
import { runningJobOf } from "./tracker";
import type { CachedTranscript } from "./transcription";

const t = thFlow.dub;
/** The headline's id among the segments sent to the translation. */
const HOOK_ID = "hook";

export interface DubOperations {
  /** Translates the clip into the language (one run per clip and language at a time). */
  translateDub(projectId: string, clipId: string, lang: string): Promise<void>;
}

type DubRecord = Record<string, unknown> & { lang: string };

export function createDubOperations(
  host: FlowHost,
  loadTranscripts: (projectId: string) => Promise<Record<string, CachedTranscript>>,
): DubOperations {
  const { board } = host;

  return {
    async translateDub(projectId, clipId, lang) {
      const target = `${clipId}:${lang}`;
      if (runningJobOf(board.getView().jobs, projectId, "dub", target)) return;
      const first = latestProject(host, projectId).clips.find((clip) => clip.id === clipId);
      if (!first) throw pageError("not_found", thFlow.notFound);
      const language = dubLanguage(lang);
      const abort = new AbortController();
      const jobId = board.start({
        kind: "dub",
        projectId,
        label: t.label(first.title, language?.thaiName ?? lang),
        target,
        phase: "translate",
        abort,
      });
      await runJob(board, jobId, async () => {
        if (!language) throw pageError("invalid_request", thDub.dub.unsupported(lang));
        const project = latestProject(host, projectId);
        const clip = project.clips.find((entry) => entry.id === clipId);
        if (!clip?.board) throw pageError("not_ready", t.noBoard);
        const plans = scenePlansOf(clip);
        const loaded = await loadTranscripts(projectId);
        board.throwIfCancelled(jobId);
        const transcripts: Record<string, Transcript> = {};
        for (const [id, transcript] of Object.entries(loaded)) {
          transcripts[id] = {
            language: transcript.language ?? "th",
            duration: transcript.durationSec ?? 0,
            words: transcript.words,
          };
        }
        // The words the clip keeps, on its own timeline; words the creator cut are not spoken.
        const kept = markCutWordsAsSpacing(transcripts, manualCutsOf(clip.tightness));
        const words: DubWord[] = rangeWordGroups(
          plans.flatMap((plan) => plan.ranges),
          kept,
        ).flatMap((group, index) => group.map((word) => ({ ...word, group: index })));
        const segments = dubSegments(words, language);
        if (segments.length === 0) throw pageError("not_ready", t.noSpeech);
        const hook = typeof clip.hookText === "string" ? clip.hookText.trim() : "";
        const headline = hook
          ? [
              {
                id: HOOK_ID,
                start: 0,
                end: estimateSpeech(hook),
                source: hook,
                budget: freeTextBudget(estimateSpeech(hook), language),
              },
            ]
          : [];
        const channel = channelOf(host, project);
        const spoken = segments.map((segment) => segment.source).join(" ");
        const result = await translateDub(
          {
            lang,
            segments: [...segments, ...headline],
            title: clip.title,
            glossary: dubGlossary(channel, `${spoken} ${hook}`),
            context: channelContext(channel, project, clip),
          },
          { signal: abort.signal },
        );
        board.throwIfCancelled(jobId);
        const translated = segments.map((segment) => ({
          ...segment,
          text: result.texts[segment.id] ?? "",
        }));
        const hookText = result.texts[HOOK_ID]?.trim();
        const basis = storyboardFingerprint(plans);
        changeProject(host, projectId, (p) => ({
          ...p,
          clips: p.clips.map((entry) =>
            entry.id === clipId
              ? withDub(entry, lang, (old) => {
                  const next: DubRecord = {
                    ...old,
                    lang,
                    captions: old?.captions ?? "translated",
                    originalGain: old?.originalGain ?? 0,
                    segments: translated,
                    basis,
                    at: Date.now(),
                    warnings: result.warnings,
                  };
                  if (hookText) next.hookText = hookText;
                  delete next.track;
                  return next;
                })
              : entry,
          ),
        }));
        const done = translated.filter((segment) => segment.text.trim() !== "").length;
        return {
          value: undefined,
          message: t.done(done, result.retried.length, result.warnings.length),
        };
      });
    },
  };
}

/** The clip with one language's dub replaced (or added), the dubs kept sorted by language. */
function withDub(
  clip: Clip,
  lang: string,
  change: (old: DubRecord | undefined) => DubRecord,
): Clip {
  const dubs = ((clip.dubs ?? []) as DubRecord[]).filter((dub) => dub.lang !== lang);
  const old = ((clip.dubs ?? []) as DubRecord[]).find((dub) => dub.lang === lang);
  dubs.push(change(old));
  dubs.sort((a, b) => a.lang.localeCompare(b.lang));
  return { ...clip, dubs };
}
