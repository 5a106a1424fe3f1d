// Media, render, dubbing and speech-to-text commands, one function each, with their reply
// types.
import { invoke } from "./invoke";
import { checked, z } from "./reply";

export interface EngineInfo {
  ffmpeg: string | null;
  ffprobe: string | null;
  version: string | null;
  hasZscale: boolean;
  hasLibx264: boolean;
  hasLibx265: boolean;
  [more: string]: unknown;
}

export interface MediaInfo {
  path: string;
  duration: number;
  width: number;
  height: number;
  codedWidth: number;
  codedHeight: number;
  rotation: number;
  orientation: string;
  fps: number;
  hasVideo: boolean;
  hasAudio: boolean;
  videoCodec: string | null;
  audioCodec: string | null;
  pixFmt: string | null;
  colorTransfer: string | null;
  hdr: boolean;
  audioSampleRate: number | null;
  audioChannels: number | null;
  formatName: string;
  size: number;
  bitRate: number | null;
  [more: string]: unknown;
}

export interface ImportedMedia {
  hash: string;
  path: string;
  originalPath: string;
  info: MediaInfo;
  poster: string | null;
  filmstrip: string | null;
  transcribed: boolean;
}

export interface ImportResult {
  ok: boolean;
  path: string;
  media?: ImportedMedia;
  error?: { code: string; message: string };
}

export interface TranscriptWord {
  text: string;
  start: number;
  end: number;
  type: string;
  speaker: string | null;
}

export interface Transcript {
  language: string;
  duration: number;
  model: string;
  prompt: string | null;
  words: TranscriptWord[];
}

export interface EdlRange {
  source: string;
  start: number;
  end: number;
  [more: string]: unknown;
}

export interface Edl {
  version: 1;
  sources: unknown;
  ranges: EdlRange[];
  output: { width: number; height: number; fps: number; [more: string]: unknown };
  [more: string]: unknown;
}

export interface RenderResult {
  outPath: string;
  duration: number;
  expectedDuration: number;
  width: number;
  height: number;
  size: number;
  fps: number;
  videoCodec: string;
  bitRate?: number;
  introDuration?: number;
}

export interface ProxyUsage {
  files: number;
  bytes: number;
  capBytes: number;
}

// ---------------------------------------------------------------------------------------------
// Engine

export function mediaEngineInfo(): Promise<EngineInfo> {
  return invoke("media_engine_info") as Promise<EngineInfo>;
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
  return invoke("media_probe", { path }) as Promise<MediaInfo>;
}

export function mediaImport(
  projectDir: string,
  paths: string[],
  jobId: string,
): Promise<ImportResult[]> {
  return invoke("media_import", { projectDir, paths, jobId }) as Promise<ImportResult[]>;
}

export interface SourceCheck {
  hash: string;
  status: "ok" | "missing";
  media?: ImportedMedia;
}

export function mediaCheckSources(projectDir: string): Promise<SourceCheck[]> {
  return invoke("media_check_sources", { projectDir }) as Promise<SourceCheck[]>;
}

export function mediaRelink(
  projectDir: string,
  hash: string,
  newPath: string,
): Promise<{ path: string; originalPath: string }> {
  return invoke("media_relink", { projectDir, hash, newPath }) as Promise<{
    path: string;
    originalPath: string;
  }>;
}

export async function mediaAllowProject(projectDir: string): Promise<void> {
  await invoke("media_allow_project", { projectDir });
}

export function mediaProjectThumb(
  projectDir: string,
  video: string | null,
  at: number | null,
): Promise<string | null> {
  return invoke("media_project_thumb", { projectDir, video, at }) as Promise<string | null>;
}

// ---------------------------------------------------------------------------------------------
// Transcription

export interface TranscribeOptions {
  language?: string;
  force?: boolean;
  engine?: string | null;
  prompt?: string | null;
}

export function mediaTranscribe(
  projectDir: string,
  hash: string,
  jobId: string,
  options: TranscribeOptions = {},
): Promise<Transcript> {
  return invoke("media_transcribe", {
    projectDir,
    hash,
    language: options.language ?? "th",
    force: options.force ?? false,
    jobId,
    engine: options.engine ?? null,
    prompt: options.prompt ?? null,
  }) as Promise<Transcript>;
}

// ---------------------------------------------------------------------------------------------
// Render and analysis

export function mediaRender(
  projectDir: string,
  edl: Edl,
  outPath: string,
  options: Record<string, unknown>,
  jobId: string,
): Promise<RenderResult> {
  return invoke("media_render", {
    projectDir,
    edl,
    outPath,
    options,
    jobId,
  }) as Promise<RenderResult>;
}

export interface ProxyResult {
  path: string;
  cached: boolean;
  tier: "quick" | "full";
}

export function mediaProxy(
  projectDir: string,
  hash: string,
  jobId: string,
  tier: "quick" | "full" = "full",
  foreground = false,
): Promise<ProxyResult> {
  return invoke("media_proxy", {
    projectDir,
    hash,
    jobId,
    tier,
    foreground,
  }) as Promise<ProxyResult>;
}

export function mediaProxyUsage(): Promise<ProxyUsage> {
  return invoke("media_proxy_usage") as Promise<ProxyUsage>;
}

export function mediaProxyClear(): Promise<ProxyUsage> {
  return invoke("media_proxy_clear") as Promise<ProxyUsage>;
}

export interface StabilizeResult {
  apply: boolean;
  shake: number;
  zoom: number;
  full: boolean;
}

export function mediaStabilize(
  projectDir: string,
  hash: string,
  mode: "auto" | "on",
  jobId: string,
): Promise<StabilizeResult> {
  return invoke("media_stabilize", { projectDir, hash, mode, jobId }) as Promise<StabilizeResult>;
}

export function mediaVisualScan(
  projectDir: string,
  hash: string,
  jobId: string,
): Promise<{ samples: unknown[] }> {
  return invoke("media_visual_scan", { projectDir, hash, jobId }) as Promise<{
    samples: unknown[];
  }>;
}

export interface SpeechEnergy {
  hopSec: number;
  db: string;
  zcr?: string;
}

export function mediaSpeechEnergy(
  projectDir: string,
  hash: string,
  jobId: string,
): Promise<SpeechEnergy> {
  return invoke("media_speech_energy", { projectDir, hash, jobId }) as Promise<SpeechEnergy>;
}

export interface AudioStats {
  lufs: number;
  truePeak: number;
  noiseFloor: number;
  flatFactor: number;
}

export function mediaAudioStats(
  projectDir: string,
  path: string,
  durationSec: number,
  jobId: string,
): Promise<AudioStats> {
  return invoke("media_audio_stats", {
    projectDir,
    path,
    durationSec,
    jobId,
  }) as Promise<AudioStats>;
}

/** Sets the job's cancel flag; answers whether a job of that id was running. */
export function mediaCancel(jobId: string): Promise<boolean> {
  return invoke("media_cancel", { jobId }).then(checked("media_cancel", z.boolean()));
}

export function mediaPreviewFrame(path: string, t: number, width = 640): Promise<string> {
  return invoke("media_preview_frame", { path, t, width }) as Promise<string>;
}

export interface DubPiece {
  file: string;
  at: number;
  tempo: number;
  maxDur: number;
}

export function mediaBuildDub(
  projectDir: string,
  pieces: DubPiece[],
  totalSec: number,
  outPath: string,
  jobId: string,
): Promise<{ outPath: string; duration: number; pieces: number }> {
  return invoke("media_build_dub", { projectDir, pieces, totalSec, outPath, jobId }) as Promise<{
    outPath: string;
    duration: number;
    pieces: number;
  }>;
}

export interface SrtCue {
  start: number;
  end: number;
  text: string;
}

export async function mediaWriteSrt(cues: SrtCue[], outPath: string): Promise<void> {
  await invoke("media_write_srt", { cues, outPath });
}

export function colorLutImport(path: string): Promise<{ id: string; name: string }> {
  return invoke("color_lut_import", { path }) as Promise<{ id: string; name: string }>;
}

export interface ColorSample {
  brightness: number;
  contrast: number;
  saturation: number;
  warmth: number;
}

export function mediaColorSample(samples: { path: string; at: number }[]): Promise<ColorSample> {
  return invoke("media_color_sample", { samples }) as Promise<ColorSample>;
}

export function mediaVoiceFxPreview(
  path: string,
  start: number,
  duration: number,
  effect: string,
): Promise<string> {
  return invoke("media_voice_fx_preview", { path, start, duration, effect }) as Promise<string>;
}

// ---------------------------------------------------------------------------------------------
// Speech-to-text engine and models

export interface SttModelStatus {
  id: string;
  name: string;
  note: string;
  sizeMb: number;
  installed: boolean;
  recommended: boolean;
  downloading: boolean;
  partialMb: number;
}

export interface SttStatus {
  engine: "auto" | "whisper" | "elevenlabs";
  effective: "whisper" | "elevenlabs" | null;
  hasElevenlabsKey: boolean;
  selectedModel: string | null;
  model: string | null;
  models: SttModelStatus[];
  packs: unknown[];
  gpu: {
    available: boolean;
    kind: string | null;
    name: string | null;
    enabled: boolean;
    active: boolean;
    needsPack: boolean;
  };
  binaryOk: boolean;
  binarySource: string | null;
  whisperCpp: string;
  whisperReady: boolean;
  threads: number;
  modelsDir: string;
  freeMb: number | null;
  lastRun: unknown;
}

export function sttStatus(): Promise<SttStatus> {
  return invoke("stt_status") as Promise<SttStatus>;
}

export function sttSetEngine(engine: SttStatus["engine"]): Promise<SttStatus> {
  return invoke("stt_set_engine", { engine }) as Promise<SttStatus>;
}

export function sttSetModel(id: string): Promise<SttStatus> {
  return invoke("stt_set_model", { id }) as Promise<SttStatus>;
}

export function sttSetGpu(enabled: boolean): Promise<SttStatus> {
  return invoke("stt_set_gpu", { enabled }) as Promise<SttStatus>;
}

export function sttDownloadModel(id: string, jobId: string): Promise<SttStatus> {
  return invoke("stt_download_model", { id, jobId }) as Promise<SttStatus>;
}

export function sttDeleteModel(id: string): Promise<SttStatus> {
  return invoke("stt_delete_model", { id }) as Promise<SttStatus>;
}
