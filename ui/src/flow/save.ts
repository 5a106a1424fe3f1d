// Saving a clip out of the project: the MP4 of a rendered size (a `save` job copying the file to
// where the user chose) and its subtitles as SubRip. Both only inside the app, where files can
// be written; the name proposed is the clip's title made safe for every file system.
import { editClip } from "../lib/project/clipEdit";
import { saveDialog } from "../bridge/dialog";
import { pageError } from "../bridge/errors";
import { filesCopyOut } from "../bridge/files";
import { mediaWriteSrt } from "../bridge/media";
import { thFlow } from "../i18n/thFlow";
import { track } from "../lib/analytics";
import { dubCaptions, dubLanguage } from "../lib/dub";
import { dubOf } from "../lib/dub/record";
import { footageCaptions } from "../lib/edl/footage";
import { voiceoverCaptions } from "../lib/edl/voiceover";
import type { Channel, Clip, Project, Ratio, RenderRecord, Transcript } from "../lib/project/types";
import { ratioFrame } from "../lib/style";
import { cueStyle } from "../lib/thai/cues";
import { cutToLimit } from "../lib/thai/graphemes";
import type { SubtitleCue } from "../lib/thai/types";
import { changeProject, channelOf, type FlowHost, latestProject, projectFolder } from "./host";
import type { CachedTranscript } from "./transcription";

const t = thFlow.save;

export interface SaveOperations {
  /** Copies the size's render (or its dub's) to a file the user picks; the path, or null. */
  saveRender(
    projectId: string,
    clipId: string,
    ratio: Ratio,
    lang?: string,
  ): Promise<string | null>;
  /** Writes the clip's subtitles (or a dub's translated ones) as SRT; the path, or null. */
  saveSrt(projectId: string, clipId: string, ratio: Ratio, lang?: string): Promise<string | null>;
}

// Characters no file system on the user's side takes in a name.
const FORBIDDEN = /[\\/:*?"<>|]+/g;

/**
 * `<title>_<ratio with x>[_<lang>].<ext>`; "clip" for a title with nothing left. The title is cut
 * between whole characters, so a Thai syllable at the limit never loses its marks in the name.
 */
export function saveFileName(title: string, ratio: string, ext: string, lang?: string): string {
  const clean =
    cutToLimit(title.replace(FORBIDDEN, " ").replace(/\s+/g, " ").trim(), 60).trim() || "clip";
  return `${clean}_${ratio.replace(/:/g, "x")}${lang ? `_${lang}` : ""}.${ext}`;
}

function clipOf(project: Project, clipId: string): Clip {
  const clip = project.clips.find((entry) => entry.id === clipId);
  if (!clip) throw pageError("not_found", t.noRender);
  return clip;
}

const renderOf = (clip: Clip, ratio: Ratio, lang?: string): RenderRecord | undefined =>
  lang ? dubOf(clip, lang)?.renders?.[ratio] : clip.renders?.[ratio];

const withRender = (
  clip: Clip,
  ratio: Ratio,
  lang: string | undefined,
  change: (render: RenderRecord) => RenderRecord,
): Clip => {
  if (!lang) {
    const render = clip.renders?.[ratio];
    return render ? { ...clip, renders: { ...clip.renders, [ratio]: change(render) } } : clip;
  }
  return {
    ...clip,
    dubs: clip.dubs?.map((dub) => {
      const render = dub.lang === lang ? dub.renders?.[ratio] : undefined;
      return render ? { ...dub, renders: { ...dub.renders, [ratio]: change(render) } } : dub;
    }),
  };
};

const r3 = (n: number) => Math.round(n * 1000) / 1000;

/** The clip's subtitle cues on the output timeline before any intro. */
async function clipCues(
  channel: Channel,
  clip: Clip,
  ratio: Ratio,
  lang: string | undefined,
  transcripts: () => Promise<Record<string, CachedTranscript>>,
): Promise<{ start: number; end: number; text: string }[]> {
  if (lang) {
    const dub = dubOf(clip, lang);
    const language = dubLanguage(lang);
    if (!dub?.track?.placements || !language) throw pageError("not_ready", t.noDubVoice);
    const subtitle = channel.style.subtitle;
    const frame = ratioFrame(ratio);
    const style = cueStyle({
      lineBreak: subtitle.lineBreak,
      frameWidth: frame.width,
      frameHeight: frame.height,
      size: subtitle.size,
      singleLine: subtitle.singleLine === true,
    });
    const mode = dub.captions === "dual" ? "dual" : "translated";
    return dubCaptions(dub.track.placements, dub.segments ?? [], language, mode, {
      lineChars: style.maxLineChars,
      lines: style.maxLines,
      targetChars: style.targetChars,
    }).map((caption) => ({
      start: caption.start,
      end: caption.end,
      text: caption.second ? `${caption.text}\n${caption.second}` : caption.text,
    }));
  }
  const joined = (cue: SubtitleCue) => ({
    start: cue.start,
    end: cue.end,
    text: cue.lines.length > 0 ? cue.lines.join("\n") : cue.text,
  });
  if (!clip.board && clip.voiceover) {
    return voiceoverCaptions(clip.voiceover, channel, ratio).cues.map(joined);
  }
  if (!clip.board) return [];
  const loaded = await transcripts();
  const byId: Record<string, Transcript> = {};
  for (const [id, transcript] of Object.entries(loaded)) {
    byId[id] = {
      language: transcript.language ?? "th",
      duration: transcript.durationSec ?? 0,
      words: transcript.words,
    };
  }
  return footageCaptions(clip, channel, ratio, byId).cues.map(joined);
}

export function createSaveOperations(
  host: FlowHost,
  loadTranscripts: (projectId: string) => Promise<Record<string, CachedTranscript>>,
): SaveOperations {
  const { board } = host;

  return {
    async saveRender(projectId, clipId, ratio, lang) {
      const clip = clipOf(latestProject(host, projectId), clipId);
      const render = renderOf(clip, ratio, lang);
      if (!render?.outPath) throw pageError("not_ready", t.noRender);
      if (!host.inShell) throw pageError("browser", t.appOnly);
      const dest = await saveDialog({
        title: t.mp4Title,
        defaultPath: saveFileName(clip.title, ratio, "mp4", lang),
        filters: [{ name: "MP4", extensions: ["mp4"] }],
      });
      if (!dest) return null;
      const jobId = board.start({
        kind: "save",
        projectId,
        label: t.label(clip.title, ratio),
        target: [clipId, ratio, lang].filter(Boolean).join(":"),
      });
      try {
        const dir = await projectFolder(host, projectId);
        await filesCopyOut(dir, render.outPath, dest);
        board.throwIfCancelled(jobId);
        changeProject(host, projectId, (p) => ({
          ...editClip(p, clipId, (entry) =>
            withRender(entry, ratio, lang, (old) => ({ ...old, savedTo: dest })),
          ),
          status: { text: t.exported, tone: "green" },
        }));
        board.succeed(jobId, t.saved(dest));
        track("export", { kind: "mp4" });
        return dest;
      } catch (error) {
        board.fail(jobId, error);
        throw error;
      }
    },

    async saveSrt(projectId, clipId, ratio, lang) {
      const project = latestProject(host, projectId);
      const clip = clipOf(project, clipId);
      const channel = channelOf(host, project);
      if (!channel) throw pageError("not_found", thFlow.notFound);
      if (!host.inShell) throw pageError("browser", t.appOnly);
      const cues = await clipCues(channel, clip, ratio, lang, () => loadTranscripts(projectId));
      if (cues.length === 0) throw pageError("not_ready", t.noCues);
      const dest = await saveDialog({
        title: t.srtTitle,
        defaultPath: saveFileName(clip.title, ratio, "srt", lang),
        filters: [{ name: t.srtFilter, extensions: ["srt"] }],
      });
      if (!dest) return null;
      // The file plays beside the render, whose intro comes first.
      const intro = renderOf(clip, ratio, lang)?.introSec ?? 0;
      await mediaWriteSrt(
        cues.map((cue) => ({
          start: r3(cue.start + intro),
          end: r3(cue.end + intro),
          text: cue.text,
        })),
        dest,
      );
      track("export", { kind: "srt" });
      return dest;
    },
  };
}
