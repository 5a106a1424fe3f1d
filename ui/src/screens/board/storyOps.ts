// The story and storyboard operations of the wizard flow, run as jobs on the flow's job board:
// proposing stories from the footage, turning the chosen stories into clips, and building each
// new clip's storyboard with the AI. The screens reach them through `useBoardFlow`, which prefers
// the flow context's own operations of the same names when it has them.
import { pageError } from "../../bridge/errors";
import type { FlowHost } from "../../app/flow";
import { channelContext } from "../../lib/ai/context";
import { planSpeech, type StoredTranscript } from "../../lib/board/speech";
import { clipCutOptions } from "../../lib/cut/levels";
import { replanClip } from "../../lib/cut/replan";
import { briefTargetSec } from "../../lib/length";
import type { Clip, Project, StoryOption } from "../../lib/project/types";
import { applyProposal, proposeStories } from "../../lib/story/propose";
import { optionsOfMode, projectStoryMode } from "../../lib/story/storyStep";
import type { SpeechClip } from "../../lib/story/stories";
import { buildStoryboard, type BoardConcept } from "../../lib/writing/storyboard";
import { thBoard } from "../../i18n/thBoard";

const T = thBoard.ops;

export interface StoryOperations {
  proposeStories(projectId: string, request?: string): Promise<void>;
  buildStoryboards(projectId: string): Promise<void>;
}

function latest(host: FlowHost, projectId: string): Project {
  const project = host.store.state.projects.find((p) => p.id === projectId);
  if (!project) throw pageError("not_found", T.notFound);
  return project;
}

async function folder(host: FlowHost, projectId: string): Promise<string> {
  return (await host.store.projectDir(projectId)) ?? `projects/${projectId}`;
}

/** The clip of a story: `clip-` + the option's id, kept and updated when it exists. */
export function clipOfOption(option: StoryOption, existing: Clip | undefined): Clip {
  if (existing) return { ...existing, ratios: [...option.ratios], title: option.title };
  return {
    id: `clip-${option.id}`,
    storyOptionId: option.id,
    title: option.title,
    ratios: [...option.ratios],
    scenes: [],
  };
}

/** The project with a clip for every chosen story that has a size (the story mode's options). */
export function withStoryClips(project: Project): { project: Project; built: Clip[] } {
  const chosen = optionsOfMode(project.storyOptions, projectStoryMode(project)).filter(
    (o) => o.selected && o.ratios.length > 0,
  );
  const clips = [...project.clips];
  const built: Clip[] = [];
  for (const option of chosen) {
    const at = clips.findIndex((c) => c.id === `clip-${option.id}`);
    const clip = clipOfOption(option, at >= 0 ? clips[at] : undefined);
    if (at >= 0) clips[at] = clip;
    else clips.push(clip);
    built.push(clip);
  }
  return {
    project: {
      ...project,
      clips,
      status: { text: T.reviewStatus, tone: "purple" },
      step: Math.max(project.step, 4),
    },
    built,
  };
}

export function createStoryOperations(
  host: FlowHost,
  loadTranscripts: (projectId: string) => Promise<Record<string, StoredTranscript>>,
): StoryOperations {
  const { board, store } = host;
  const running = new Set<string>();

  const buildOne = async (projectId: string, clipId: string): Promise<void> => {
    const project = latest(host, projectId);
    const clip = project.clips.find((c) => c.id === clipId);
    const option = project.storyOptions.find((o) => o.id === clip?.storyOptionId);
    if (!clip || !option?.concept) return;
    const key = `${projectId}:${clipId}`;
    if (running.has(key)) return;
    running.add(key);
    const abort = new AbortController();
    const id = board.start({
      kind: "storyboard",
      projectId,
      label: T.storyboardJob(option.shortTitle || option.title),
      target: clipId,
      phase: "planning",
      abort,
    });
    try {
      const speech = planSpeech(await loadTranscripts(projectId));
      board.throwIfCancelled(id);
      const now = latest(host, projectId);
      const channel = store.channelById(now.channelId) ?? null;
      const footage: SpeechClip[] = now.footage
        .filter((f) => speech.transcripts[f.id])
        .map((f) => ({
          sourceId: f.id,
          name: f.name,
          phrases: speech.phrases.filter((p) => p.sourceId === f.id),
          ...(f.media?.durationSec ? { durationSec: f.media.durationSec } : {}),
        }));
      const target = briefTargetSec(now.brief);
      const result = await buildStoryboard(
        {
          context: channelContext(channel, now, clip),
          concept: option.concept as unknown as BoardConcept,
          footage,
          transcripts: speech.transcripts,
          options: clipCutOptions(clip, channel),
          rules: channel?.rules ?? null,
          visuals: [],
          coldOpen: clip.topUp?.coldOpen === true,
          ...(target !== null ? { targetSec: target } : {}),
        },
        { signal: abort.signal },
      );
      board.throwIfCancelled(id);
      store.updateProject(
        projectId,
        (p) => ({
          ...p,
          clips: p.clips.map((c) => {
            if (c.id !== clipId) return c;
            const withBoard: Clip = {
              ...c,
              board: {
                scenes: result.scenes,
                plans: result.plan.scenes,
                totalSec: result.plan.totalSec,
                warnings: result.warnings,
                reshoots: result.reshoots,
              },
            };
            return replanClip(withBoard, { ...speech, channel });
          }),
        }),
        { history: false },
      );
      board.succeed(id, T.storyboardDone(result.scenes.length));
    } catch (error) {
      board.fail(id, error);
    } finally {
      running.delete(key);
    }
  };

  return {
    async proposeStories(projectId, request) {
      const key = `${projectId}:stories`;
      if (running.has(key)) return;
      running.add(key);
      const abort = new AbortController();
      const id = board.start({
        kind: "stories",
        projectId,
        label: request ? T.proposeAsked : T.propose,
        phase: "transcripts",
        abort,
      });
      try {
        const project = latest(host, projectId);
        const proposal = await proposeStories({
          project,
          channel: store.channelById(project.channelId) ?? null,
          projectDir: await folder(host, projectId),
          ...(request ? { request } : {}),
          signal: abort.signal,
          onPhase: (phase, pct) => board.progress(id, { phase, pct }),
        });
        board.throwIfCancelled(id);
        store.updateProject(projectId, (p) => applyProposal(p, proposal), {
          history: true,
          label: T.proposed,
        });
        board.succeed(id, proposal.message);
      } catch (error) {
        board.fail(id, error);
      } finally {
        running.delete(key);
      }
    },

    async buildStoryboards(projectId) {
      let built: Clip[] = [];
      store.updateProject(
        projectId,
        (p) => {
          const out = withStoryClips(p);
          built = out.built;
          return out.project;
        },
        { history: true, label: T.built },
      );
      for (const clip of built) {
        if (!latest(host, projectId).clips.find((c) => c.id === clip.id)?.board) {
          await buildOne(projectId, clip.id);
        }
      }
    },
  };
}
