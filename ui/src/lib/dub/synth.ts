// Voicing a dub: each translated segment said by the chosen voice, measured, fitted into its
// slot, and mixed by the back end into one track that replaces the speaker.
import {
  cancelledError,
  pageError,
  voiceSynthesize,
  type SynthesizedLine,
  type VoiceProvider,
} from "../../bridge";
import { mediaBuildDub, mediaProbe } from "../../bridge/media";
import { thDub } from "../../i18n/thDub";
import { dubNotes, fitDubLines, type DubPlacement } from "./fit";
import { dubLanguage, geminiLanguageStyle } from "./languages";
import { dubTrackPath } from "./names";
import type { DubSegment } from "./segments";

export interface SynthesizeDubRequest {
  projectDir: string;
  clipId: string;
  lang: string;
  segments: readonly DubSegment[];
  totalSec: number;
  provider: VoiceProvider;
  voiceId: string;
  modelId?: string | null;
  /** The dub's own Gemini style; the language's otherwise. */
  style?: string | null;
  jobId: string;
  signal?: AbortSignal;
}

export interface SynthesizedDub {
  path: string;
  placements: DubPlacement[];
  notes: string[];
  /** Lines that were not taken from the voice cache. */
  made: number;
}

/** The back end calls of the synthesis (tests hand in their own). */
export interface DubBackEnd {
  synthesize: typeof voiceSynthesize;
  probe: typeof mediaProbe;
  buildDub: typeof mediaBuildDub;
}

const pageDubBackEnd: DubBackEnd = {
  synthesize: voiceSynthesize,
  probe: mediaProbe,
  buildDub: mediaBuildDub,
};

const up3 = (n: number) => Math.round(n * 1000) / 1000;

export async function synthesizeDub(
  request: SynthesizeDubRequest,
  /** Each step's message, with the lines voiced so far out of all when lines are being voiced. */
  progress: (message: string, done?: number, total?: number) => void = () => {},
  backEnd: DubBackEnd = pageDubBackEnd,
): Promise<SynthesizedDub> {
  const D = thDub.dub;
  const language = dubLanguage(request.lang);
  if (!language) throw pageError("invalid_request", D.unsupported(request.lang));
  if (request.provider === "elevenlabs" && !language.elevenlabs) {
    throw pageError("invalid_request", D.noElevenlabs(language.thaiName));
  }
  const lines = request.segments.filter((s) => s.text.trim() !== "");
  if (lines.length === 0) throw pageError("invalid_request", D.noTranslation);

  const style =
    request.provider === "gemini" ? request.style?.trim() || geminiLanguageStyle(language) : null;
  progress(D.synthAll(lines.length), 0, lines.length);
  const voiced = new Map<string, { line: SynthesizedLine; length: number }>();
  let made = 0;
  for (let i = 0; i < lines.length; i++) {
    if (request.signal?.aborted) throw cancelledError();
    progress(D.synthOne(i + 1, lines.length), i, lines.length);
    const segment = lines[i]!;
    const lineId = `dub-${language.code}-${segment.id}`;
    const [line] = await backEnd.synthesize({
      projectDir: request.projectDir,
      lines: [{ id: lineId, text: segment.text.trim() }],
      voiceId: request.voiceId,
      modelId: request.modelId ?? null,
      provider: request.provider,
      style,
      language: language.code,
      // A cancel of the job then stops the line under way, not only the lines after it.
      jobId: request.jobId,
    });
    if (!line || line.id !== lineId) throw pageError("internal", D.missingLine(segment.id));
    if (!line.cached) made += 1;
    let length = line.durationSec;
    try {
      const info = await backEnd.probe(line.path);
      if (Number.isFinite(info.duration) && info.duration > 0) length = up3(info.duration);
    } catch {
      // The synthesis's own length stands when the file cannot be measured.
    }
    voiced.set(segment.id, { line, length });
  }
  if (request.signal?.aborted) throw cancelledError();

  const placements = fitDubLines(
    lines.map((s) => ({ id: s.id, start: s.start, end: s.end, length: voiced.get(s.id)!.length })),
    request.totalSec,
  );
  progress(D.mixing, lines.length, lines.length);
  const outPath = `${request.projectDir.replace(/[\\/]+$/, "")}/${dubTrackPath(request.clipId, language.code)}`;
  const built = await backEnd.buildDub(
    request.projectDir,
    placements.map((p) => ({
      file: voiced.get(p.id)!.line.path,
      at: p.at,
      tempo: p.tempo,
      maxDur: p.maxDur ?? p.length,
    })),
    request.totalSec,
    outPath,
    request.jobId,
  );
  return { path: built.outPath, placements, notes: dubNotes(placements), made };
}
