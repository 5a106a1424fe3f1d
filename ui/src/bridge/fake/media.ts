// Media, render, dubbing and speech-to-text outside the shell: answers with the back end's shapes
// from page-local state; long jobs play the progress run first.
import { notDesktopError, notImportedError, pageError, unsupportedError } from "../errors";
import type {
  EngineInfo,
  ImportItem,
  MediaInfo,
  RenderResult,
  SttStatus,
  Transcript,
} from "../commands.gen";
import { th } from "../../i18n/th";
import { thTools } from "../../i18n/thTools";
import { cancelJob, runProgress } from "./progress";
import type { FakeAnswers } from "./table";
import { cutToLimit } from "../../lib/thai/graphemes";

const GIB = 1024 * 1024 * 1024;
const BYTES_PER_SECOND = 1_250_000;
const PROMPT_MAX = 220;

const ENGINE: EngineInfo = {
  ffmpeg: null,
  ffprobe: null,
  version: null,
  hasZscale: false,
  hasLibx264: false,
  hasLibx265: false,
};

/** What the fake back end answers for a probe: a 42 s 1080p H.264/AAC clip. */
export function probeInfo(path: string): MediaInfo {
  return {
    path,
    duration: 42,
    width: 1920,
    height: 1080,
    codedWidth: 1920,
    codedHeight: 1080,
    sar: [1, 1],
    rotation: 0,
    orientation: "landscape",
    fps: 30,
    hasVideo: true,
    hasAudio: true,
    videoCodec: "h264",
    audioCodec: "aac",
    pixFmt: "yuv420p",
    colorTransfer: null,
    colorSpace: null,
    colorRange: null,
    hdr: false,
    audioSampleRate: 48000,
    audioChannels: 2,
    formatName: "mov,mp4,m4a,3gp,3g2,mj2",
    size: 42 * BYTES_PER_SECOND,
    bitRate: BYTES_PER_SECOND * 8,
  };
}

/** A stable stand-in for a content hash: FNV-1a of the path, as 16 hex digits. */
function pathHash(text: string): string {
  let high = 0x811c9dc5;
  let low = 0x01000193;
  for (let i = 0; i < text.length; i += 1) {
    high = Math.imul(high ^ text.charCodeAt(i), 0x01000193) >>> 0;
    low = Math.imul(low ^ text.charCodeAt(text.length - 1 - i), 0x811c9dc5) >>> 0;
  }
  return high.toString(16).padStart(8, "0") + low.toString(16).padStart(8, "0");
}

const emptyProxyUsage = () => ({ files: 0, bytes: 0, capBytes: 5 * GIB });

function previewFrame(t: number, width: number): string {
  const height = Math.round((width * 9) / 16);
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}">` +
    `<rect width="100%" height="100%" fill="#111827"/>` +
    `<text x="50%" y="50%" fill="#ffffff" font-size="${Math.round(height / 6)}" ` +
    `text-anchor="middle" dominant-baseline="middle">${t.toFixed(1)} s</text></svg>`;
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

// ---------------------------------------------------------------------------------------------
// Speech-to-text engine and models

function initialStt(): SttStatus {
  const model = (id: string, name: string, sizeMb: number, recommended: boolean) => ({
    id,
    name,
    note: "",
    sizeMb,
    installed: false,
    recommended,
    downloading: false,
    partialMb: 0,
  });
  return {
    engine: "auto",
    effective: null,
    hasElevenlabsKey: false,
    selectedModel: null,
    model: null,
    models: [
      model("large-v3-turbo-q5_0", thTools.stt.modelTurboCompressed, 574, true),
      model("large-v3-turbo", thTools.stt.modelTurboFull, 1625, false),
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

let stt = initialStt();

function sttSnapshot(): SttStatus {
  const installed = stt.models.find((model) => model.installed && model.id === stt.selectedModel);
  stt.model = installed ? installed.id : (stt.models.find((model) => model.installed)?.id ?? null);
  return structuredClone(stt);
}

/** Starts the speech-to-text state afresh (tests). */
export function resetFakeStt(): void {
  stt = initialStt();
}

async function downloadModel(id: string, jobId: string): Promise<SttStatus> {
  const model = stt.models.find((entry) => entry.id === id);
  if (!model) throw pageError("internal", th.errors.fallback);
  model.downloading = true;
  try {
    await runProgress(jobId, ["download", "verify"]);
    model.installed = true;
  } finally {
    model.downloading = false;
  }
  return sttSnapshot();
}

// ---------------------------------------------------------------------------------------------

export const mediaAnswers: FakeAnswers = {
  media_engine_info: () => ({ ...ENGINE }),
  media_probe: ({ path }) => probeInfo(path),
  async media_import({ projectDir, paths, jobId }): Promise<ImportItem[]> {
    await runProgress(jobId ?? "", ["probe", "thumbs", "audio"]);
    return paths.map((path) => {
      const hash = pathHash(path);
      return {
        path,
        ok: true,
        media: {
          hash,
          path: `${projectDir}/footage/${hash}`,
          originalPath: path,
          dir: `${projectDir}/media/${hash}`,
          info: probeInfo(path),
          poster: null,
          filmstrip: [],
          audioWav: null,
          transcribed: false,
          cached: false,
        },
      };
    });
  },
  media_check_sources: () => [],
  media_relink() {
    throw notImportedError();
  },
  media_allow_project: () => null,
  media_project_thumb: () => null,
  async media_transcribe({ language, jobId, prompt }): Promise<Transcript> {
    await runProgress(jobId ?? "", ["extract", "transcribe"]);
    const transcript: Transcript = {
      words: [
        { text: "สวัสดี", start: 0, end: 0.6, type: "word", speaker: null },
        { text: "ครับ", start: 0.6, end: 1.2, type: "word", speaker: null },
      ],
      language: language ?? "th",
      duration: 1.2,
      text: "สวัสดีครับ",
      model: "mock",
      chunks: 1,
    };
    // As the back end: the prompt only when one was given, and then as the engine was given it.
    const echoed = prompt && cutToLimit(prompt.split(/\s+/).filter(Boolean).join(" "), PROMPT_MAX);
    if (echoed) transcript.prompt = echoed;
    return transcript;
  },
  async media_render({ edl, outPath, jobId }): Promise<RenderResult> {
    await runProgress(jobId, ["extract", "concat", "measure", "compose"]);
    const duration = edl.ranges.reduce(
      (sum, range) => sum + Math.max(0, range.end - range.start),
      0,
    );
    return {
      outPath,
      duration,
      expectedDuration: duration,
      introDuration: 0,
      width: edl.output.width,
      height: edl.output.height,
      size: Math.round(duration * BYTES_PER_SECOND),
      fps: edl.output.fps,
      bitRate: BYTES_PER_SECOND * 8,
      videoCodec: "h264",
    };
  },
  media_proxy() {
    throw unsupportedError();
  },
  media_proxy_usage: emptyProxyUsage,
  media_proxy_clear: emptyProxyUsage,
  media_stabilize() {
    throw unsupportedError();
  },
  media_visual_scan() {
    throw unsupportedError();
  },
  media_speech_energy() {
    throw unsupportedError();
  },
  media_audio_stats() {
    throw unsupportedError();
  },
  media_cancel: ({ jobId }) => cancelJob(jobId),
  media_preview_frame: ({ t, width }) => previewFrame(t, width ?? 640),
  // A drawn stand-in per frame: the page has no decoder of its own for the files.
  cover_frames: ({ items, width }) =>
    items.map((item) => {
      const t = Number((item as { t?: unknown }).t) || 0;
      return { t, data: previewFrame(t, width || 200) };
    }),
  media_build_dub: ({ pieces, totalSec, outPath }) => ({
    outPath,
    duration: totalSec,
    pieces: pieces.length,
  }),
  media_write_srt: () => null,
  color_lut_import() {
    throw notDesktopError();
  },
  media_color_sample() {
    throw notDesktopError();
  },
  media_voice_fx_preview() {
    throw notDesktopError(true);
  },
  stt_status: sttSnapshot,
  stt_set_engine({ engine }) {
    stt.engine = engine;
    return sttSnapshot();
  },
  stt_set_model({ id }) {
    stt.selectedModel = id;
    return sttSnapshot();
  },
  stt_set_gpu({ enabled }) {
    stt.gpu.enabled = enabled;
    return sttSnapshot();
  },
  stt_download_model: ({ id, jobId }) => downloadModel(id, jobId ?? ""),
  stt_delete_model({ id }) {
    const model = stt.models.find((entry) => entry.id === id);
    if (model) model.installed = false;
    return sttSnapshot();
  },
};
