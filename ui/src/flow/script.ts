// Script writing in the flow: the whole script (streamed into a live draft while the AI writes)
// and the rewrite of one section. The project keeps its old script until the answer is in; the
// result lands as one undo step.
import { pageError } from "../bridge/errors";
import { thFlow } from "../i18n/thFlow";
import { projectBannedTerms } from "../lib/ai/banned";
import { channelContext } from "../lib/ai/context";
import { effectiveSettings } from "../lib/ai/effective";
import { briefTargetSec } from "../lib/length/presets";
import { fitBeatsToTarget } from "../lib/length/fit";
import { readLengthSec } from "../lib/length/read";
import { beatTone, scriptForBeats } from "../lib/project/beats";
import type { Beat, Channel, Project, ScriptLine } from "../lib/project/types";
import { type HookStyleId } from "../lib/story/hookStyles";
import { rewriteBeat, withBeatLength } from "../lib/story/stepTasks";
import { scriptPreview } from "../lib/writing/partialJson";
import { type ScriptRequest, writeScript as writeScriptStep } from "../lib/writing/script";
import { runJob } from "./board";
import { changeProject, channelOf, type FlowHost, latestProject } from "./host";
import { streamedMessage, streamedProgress, throttle } from "./timing";

const t = thFlow.script;
const DRAFT_MS = 120;

export interface ScriptOperations {
  /** Writes the whole script; an instruction asks for changes. Refused without a structure. */
  writeScript(projectId: string, instruction?: string): Promise<void>;
  /** Rewrites one section by the instruction. */
  reviseBeat(projectId: string, beatId: string, instruction: string): Promise<void>;
}

const placeholderBeats = (count: number): Beat[] =>
  Array.from({ length: count }, (_, index) => ({
    id: `ai-${index + 1}`,
    kind: index === 0 ? "hook" : "point",
    label: t.placeholder(index + 1),
    durationSec: 0,
  }));

const speakerOf = (project: Project) =>
  (project.override?.speaker as Project["brief"]["speaker"] | undefined) ?? project.brief.speaker;

/**
 * What writing the whole script asks of the AI, and the structure it writes into: the beats
 * fitted to the target (a length named in the instruction wins), or none when the AI divides the
 * sections itself.
 */
export function scriptWriting(
  project: Project,
  channel: Channel | null | undefined,
  ask?: string,
): { request: ScriptRequest; beats: Beat[] } {
  const ai = project.templateId === "ai";
  const settings = effectiveSettings(channel, project);
  const target =
    (ask ? readLengthSec(ask, "whole") : null) ?? briefTargetSec(project.brief) ?? undefined;
  const beats = !ai && target ? fitBeatsToTarget(project.beats, target) : project.beats;
  const note = [project.brief.note, ask ? t.instructionNote(ask) : ""]
    .filter((part) => part.trim() !== "")
    .join("\n");
  return {
    beats,
    request: {
      context: channelContext(channel, project, null, { rules: true, brief: true, brand: true }),
      brief: {
        topic: project.brief.topic,
        note,
        ...(target ? { lengthSec: target } : {}),
        ...(ai ? { freeStructure: true } : { beats }),
        speaker: speakerOf(project),
        hookType: settings.hookType.value as HookStyleId,
      },
      bannedTerms: projectBannedTerms(channel, project),
      ...(ask ? { instruction: ask } : {}),
    },
  };
}

export function createScriptOperations(host: FlowHost): ScriptOperations {
  const { board } = host;

  return {
    async writeScript(projectId, instruction) {
      const project = latestProject(host, projectId);
      const ai = project.templateId === "ai";
      if (!ai && project.beats.length === 0) {
        throw pageError("invalid_request", t.noBeats, { hint: t.noBeatsHint });
      }
      const ask = instruction?.trim() || undefined;
      const abort = new AbortController();
      const jobId = board.start({
        kind: "script",
        projectId,
        label: ask ? t.labelWithInstruction : t.label,
        phase: "writing",
        abort,
      });
      const { request, beats } = scriptWriting(project, channelOf(host, project), ask);
      // The draft shows the sections being written: the structure, or three placeholders that
      // grow with the sections the AI streams when it chooses the structure itself.
      const draftBeats = ai ? placeholderBeats(3) : beats;
      const base = scriptForBeats(draftBeats, ai ? [] : project.script).map((line) => ({
        ...line,
        writing: true,
      }));
      const publish = throttle((draft: ScriptLine[]) => {
        if (board.getView().jobs[jobId]?.status === "running") {
          board.setScriptDraft(projectId, draft);
        }
      }, DRAFT_MS);
      board.setScriptDraft(projectId, base);

      await runJob(board, jobId, async () => {
        const result = await writeScriptStep(request, {
          signal: abort.signal,
          onText: (text) => {
            board.progress(jobId, {
              pct: streamedProgress(5, 90, text.length),
              message: streamedMessage(text.length),
            });
            const preview = scriptPreview(text, draftBeats);
            const texts = new Map(preview.beats.map((entry) => [entry.beat.id, entry.text]));
            let lines = base;
            if (ai && preview.beats.length > base.length) {
              lines = scriptForBeats(placeholderBeats(preview.beats.length)).map((line) => ({
                ...line,
                writing: true,
              }));
            }
            publish(lines.map((line) => ({ ...line, text: texts.get(line.beatId) ?? line.text })));
          },
          onMode: (streaming) => {
            if (!streaming) board.progress(jobId, { message: thFlow.streaming.local });
          },
        });
        board.throwIfCancelled(jobId);
        const structure = ai && result.structure ? result.structure : beats;
        const byBeat = new Map(result.beats.map((entry) => [entry.beatId, entry]));
        const script = scriptForBeats(structure).map((line) => {
          const written = byBeat.get(line.beatId);
          const next: ScriptLine = { ...line, text: written?.text ?? "" };
          if (written?.onScreenText) next.meta = written.onScreenText;
          return next;
        });
        changeProject(
          host,
          projectId,
          (p) => {
            const next: Project = { ...p, beats: structure, script };
            if (ai) next.aiBeats = true;
            if ((p.title === t.newProjectTitle || p.title.trim() === "") && result.title) {
              next.title = result.title;
            }
            if (p.step <= 1) next.status = { text: t.ready, tone: "blue" };
            return next;
          },
          { history: true, label: ask ? t.committedWithInstruction : t.committed },
        );
        return { value: undefined, message: result.warnings.join(" · ") };
      });
      publish.cancel();
      board.setScriptDraft(projectId, null);
    },

    async reviseBeat(projectId, beatId, instruction) {
      const project = latestProject(host, projectId);
      const beat = project.beats.find((entry) => entry.id === beatId);
      if (!beat) return;
      const line = project.script.find((entry) => entry.beatId === beatId);
      const abort = new AbortController();
      const jobId = board.start({
        kind: "script-revise",
        projectId,
        label: t.reviseLabel(beat.label),
        target: beatId,
        abort,
      });
      const channel = channelOf(host, project);
      // A length in the instruction is the section's new length: the AI writes to it instead of
      // the section's old budget, and the other sections share what is left of the total.
      const asked = readLengthSec(instruction, "part");
      await runJob(board, jobId, async () => {
        const labelOf = new Map(project.beats.map((entry) => [entry.id, entry.label]));
        const result = await rewriteBeat(
          {
            context: channelContext(channel, project, null, {
              rules: true,
              brief: true,
              brand: true,
            }),
            beat: asked === null ? beat : { ...beat, durationSec: Math.round(asked) },
            text: line?.text ?? "",
            instruction,
            neighbours: project.script
              .filter((entry) => entry.beatId !== beatId)
              .map((entry) => ({ label: labelOf.get(entry.beatId) ?? "", text: entry.text })),
            bannedTerms: projectBannedTerms(channel, project),
          },
          { signal: abort.signal },
        );
        board.throwIfCancelled(jobId);
        changeProject(
          host,
          projectId,
          (p) => {
            const seconds = asked ?? result.durationSec;
            const beats =
              seconds !== undefined ? withBeatLength(p.beats, beatId, seconds) : p.beats;
            const script = scriptForBeats(beats, p.script).map((entry) =>
              entry.beatId === beatId
                ? {
                    ...entry,
                    text: result.text,
                    tone: beatTone(beat.kind),
                    ...(result.onScreenText ? { meta: result.onScreenText } : {}),
                  }
                : entry,
            );
            return { ...p, beats, script };
          },
          { history: true, label: t.revised(beat.label) },
        );
        return { value: undefined, message: result.reply };
      });
    },
  };
}
