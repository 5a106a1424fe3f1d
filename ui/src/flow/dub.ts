// Dubbing a clip: translating it, and rendering a size of it in the dub's language.
//
// The translation cuts the spoken ranges into timed segments, each translated within the length
// its slot allows, with the on-screen headline. The dub keeps the segments, the headline and the
// storyboard they were made from; a voice track built for an older translation no longer
// matches, so it goes.
//
// The render voices the translation, mixes it into one track that replaces the speaker, draws
// the translated captions and renders the cut with both; the file and its facts live in the dub.
import { pageError } from "../bridge/errors";
import { filesEnsureDir } from "../bridge/files";
import { mediaBuildDub, mediaProbe, mediaRender } from "../bridge/media";
import { type VoiceProvider, voiceSynthesize } from "../bridge/voice";
import { thDub } from "../i18n/thDub";
import { thEdit } from "../i18n/thEdit";
import { thFlow } from "../i18n/thFlow";
import { thRender } from "../i18n/thRender";
import { channelContext } from "../lib/ai/context";
import { effectiveSettings } from "../lib/ai/effective";
import { needsSpans, renderCaptions } from "../lib/captions";
import { manualCutsOf } from "../lib/cut";
import {
  dubCaptionCue,
  dubCaptionLook,
  dubCaptions,
  dubFontStack,
  dubGlossary,
  dubImageClipId,
  dubLanguage,
  dubName,
  dubSegments,
  type DubLanguage,
  type DubPlacement,
  type DubSegment,
  type DubWord,
  freeTextBudget,
  storyboardFingerprint,
  type DubBackEnd,
  synthesizeDub,
  translateDub,
} from "../lib/dub";
import { assembleFootage, edlTotal, reviewEdl, summarizeReview } from "../lib/edl";
import { rangeWordGroups } from "../lib/edl/footage";
import { estimateSpeech } from "../lib/edl/voiceover";
import { dubOf, type DubRecord, withDub } from "../lib/dub/record";
import { editClip } from "../lib/project/clipEdit";
import { finishKey } from "../lib/finish";
import {
  renderLength,
  outputPlan,
  renderOutputPath,
  renderSettingsKey,
  renderSummary,
  scenePlansOf,
} from "../lib/output";
import type { Ratio, Transcript } from "../lib/project/types";
import { markCutWordsAsSpacing } from "../lib/review";
import { captionLook } from "../lib/style";
import { runJob } from "./board";
import { changeProject, channelOf, type FlowHost, latestProject, projectFolder } from "./host";
import { shownPhase } from "./render";
import { renderedFile, startRenderJob, type RenderPending } from "./renderJob";
import { runningJobOf } from "./tracker";
import type { CachedTranscript } from "./transcription";

const t = thFlow.dub;
/** The headline's id among the segments sent to the translation. */
const HOOK_ID = "hook";

export interface DubOperations {
  /** Translates the clip into the language (one run per clip and language at a time). */
  translateDub(projectId: string, clipId: string, lang: string): Promise<void>;
}

/** The voice a dub speaks with. */
export interface DubVoice {
  provider: VoiceProvider;
  voiceId: string;
  voiceName?: string;
}

/** The job target of a dub's render of one size. */
export const dubRenderTarget = (clipId: string, ratio: string, lang: string) =>
  `${clipId}:${ratio}:${lang}`;

// Shares of the bar: voicing the lines, then drawing the captions, then the back end's render.
const VOICED_PCT = 25;
const CAPTIONED_PCT = 30;

/** The dub's voice when it names one the back end can speak with. */
function dubVoiceOf(dub: DubRecord): DubVoice | undefined {
  const voice = dub.voice;
  const provider = voice?.provider;
  if ((provider !== "elevenlabs" && provider !== "gemini") || !voice?.voiceId?.trim()) return;
  return {
    provider,
    voiceId: voice.voiceId.trim(),
    ...(voice.voiceName ? { voiceName: voice.voiceName } : {}),
  };
}

/**
 * Renders one size of a clip in a dub's language (a `render` job per clip, size and language).
 * The dub must be translated from the storyboard as it is now and have a voice; its track is
 * voiced and stored before the picture is rendered with it, so the exports can use it as well.
 */
export function createDubRender(
  host: FlowHost,
): (projectId: string, clipId: string, ratio: Ratio, lang: string) => Promise<void> {
  const { board } = host;
  const t = thFlow.dub;

  return async function renderDub(projectId, clipId, ratio, lang) {
    const target = dubRenderTarget(clipId, ratio, lang);
    if (runningJobOf(board.getView().jobs, projectId, "render", target)) return;
    const project = latestProject(host, projectId);
    const clip = project.clips.find((entry) => entry.id === clipId);
    if (!clip) throw pageError("not_found", thFlow.notFound);
    const language = dubLanguage(lang);
    const channel = channelOf(host, project);
    const abort = new AbortController();
    const job = startRenderJob(host, {
      projectId,
      label: thRender.job.label(
        language ? dubName(clip.title, language) : `${clip.title} (${lang})`,
        ratio,
      ),
      target,
      phase: "voice",
      status: t.renderStatus,
      abort,
      usage: true,
    });
    const { jobId } = job;
    let rendering = false;
    const following = board.follow(jobId, (progress) => {
      // The mix of the voice track reports under the same job; only the render moves the bar.
      if (!rendering) return;
      board.progress(jobId, {
        phase: shownPhase(progress.phase),
        pct: CAPTIONED_PCT + ((100 - CAPTIONED_PCT) * progress.pct) / 100,
        message: progress.message,
      });
    });
    try {
      if (!language) throw pageError("invalid_request", thDub.dub.unsupported(lang));
      if (!clip.board) throw pageError("not_ready", t.noBoard);
      const dub = dubOf(clip, lang);
      const segments = dub?.segments ?? [];
      if (!dub || !segments.some((segment) => segment.text?.trim())) {
        throw pageError("not_ready", t.notTranslated, { hint: t.notTranslatedHint });
      }
      const plans = scenePlansOf(clip);
      if (dub.basis !== storyboardFingerprint(plans)) {
        throw pageError("not_ready", t.boardChanged, { hint: t.boardChangedHint });
      }
      const voice = dubVoiceOf(dub);
      if (!voice) throw pageError("not_ready", t.noVoice);

      const plan = await outputPlan(project, channel ?? undefined, clip, ratio);
      board.throwIfCancelled(jobId);
      job.planned(plan.output);
      // The cut is checked before any voice is paid for.
      const { edl: cut } = assembleFootage({
        project,
        clip,
        ratio,
        output: plan.output,
        stabilizeDefault: channel?.style?.stabilize,
      });
      const total = Math.round(edlTotal(cut) * 1000) / 1000;
      const dir = await projectFolder(host, projectId);
      await filesEnsureDir(dir, `render/${clipId}`);
      board.throwIfCancelled(jobId);

      const lines = segments.filter((segment) => segment.text?.trim()).length;
      // Each line's voice, the mix and the render register the job's id anew.
      const commands: DubBackEnd = {
        synthesize: (request) => {
          following.nextCommand();
          return voiceSynthesize(request);
        },
        probe: mediaProbe,
        buildDub: (...args) => {
          following.nextCommand();
          return mediaBuildDub(...args);
        },
      };
      const voiced = await synthesizeDub(
        {
          projectDir: dir,
          clipId,
          lang: language.code,
          segments,
          totalSec: total,
          provider: voice.provider,
          voiceId: voice.voiceId,
          modelId: dub.model ?? null,
          style: dub.style ?? null,
          jobId,
          signal: abort.signal,
        },
        (message, done = 0, count = 1) =>
          board.progress(jobId, {
            phase: "voice",
            pct: (VOICED_PCT * done) / Math.max(1, count),
            message,
          }),
        commands,
      );
      board.throwIfCancelled(jobId);
      const voiceTrack = { path: voiced.path, placements: voiced.placements };
      changeProject(host, projectId, (p) =>
        editClip(p, clipId, (entry) =>
          withDub(entry, lang, (old) => ({ ...old!, lang, track: voiceTrack })),
        ),
      );
      board.progress(jobId, {
        phase: "captions",
        pct: VOICED_PCT,
        message: voiced.notes.join(" · "),
      });

      const settings = effectiveSettings(channel, project, clip);
      const mode = dub.captions === "dual" || dub.captions === "off" ? dub.captions : "translated";
      const captions =
        channel && settings.subtitles.value && mode !== "off"
          ? await drawDubCaptions({
              channel,
              theme: settings.theme.value,
              clipId,
              // Drawn at the output's own size: the render lays full-frame pictures as they are.
              frame: plan.frame,
              language,
              mode,
              placements: voiced.placements,
              segments,
              dir,
              fps: plan.output.fps,
              isCancelled: () => board.isCancelled(jobId),
              onProgress: (done, count) =>
                board.progress(jobId, {
                  pct: VOICED_PCT + ((CAPTIONED_PCT - VOICED_PCT) * done) / Math.max(1, count),
                  message: t.captionLines(done, count),
                }),
            })
          : { overlays: [], count: 0 };
      board.throwIfCancelled(jobId);

      const { edl: assembled } = assembleFootage({
        project,
        clip,
        ratio,
        output: plan.output,
        stabilizeDefault: channel?.style?.stabilize,
        captions: captions.overlays,
        dub: { file: voiced.path, originalGain: gainOf(dub.originalGain) },
      });
      const { edl, report } = reviewEdl(assembled);
      if (report.blocking) {
        const issue = report.issues.find((i) => i.level === "error")!;
        throw pageError("quality", issue.message, { hint: thEdit.review.blockingHint });
      }
      board.progress(jobId, { pct: CAPTIONED_PCT });
      board.throwIfCancelled(jobId);

      rendering = true;
      const outPath = renderOutputPath(dir, clipId, ratio, language.code);
      const check = summarizeReview(report);
      const kept: RenderPending["record"] = {
        captions: captions.count,
        settingsKey: renderSettingsKey(plan.output),
      };
      if (channel) kept.finishKey = finishKey(channel, clip);
      if (check) kept.check = check;
      job.launching({ clipId, ratio, lang, outPath, record: kept });
      following.nextCommand();
      const result = await mediaRender(dir, edl, outPath, { quality: "final" }, jobId);
      board.throwIfCancelled(jobId);

      const record = renderedFile(result, captions.count, renderSettingsKey(plan.output));
      if (channel) record.finishKey = finishKey(channel, clip);
      if (check) record.check = check;
      job.succeed(
        result,
        (p) =>
          editClip(p, clipId, (entry) =>
            withDub(entry, lang, (old) => ({
              ...old!,
              lang,
              renders: { ...((old?.renders as object | undefined) ?? {}), [ratio]: record },
            })),
          ),
        [
          captions.count ? t.captionCount(captions.count) : "",
          renderLength(result.duration),
          renderSummary(result, plan.output),
          ...plan.notes,
          t.voicedLines(lines),
          ...voiced.notes,
        ],
      );
    } catch (thrown) {
      job.fail(thrown);
    } finally {
      following.stop();
    }
  };
}

/** The stored level of the speaker under the dub, kept within 0–1 (none: silent). */
function gainOf(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0;
}

/** Draws the dub's captions in the channel's look, with the language's fonts before its own. */
async function drawDubCaptions(input: {
  channel: NonNullable<ReturnType<typeof channelOf>>;
  theme: unknown;
  clipId: string;
  frame: { width: number; height: number };
  language: DubLanguage;
  mode: "translated" | "dual";
  placements: readonly DubPlacement[];
  segments: readonly DubSegment[];
  dir: string;
  fps: number;
  isCancelled: () => boolean;
  onProgress: (done: number, total: number) => void;
}) {
  const { frame } = input;
  const subtitle = input.channel.style.subtitle;
  const cues = dubCaptions(
    input.placements,
    input.segments,
    input.language,
    input.mode,
    dubCaptionLook(subtitle, frame),
  ).map(dubCaptionCue);
  if (cues.length === 0) return { overlays: [], count: 0 };
  const base = captionLook(subtitle, input.theme, input.channel.style.brand?.color, frame);
  // The translation has no word timings and no pop words: no emphasis, no word-by-word motion.
  const look = {
    ...base,
    family: dubFontStack(base.family, input.language),
    emphasis: "none" as const,
  };
  if (needsSpans(look)) delete look.animation;
  const overlays = await renderCaptions({
    clipId: dubImageClipId(input.clipId, input.language.code),
    cues,
    frame,
    pops: [],
    look,
    fps: input.fps,
    projectDir: input.dir,
    isCancelled: input.isCancelled,
    onProgress: input.onProgress,
  });
  return { overlays, count: cues.length };
}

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
        changeProject(host, projectId, (p) =>
          editClip(p, clipId, (entry) =>
            withDub(entry, lang, (old) => {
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
            }),
          ),
        );
        const done = translated.filter((segment) => segment.text.trim() !== "").length;
        return {
          value: undefined,
          message: t.done(done, result.retried.length, result.warnings.length),
        };
      });
    },
  };
}
