// Highlight reels in the flow: the AI reads every transcript for the strongest segments of the
// chosen count and length (one `highlights` job per project at a time), the result merges with
// the highlights already made into clips, and the chosen highlights become stories with their
// storyboards.
import { pageError } from "../bridge/errors";
import { thFlow } from "../i18n/thFlow";
import { channelContext } from "../lib/ai/context";
import {
  findHighlights as findHighlightsStep,
  type HighlightsRequest,
} from "../lib/aimedia/highlights";
import { type HighlightChoice, highlightRange } from "../lib/board/story";
import type { Channel, Project } from "../lib/project/types";
import { highlightOptions, mergeHighlights } from "../lib/story/storyStep";
import type { Phrase } from "../lib/thai/types";
import { buildPhrases } from "../lib/thai/phrases";
import { runJob } from "./board";
import { changeProject, channelOf, type FlowHost, latestProject } from "./host";
import { runningJobOf } from "./tracker";
import type { CachedTranscript } from "./transcription";

const t = thFlow.highlights;
const DEFAULT_COUNT = 5;

export interface HighlightOperations {
  findHighlights(projectId: string, args: { choice: HighlightChoice; ask?: string }): Promise<void>;
  /** The selected highlights as stories, then their storyboards. */
  makeHighlightClips(projectId: string): Promise<void>;
}

function phrasesBySource(project: Project, cached: Record<string, CachedTranscript>) {
  const bySource = new Map<string, Phrase[]>();
  let longest = 0;
  for (const item of project.footage) {
    const transcript = cached[item.id];
    if (!transcript) continue;
    const phrases = buildPhrases(transcript.words, item.id);
    if (phrases.length === 0) continue;
    bySource.set(item.id, phrases);
    longest = Math.max(longest, transcript.durationSec ?? item.media.durationSec ?? 0);
  }
  return { bySource, longest };
}

/** Highlights whose stories already have clips. */
function highlightsWithClips(project: Project): Set<string> {
  const made = new Set<string>();
  for (const highlight of project.highlights ?? []) {
    if (project.clips.some((clip) => clip.storyOptionId.startsWith(`hl-${highlight.id}-`))) {
      made.add(highlight.id);
    }
  }
  return made;
}

/** What a highlight search asks of the AI; refused without transcripts or with a bad length. */
export function highlightsRequestFor(
  project: Project,
  channel: Channel | null | undefined,
  cached: Record<string, CachedTranscript>,
  choice: HighlightChoice,
  ask?: string,
): HighlightsRequest {
  const { bySource, longest } = phrasesBySource(project, cached);
  const phrases = [...bySource.values()].flat();
  if (phrases.length === 0) {
    throw pageError("no_footage", t.noFootage, { hint: t.noFootageHint });
  }
  const range = highlightRange(choice, longest);
  if (!range.ok) throw pageError("bad_length", range.message, { hint: t.badLengthHint });
  return {
    context: channelContext(channel, project),
    phrases,
    count: choice.count === "auto" ? DEFAULT_COUNT : choice.count,
    auto: choice.count === "auto",
    length: {
      minSec: range.min,
      maxSec: range.max,
      targetSec: Math.round((range.min + range.max) / 2),
    },
    ...(ask?.trim() ? { ask: ask.trim() } : {}),
  };
}

/** The project with the selected highlights as its stories, as making their clips leaves it. */
export function withHighlightStories(
  project: Project,
  cached: Record<string, CachedTranscript>,
): Project {
  const { bySource } = phrasesBySource(project, cached);
  const options = highlightOptions(project.highlights ?? [], bySource, project.footage, {
    ratio: project.brief.ratio,
    previous: project.storyOptions,
  });
  const others = project.storyOptions.filter((option) => !option.id.startsWith("hl-"));
  return { ...project, storyOptions: [...others, ...options] };
}

export function createHighlightOperations(
  host: FlowHost,
  loadTranscripts: (projectId: string) => Promise<Record<string, CachedTranscript>>,
  buildStoryboards: (projectId: string) => Promise<void>,
): HighlightOperations {
  const { board } = host;
  return {
    async findHighlights(projectId, { choice, ask }) {
      const project = latestProject(host, projectId);
      if (runningJobOf(board.getView().jobs, projectId, "highlights")) return;
      const abort = new AbortController();
      const jobId = board.start({
        kind: "highlights",
        projectId,
        label: t.label,
        phase: "read",
        abort,
      });
      await runJob(board, jobId, async () => {
        const cached = await loadTranscripts(projectId);
        const request = highlightsRequestFor(
          latestProject(host, projectId),
          channelOf(host, project),
          cached,
          choice,
          ask,
        );
        const result = await findHighlightsStep(request, {
          signal: abort.signal,
          onProgress: (progress) =>
            board.progress(jobId, {
              phase: progress.ranking ? "rank" : "read",
              pct: progress.ranking ? 90 : 5 + (80 * progress.read) / Math.max(1, progress.parts),
              message: progress.ranking
                ? t.ranking
                : t.reading(progress.read, progress.parts, progress.found),
            }),
        });
        board.throwIfCancelled(jobId);
        const batch = `h${Date.now().toString(36)}`;
        changeProject(
          host,
          projectId,
          (p) => ({
            ...p,
            highlights: mergeHighlights(p.highlights ?? [], result.highlights, {
              batch,
              withClips: highlightsWithClips(p),
            }),
            highlightChoice: { ...choice },
            status: { text: t.status, tone: "blue" },
            step: Math.max(p.step, 3),
          }),
          { history: true, label: t.undo },
        );
        return { value: undefined, message: t.done(result.highlights.length) };
      });
    },

    async makeHighlightClips(projectId) {
      const cached = await loadTranscripts(projectId);
      changeProject(host, projectId, (p) => withHighlightStories(p, cached), {
        history: true,
        label: t.clipsUndo,
      });
      await buildStoryboards(projectId);
    },
  };
}
