// Proposing stories for a project: the transcripts are loaded, the footage is read, and the AI
// proposes the stories of the project's story mode (speech: the footage summary, then the story
// concepts; footage voice-over: the script montage or the voice-over concepts). The result is
// applied to the project in one step.
import { newJobId, pageError } from "../../bridge";
import { mediaTranscribe } from "../../bridge/mediaSources";
import { thAi } from "../../i18n/thAi";
import { projectBannedTerms } from "../ai/banned";
import { channelContext } from "../ai/context";
import { effectiveSettings } from "../ai/effective";
import { summarizeFootage } from "../aimedia/footage";
import type {
  Channel,
  FootageItem,
  Project,
  Ratio,
  StoryMode,
  StoryOption,
  Transcript,
} from "../project/types";
import { buildPhrases, fromBackendTranscript } from "../thai";
import { proposeFootageVo } from "./footageVo";
import { hookStyleOf } from "./hookStyles";
import { planScriptMontage, montageOption, DEFAULT_MONTAGE } from "./montage";
import { pictureClipOf, speakerPicture, speechFacts, type PictureClip } from "./pictures";
import { optionStoryMode, projectStoryMode } from "./storyStep";
import { proposeConcepts, type SpeechClip, type StoriesRunOptions } from "./stories";

export type ProposePhase = "transcripts" | "visuals" | "summary" | "concepts";

export interface ProposeInput {
  project: Project;
  channel: Channel | null | undefined;
  projectDir: string;
  /** What the creator asked for, when they asked for something. */
  request?: string;
  onPhase?: (phase: ProposePhase, pct: number) => void;
  signal?: AbortSignal;
  /** Reads a source's stored transcript (tests replace it). */
  loadTranscript?: (projectDir: string, hash: string) => Promise<Transcript>;
  run?: StoriesRunOptions;
}

export interface FootageNote {
  summary: string;
  issues: string[];
  beatHint?: string;
}

export interface Proposal {
  mode: StoryMode;
  options: StoryOption[];
  /** What the AI made of each speech clip (speech mode only). */
  notes: Map<string, FootageNote>;
  /** The job's closing line. */
  message: string;
  request?: string;
}

async function backEndTranscript(projectDir: string, hash: string): Promise<Transcript> {
  const reply = await mediaTranscribe(projectDir, hash, newJobId("stt"));
  return fromBackendTranscript(reply);
}

const isDone = (item: FootageItem): boolean =>
  item.transcriptStatus === "done" && !!item.media?.hash && item.sourceState !== "missing";

/** The stories of the project, from its footage. */
export async function proposeStories(input: ProposeInput): Promise<Proposal> {
  const { project, channel, projectDir, signal } = input;
  const load = input.loadTranscript ?? backEndTranscript;
  const phase = (name: ProposePhase, pct: number) => input.onPhase?.(name, pct);
  const ask = input.request?.trim() || undefined;
  const run: StoriesRunOptions = { ...input.run, ...(signal ? { signal } : {}) };

  phase("transcripts", 0);
  const speech: SpeechClip[] = [];
  const pictures: PictureClip[] = [];
  for (const item of project.footage) {
    if (signal?.aborted) break;
    const silent = item.visual?.kind === "visual" || item.transcriptStatus === "no-audio";
    if (!isDone(item) || silent) {
      if (item.media?.path && (silent || item.visual?.kind === "visual"))
        pictures.push(pictureClipOf(item));
      continue;
    }
    const transcript = await load(projectDir, item.media.hash);
    const kind = item.visual?.kindByUser
      ? item.visual.kind
      : speechFacts(transcript.words, item.media.durationSec).kind;
    if (kind === "visual") {
      pictures.push(pictureClipOf(item));
      continue;
    }
    speech.push({
      sourceId: item.id,
      name: item.name,
      phrases: buildPhrases(transcript.words, item.id),
      durationSec: transcript.duration || item.media.durationSec,
    });
  }
  if (signal?.aborted) throw pageError("cancelled", thAi.propose.cancelled);
  if (speech.every((clip) => clip.phrases.length === 0) && pictures.length === 0) {
    throw pageError("no_footage", thAi.propose.noFootage, { hint: thAi.propose.noFootageHint });
  }

  const settings = effectiveSettings(channel, project);
  const context = channelContext(channel, project, null, { rules: true, brief: true, brand: true });
  const target = settings.lengthSec.value === "auto" ? undefined : settings.lengthSec.value;
  const ratio: Ratio = project.brief.ratio ?? settings.ratios.value[0] ?? "9:16";
  const count = ask ? 2 : 3;
  const mode = projectStoryMode(project);
  const posterOf = new Map(project.footage.map((item) => [item.id, item.media?.poster]));
  const poster = (id: string) => posterOf.get(id) || undefined;
  const notes = new Map<string, FootageNote>();

  if (mode === "footage-vo") {
    phase("visuals", 5);
    const scriptLines = project.script.filter((line) => line.text.trim() !== "");
    if (scriptLines.length > 0 && project.scriptMontage) {
      phase("concepts", 55);
      const settingsOf = project.scriptMontage ?? DEFAULT_MONTAGE;
      const montage = await planScriptMontage(
        {
          script: project.script,
          beats: project.beats,
          clips: pictures,
          settings: settingsOf,
          context,
          bannedTerms: projectBannedTerms(channel, project),
        },
        run,
      );
      const option = montageOption(
        montage.plan,
        pictures,
        settingsOf,
        { title: project.title, topic: project.brief.topic, ratio },
        poster,
      );
      return {
        mode,
        options: [option],
        notes,
        message: thAi.propose.doneMontage,
        ...(ask ? { request: ask } : {}),
      };
    }
    const clips = [
      ...pictures,
      ...speech.map((clip) => ({
        ...pictureClipOf(project.footage.find((item) => item.id === clip.sourceId)!),
        ...speakerPicture(clip.phrases.map((p) => p.text).join(" ")),
      })),
    ];
    phase("concepts", 55);
    const result = await proposeFootageVo(
      {
        clips,
        speech,
        count,
        ...(target !== undefined ? { targetSec: target } : {}),
        totalClips: project.footage.length,
        hookStyle: hookStyleOf(settings.hookType.value),
        bannedTerms: projectBannedTerms(channel, project),
        context,
      },
      { ...run, ratio, poster },
    );
    return {
      mode,
      options: result.options,
      notes,
      message: thAi.propose.doneVoiceOver(result.options.length),
      ...(ask ? { request: ask } : {}),
    };
  }

  phase("summary", 15);
  const spoken = speech.filter((clip) => clip.phrases.length > 0);
  if (spoken.length > 0) {
    const summary = await summarizeFootage(
      { context, clips: spoken, fillers: channel?.rules?.fillerWords ?? [] },
      run,
    );
    for (const clip of summary.clips) {
      notes.set(clip.sourceId, {
        summary: clip.summary,
        issues: clip.issues,
        ...(clip.beatHint ? { beatHint: clip.beatHint } : {}),
      });
      const found = spoken.find((s) => s.sourceId === clip.sourceId);
      if (found)
        found.summary = {
          summary: clip.summary,
          bestTakePhraseIds: clip.bestTakePhraseIds,
          issues: clip.issues,
        };
    }
  }
  phase("concepts", 55);
  const scriptLeads = project.startMode === "script" || project.startMode === "pasted-script";
  const beatLabel = new Map(project.beats.map((beat) => [beat.id, beat.label]));
  const proposed = await proposeConcepts(
    {
      footage: spoken,
      visuals: pictures,
      structure: project.beats.map((beat) => ({
        label: beat.label,
        kind: beat.kind,
        durationSec: beat.durationSec,
      })),
      script: project.script
        .filter((line) => line.text.trim() !== "")
        .map((line) => ({ label: beatLabel.get(line.beatId) ?? line.beatId, text: line.text })),
      ...(target !== undefined ? { targetSec: target } : {}),
      fromScript: scriptLeads && project.script.some((line) => line.text.trim() !== ""),
      ...(ask ? { ask } : {}),
      count,
      totalClips: project.footage.length,
      coldOpen: settings.coldOpen.value,
      hookStyle: hookStyleOf(settings.hookType.value),
      context,
      fillers: channel?.rules?.fillerWords ?? [],
    },
    { ...run, ratio, poster },
  );
  phase("concepts", 95);
  return {
    mode,
    options: proposed.options,
    notes,
    message: thAi.propose.done(proposed.options.length),
    ...(ask ? { request: ask } : {}),
  };
}

/**
 * The project with a proposal: with a request the new options join the options of that mode
 * (none selected); otherwise they replace them and the first is selected. The project takes
 * the story mode, the status "เลือกเรื่อง" and at least the story step.
 */
export function applyProposal(project: Project, proposal: Proposal): Project {
  const others = project.storyOptions.filter((option) => {
    const mode = optionStoryMode(option);
    return mode !== undefined && mode !== proposal.mode;
  });
  const same = project.storyOptions.filter((option) => !others.includes(option));
  const fresh = proposal.request
    ? proposal.options.map((option) => ({ ...option, selected: false, ratios: [] }))
    : proposal.options;
  const taken = new Set(same.map((option) => option.id));
  const unique = proposal.request
    ? fresh.map((option) =>
        taken.has(option.id)
          ? { ...option, id: `${option.id}-${Date.now().toString(36)}` }
          : option,
      )
    : fresh;
  const footage = project.footage.map((item) => {
    const note = proposal.notes.get(item.id);
    if (!note) return item;
    const issues = note.issues.length > 0 ? ` · ${note.issues.join(" · ")}` : "";
    return {
      ...item,
      summary: note.summary,
      note: `${thAi.propose.summaryPrefix}${note.summary}${issues}`,
      ...(note.beatHint
        ? { beatTag: { text: note.beatHint, tone: item.beatTag?.tone ?? "plain" } }
        : {}),
    };
  });
  return {
    ...project,
    footage,
    storyMode: proposal.mode,
    storyOptions: proposal.request ? [...others, ...same, ...unique] : [...others, ...unique],
    status: { text: thAi.propose.status, tone: "blue" },
    step: Math.max(project.step, 3),
  };
}
