// Reference clips: the folder downloaded references are kept in, the analysis of a video on the
// machine (cuts, b-roll, zoom, burned-in captions, palette and look, pauses, pace and music) and
// the word count of its speech, both with progress on the job.
import type { ReferenceAnalysis, SpeechRate } from "./commands.gen";
import { invoke } from "./invoke";
import { referenceAnalysisValidator } from "./validators.gen";

export type { ReferenceAnalysis };

/** Whether a stored copy of an analysis still has the shape of the command's reply. */
export function isReferenceAnalysis(value: unknown): value is ReferenceAnalysis {
  return referenceAnalysisValidator().safeParse(value).success;
}

export type ReferenceSpeechRate = SpeechRate;

/** The folder downloaded reference clips are kept in (created when missing). */
export function referenceClipsDir(): Promise<string> {
  return invoke("reference_clips_dir");
}

/** Analyses a reference video on the machine, with progress on `jobId`. */
export function referenceAnalyze(path: string, jobId: string): Promise<ReferenceAnalysis> {
  return invoke("reference_analyze", { path, jobId });
}

/** Transcribes the clip and counts its words, with progress on `jobId`. */
export function referenceSpeechRate(path: string, jobId: string): Promise<ReferenceSpeechRate> {
  return invoke("reference_speech_rate", { path, jobId });
}
