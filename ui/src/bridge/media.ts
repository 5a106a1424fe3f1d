// Media, render, dubbing and speech-to-text commands. Each function calls its command inside
// the shell and answers from page-local state with the same shape in a plain browser.
import { notDesktopError, notImportedError, pageError, unsupportedError } from "./errors";
import { invoke } from "./invoke";
import { isInShell } from "./internals";
import { cancelMockJob, runMockProgress } from "./jobs";
import { th } from "../i18n/th";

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

const GIB = 1024 * 1024 * 1024;
const MOCK_BYTES_PER_SECOND = 1_250_000;

// ---------------------------------------------------------------------------------------------
// Engine

const MOCK_ENGINE: EngineInfo = {
  ffmpeg: null,
  ffprobe: null,
  version: null,
  hasZscale: false,
  hasLibx264: false,
  hasLibx265: false,
};

export function mediaEngineInfo(): Promise<EngineInfo> {
  if (isInShell()) return invoke<EngineInfo>("media_engine_info");
  return Promise.resolve({ ...MOCK_ENGINE });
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

function mockInfo(path: string): MediaInfo {
  return {
    path,
    duration: 42,
    width: 1920,
    height: 1080,
    codedWidth: 1920,
    codedHeight: 1080,
    rotation: 0,
    orientation: "landscape",
    fps: 30,
    hasVideo: true,
    hasAudio: true,
    videoCodec: "h264",
    audioCodec: "aac",
    pixFmt: "yuv420p",
    colorTransfer: null,
    hdr: false,
    audioSampleRate: 48000,
    audioChannels: 2,
    formatName: "mov,mp4,m4a,3gp,3g2,mj2",
    size: 42 * MOCK_BYTES_PER_SECOND,
    bitRate: MOCK_BYTES_PER_SECOND * 8,
  };
}

/** A stable stand-in for a content hash: FNV-1a of the path, as 16 hex digits. */
function mockHash(text: string): string {
  let high = 0x811c9dc5;
  let low = 0x01000193;
  for (let i = 0; i < text.length; i += 1) {
    high = Math.imul(high ^ text.charCodeAt(i), 0x01000193) >>> 0;
    low = Math.imul(low ^ text.charCodeAt(text.length - 1 - i), 0x811c9dc5) >>> 0;
  }
  return high.toString(16).padStart(8, "0") + low.toString(16).padStart(8, "0");
}

export function mediaProbe(path: string): Promise<MediaInfo> {
  if (isInShell()) return invoke<MediaInfo>("media_probe", { path });
  return Promise.resolve(mockInfo(path));
}

export async function mediaImport(
  projectDir: string,
  paths: string[],
  jobId: string,
): Promise<ImportResult[]> {
  if (isInShell()) return invoke<ImportResult[]>("media_import", { projectDir, paths, jobId });
  await runMockProgress(jobId, ["probe", "thumbs", "audio"]);
  return paths.map((path) => {
    const hash = mockHash(path);
    return {
      ok: true,
      path,
      media: {
        hash,
        path: `${projectDir}/footage/${hash}`,
        originalPath: path,
        info: mockInfo(path),
        poster: null,
        filmstrip: null,
        transcribed: false,
      },
    };
  });
}

export interface SourceCheck {
  hash: string;
  status: "ok" | "missing";
  media?: ImportedMedia;
}

export function mediaCheckSources(projectDir: string): Promise<SourceCheck[]> {
  if (isInShell()) return invoke<SourceCheck[]>("media_check_sources", { projectDir });
  return Promise.resolve([]);
}

export function mediaRelink(
  projectDir: string,
  hash: string,
  newPath: string,
): Promise<{ path: string; originalPath: string }> {
  if (isInShell()) return invoke("media_relink", { projectDir, hash, newPath });
  return Promise.reject(notImportedError());
}

export async function mediaAllowProject(projectDir: string): Promise<void> {
  if (isInShell()) await invoke("media_allow_project", { projectDir });
}

export function mediaProjectThumb(
  projectDir: string,
  video: string | null,
  at: number | null,
): Promise<string | null> {
  if (isInShell()) return invoke<string | null>("media_project_thumb", { projectDir, video, at });
  return Promise.resolve(null);
}

// ---------------------------------------------------------------------------------------------
// Transcription

const MOCK_PROMPT_MAX = 220;

export interface TranscribeOptions {
  language?: string;
  force?: boolean;
  engine?: string | null;
  prompt?: string | null;
}

export async function mediaTranscribe(
  projectDir: string,
  hash: string,
  jobId: string,
  options: TranscribeOptions = {},
): Promise<Transcript> {
  const language = options.language ?? "th";
  const prompt = options.prompt ?? null;
  if (isInShell()) {
    return invoke<Transcript>("media_transcribe", {
      projectDir,
      hash,
      language,
      force: options.force ?? false,
      jobId,
      engine: options.engine ?? null,
      prompt,
    });
  }
  await runMockProgress(jobId, ["extract", "transcribe"]);
  const echoed =
    prompt === null
      ? null
      : prompt.split(/\s+/).filter(Boolean).join(" ").slice(0, MOCK_PROMPT_MAX);
  return {
    language,
    duration: 1.2,
    model: "mock",
    prompt: echoed,
    words: [
      { text: "สวัสดี", start: 0, end: 0.6, type: "word", speaker: null },
      { text: "ครับ", start: 0.6, end: 1.2, type: "word", speaker: null },
    ],
  };
}

// ---------------------------------------------------------------------------------------------
// Render and analysis

export async function mediaRender(
  projectDir: string,
  edl: Edl,
  outPath: string,
  options: Record<string, unknown>,
  jobId: string,
): Promise<RenderResult> {
  if (isInShell())
    return invoke<RenderResult>("media_render", { projectDir, edl, outPath, options, jobId });
  await runMockProgress(jobId, ["extract", "concat", "measure", "compose"]);
  const duration = edl.ranges.reduce((sum, range) => sum + Math.max(0, range.end - range.start), 0);
  return {
    outPath,
    duration,
    expectedDuration: duration,
    width: edl.output.width,
    height: edl.output.height,
    size: Math.round(duration * MOCK_BYTES_PER_SECOND),
    fps: edl.output.fps,
    videoCodec: "h264",
  };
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
  if (isInShell())
    return invoke<ProxyResult>("media_proxy", { projectDir, hash, jobId, tier, foreground });
  return Promise.reject(unsupportedError());
}

export function mediaProxyUsage(): Promise<ProxyUsage> {
  if (isInShell()) return invoke<ProxyUsage>("media_proxy_usage");
  return Promise.resolve({ files: 0, bytes: 0, capBytes: 5 * GIB });
}

export function mediaProxyClear(): Promise<ProxyUsage> {
  if (isInShell()) return invoke<ProxyUsage>("media_proxy_clear");
  return Promise.resolve({ files: 0, bytes: 0, capBytes: 5 * GIB });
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
  if (isInShell())
    return invoke<StabilizeResult>("media_stabilize", { projectDir, hash, mode, jobId });
  return Promise.reject(unsupportedError());
}

export function mediaVisualScan(
  projectDir: string,
  hash: string,
  jobId: string,
): Promise<{ samples: unknown[] }> {
  if (isInShell()) return invoke("media_visual_scan", { projectDir, hash, jobId });
  return Promise.reject(unsupportedError());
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
  if (isInShell()) return invoke<SpeechEnergy>("media_speech_energy", { projectDir, hash, jobId });
  return Promise.reject(unsupportedError());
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
  if (isInShell())
    return invoke<AudioStats>("media_audio_stats", { projectDir, path, durationSec, jobId });
  return Promise.reject(unsupportedError());
}

/** Sets the job's cancel flag; answers whether a job of that id was running. */
export function mediaCancel(jobId: string): Promise<boolean> {
  if (isInShell()) return invoke<boolean>("media_cancel", { jobId });
  return Promise.resolve(cancelMockJob(jobId));
}

export function mediaPreviewFrame(path: string, t: number, width = 640): Promise<string> {
  if (isInShell()) return invoke<string>("media_preview_frame", { path, t, width });
  const height = Math.round((width * 9) / 16);
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}">` +
    `<rect width="100%" height="100%" fill="#111827"/>` +
    `<text x="50%" y="50%" fill="#ffffff" font-size="${Math.round(height / 6)}" ` +
    `text-anchor="middle" dominant-baseline="middle">${t.toFixed(1)} s</text></svg>`;
  return Promise.resolve(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`);
}

export interface DubPiece {
  file: string;
  at: number;
  tempo: number;
  maxDur: number;
}

export async function mediaBuildDub(
  projectDir: string,
  pieces: DubPiece[],
  totalSec: number,
  outPath: string,
  jobId: string,
): Promise<{ outPath: string; duration: number; pieces: number }> {
  if (isInShell())
    return invoke("media_build_dub", { projectDir, pieces, totalSec, outPath, jobId });
  return { outPath, duration: totalSec, pieces: pieces.length };
}

export interface SrtCue {
  start: number;
  end: number;
  text: string;
}

export async function mediaWriteSrt(cues: SrtCue[], outPath: string): Promise<void> {
  if (isInShell()) await invoke("media_write_srt", { cues, outPath });
}

export function colorLutImport(path: string): Promise<{ id: string; name: string }> {
  if (isInShell()) return invoke("color_lut_import", { path });
  return Promise.reject(notDesktopError());
}

export interface ColorSample {
  brightness: number;
  contrast: number;
  saturation: number;
  warmth: number;
}

export function mediaColorSample(samples: { path: string; at: number }[]): Promise<ColorSample> {
  if (isInShell()) return invoke<ColorSample>("media_color_sample", { samples });
  return Promise.reject(notDesktopError());
}

export function mediaVoiceFxPreview(
  path: string,
  start: number,
  duration: number,
  effect: string,
): Promise<string> {
  if (isInShell())
    return invoke<string>("media_voice_fx_preview", { path, start, duration, effect });
  return Promise.reject(notDesktopError(true));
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

function initialMockStt(): SttStatus {
  return {
    engine: "auto",
    effective: null,
    hasElevenlabsKey: false,
    selectedModel: null,
    model: null,
    models: [
      {
        id: "large-v3-turbo-q5_0",
        name: th.stt.modelTurboCompressed,
        note: "",
        sizeMb: 574,
        installed: false,
        recommended: true,
        downloading: false,
        partialMb: 0,
      },
      {
        id: "large-v3-turbo",
        name: th.stt.modelTurboFull,
        note: "",
        sizeMb: 1625,
        installed: false,
        recommended: false,
        downloading: false,
        partialMb: 0,
      },
    ],
    packs: [],
    gpu: {
      available: false,
      kind: null,
      name: null,
      enabled: false,
      active: false,
      needsPack: false,
    },
    binaryOk: false,
    binarySource: null,
    whisperCpp: "",
    whisperReady: false,
    threads: 4,
    modelsDir: "",
    freeMb: null,
    lastRun: null,
  };
}

let mockStt = initialMockStt();

function mockSttSnapshot(): SttStatus {
  const installed = mockStt.models.find(
    (model) => model.installed && model.id === mockStt.selectedModel,
  );
  mockStt.model = installed
    ? installed.id
    : (mockStt.models.find((model) => model.installed)?.id ?? null);
  return structuredClone(mockStt);
}

/** Starts the mock speech-to-text state afresh (tests). */
export function resetMockStt(): void {
  mockStt = initialMockStt();
}

export function sttStatus(): Promise<SttStatus> {
  if (isInShell()) return invoke<SttStatus>("stt_status");
  return Promise.resolve(mockSttSnapshot());
}

export function sttSetEngine(engine: SttStatus["engine"]): Promise<SttStatus> {
  if (isInShell()) return invoke<SttStatus>("stt_set_engine", { engine });
  mockStt.engine = engine;
  return Promise.resolve(mockSttSnapshot());
}

export function sttSetModel(id: string): Promise<SttStatus> {
  if (isInShell()) return invoke<SttStatus>("stt_set_model", { id });
  mockStt.selectedModel = id;
  return Promise.resolve(mockSttSnapshot());
}

export function sttSetGpu(enabled: boolean): Promise<SttStatus> {
  if (isInShell()) return invoke<SttStatus>("stt_set_gpu", { enabled });
  mockStt.gpu.enabled = enabled;
  return Promise.resolve(mockSttSnapshot());
}

export async function sttDownloadModel(id: string, jobId: string): Promise<SttStatus> {
  if (isInShell()) return invoke<SttStatus>("stt_download_model", { id, jobId });
  const model = mockStt.models.find((entry) => entry.id === id);
  if (!model) throw pageError("internal", th.errors.fallback);
  model.downloading = true;
  try {
    await runMockProgress(jobId, ["download", "verify"]);
    model.installed = true;
  } finally {
    model.downloading = false;
  }
  return mockSttSnapshot();
}

export function sttDeleteModel(id: string): Promise<SttStatus> {
  if (isInShell()) return invoke<SttStatus>("stt_delete_model", { id });
  const model = mockStt.models.find((entry) => entry.id === id);
  if (model) model.installed = false;
  return Promise.resolve(mockSttSnapshot());
}
