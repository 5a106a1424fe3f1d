// Media, render, dubbing and speech-to-text commands, one function each. The replies of the
// commands whose handlers register a reply type are typed by the generated module
// (commands.gen.ts) and re-exported here; the others' are still written beside their function.
import type {
  AudioStats,
  ColorSampleReply,
  CommandReplies,
  DubPiece,
  DubResult,
  Edl,
  EngineInfo,
  LookImport,
  MediaInfo,
  ProxyUsage,
  RenderOptions,
  RenderResult,
  SpeechEnergy,
  SrtCue,
  SttStatus,
  VisualScan,
} from "./commands.gen";
import { invoke } from "./invoke";
import { checkReply, z } from "./reply";

export type {
  AudioStats,
  DubPiece,
  DubResult,
  Edl,
  EngineInfo,
  ImportItem,
  MediaInfo,
  ProxyReply,
  ProxyUsage,
  Range,
  RenderOptions,
  RenderResult,
  SourceCheck,
  SourceEntry,
  SpeechEnergy,
  SrtCue,
  SttGpuStatus,
  SttModelStatus,
  SttPackStatus,
  SttRunStats,
  SttStatus,
  ToolLocation,
  Transcript,
  TranscriptWord,
  VisualScan,
} from "./commands.gen";

// ---------------------------------------------------------------------------------------------
// Engine

export function mediaEngineInfo(): Promise<EngineInfo> {
  return invoke("media_engine_info");
}

let engineInfoPromise: Promise<EngineInfo> | undefined;

/** Asks once per run; a failed answer is forgotten so that the next caller asks again. */
export function mediaEngineInfoCached(): Promise<EngineInfo> {
  if (!engineInfoPromise) {
    const pending = mediaEngineInfo();
    engineInfoPromise = pending;
    pending.catch(() => {
      if (engineInfoPromise === pending) engineInfoPromise = undefined;
    });
  }
  return engineInfoPromise;
}

// ---------------------------------------------------------------------------------------------
// Sources

export function mediaProbe(path: string): Promise<MediaInfo> {
  return invoke("media_probe", { path });
}

export function mediaProjectThumb(
  projectDir: string,
  video: string | null,
  at: number | null,
): Promise<string | null> {
  return invoke("media_project_thumb", { projectDir, video, at });
}

// ---------------------------------------------------------------------------------------------
// Render and analysis

// The flows keep a render's figures in the clip's render record, found by its file.
const renderedFile = z.string().check(z.minLength(1));

export function mediaRender(
  projectDir: string,
  edl: Edl,
  outPath: string,
  options: RenderOptions,
  jobId: string,
): Promise<RenderResult> {
  return invoke("media_render", { projectDir, edl, outPath, options, jobId }).then((result) => {
    checkReply("media_render", renderedFile, result.outPath);
    return result;
  });
}

export function mediaProxyUsage(): Promise<ProxyUsage> {
  return invoke("media_proxy_usage");
}

export function mediaProxyClear(): Promise<ProxyUsage> {
  return invoke("media_proxy_clear");
}

// The shake analysis: whether the correction applies, the measured shake, the zoom the
// correction needs (the back end keeps it within 1 to 1.1; anything else would crop the picture
// away) and whether the whole clip was read.
const stabilizeRanges = z.looseObject({
  shake: z.number().check(z.gte(0)),
  zoom: z.number().check(z.gte(1), z.lte(1.1)),
});
export type StabilizeResult = CommandReplies["media_stabilize"];

export function mediaStabilize(
  projectDir: string,
  hash: string,
  mode: "auto" | "on",
  jobId: string,
): Promise<StabilizeResult> {
  return invoke("media_stabilize", { projectDir, hash, mode, jobId }).then((result) => {
    checkReply("media_stabilize", stabilizeRanges, result);
    return result;
  });
}

export function mediaVisualScan(
  projectDir: string,
  hash: string,
  jobId: string,
): Promise<VisualScan> {
  return invoke("media_visual_scan", { projectDir, hash, jobId });
}

export function mediaSpeechEnergy(
  projectDir: string,
  hash: string,
  jobId: string,
): Promise<SpeechEnergy> {
  return invoke("media_speech_energy", { projectDir, hash, jobId });
}

export function mediaAudioStats(
  projectDir: string,
  path: string,
  durationSec: number,
  jobId: string,
): Promise<AudioStats> {
  return invoke("media_audio_stats", { projectDir, path, durationSec, jobId });
}

/** Sets the job's cancel flag; answers whether a job of that id was running. */
export function mediaCancel(jobId: string): Promise<boolean> {
  return invoke("media_cancel", { jobId });
}

export function mediaPreviewFrame(path: string, t: number, width = 640): Promise<string> {
  return invoke("media_preview_frame", { path, t, width });
}

/** The reply of `media_build_dub`. */
export type BuiltDub = DubResult;

/** Mixes the spoken lines into the one dub track the render reads (a job: progress, cancel). */
export function mediaBuildDub(
  projectDir: string,
  pieces: readonly DubPiece[],
  totalSec: number,
  outPath: string,
  jobId: string,
): Promise<DubResult> {
  return invoke("media_build_dub", { projectDir, pieces, totalSec, outPath, jobId });
}

export async function mediaWriteSrt(cues: readonly SrtCue[], outPath: string): Promise<void> {
  await invoke("media_write_srt", { cues, outPath });
}

// The id names a file in the looks folder and ends up in render settings: only the 32-digit form.
// The preview is what the page draws the look with: three 17-point curves and a colour matrix
// (their sizes are checked where the channel's looks are read).
const lookNames = z.looseObject({
  id: z.string().check(z.regex(/^[0-9a-f]{32}$/)),
  name: z.string().check(z.maxLength(200)),
});
export type ImportedLut = LookImport;

export function colorLutImport(path: string): Promise<ImportedLut> {
  return invoke("color_lut_import", { path }).then((look) => {
    checkReply("color_lut_import", lookNames, look);
    return look;
  });
}

export type ColorSample = ColorSampleReply;

export function mediaColorSample(samples: { path: string; at: number }[]): Promise<ColorSample> {
  return invoke("media_color_sample", { samples });
}

export function mediaVoiceFxPreview(
  path: string,
  start: number,
  duration: number,
  effect: string,
): Promise<string> {
  return invoke("media_voice_fx_preview", { path, start, duration, effect });
}

// ---------------------------------------------------------------------------------------------
// Speech-to-text engine and models

export function sttStatus(): Promise<SttStatus> {
  return invoke("stt_status");
}

export function sttSetEngine(engine: SttStatus["engine"]): Promise<SttStatus> {
  return invoke("stt_set_engine", { engine });
}

export function sttSetModel(id: string): Promise<SttStatus> {
  return invoke("stt_set_model", { id });
}

export function sttSetGpu(enabled: boolean): Promise<SttStatus> {
  return invoke("stt_set_gpu", { enabled });
}

export function sttDownloadModel(id: string, jobId: string): Promise<SttStatus> {
  return invoke("stt_download_model", { id, jobId });
}

export function sttDeleteModel(id: string): Promise<SttStatus> {
  return invoke("stt_delete_model", { id });
}
