// The voice-over clip flows (`voiceover` of the flow context): clips whose sound is an AI
// narration over pictures. Scenes come from the script (the AI's lines), a pasted script (split
// word for word), a story of the creator's footage, the beats of a song or a screen recording;
// each line is voiced and stored the moment it is ready, pictures are found scene by scene, and
// the clip renders through the back end. Loaded on demand with the first call.
//
// Each group of operations lives in voiceover/ by what it edits: the clip and its scenes
// (scenes.ts), the beat cut (beats.ts), the voice (voice.ts), the pictures (pictures.ts), a
// screen recording (screen.ts), the render and exports (output.ts) and the one-click video
// (oneclick.ts); boardEdits.ts holds the board's own typed scene edits.
import type { RecordResult } from "../bridge/commands.gen";
import type { ScreenStep } from "../bridge/screenrec";
import { boardScenes } from "../lib/edl/voiceover";
import type { Ratio } from "../lib/project/types";
import type { FlowHost } from "./host";
import "./voiceoverSources";
import type { voiceoverTimeline } from "./voiceoverRender";
import { createBeatOperations } from "./voiceover/beats";
import { createVoiceoverContext } from "./voiceover/context";
import { createOneClickOperations, type OneClickStep } from "./voiceover/oneclick";
import { createOutputOperations } from "./voiceover/output";
import { createPictureOperations } from "./voiceover/pictures";
import { createSceneOperations } from "./voiceover/scenes";
import { createScreenOperations } from "./voiceover/screen";
import { createVoiceOperations, type VoiceConfig, type VoiceOperations } from "./voiceover/voice";

export type { VoiceConfig } from "./voiceover/voice";
export { ONE_CLICK_STEPS, type OneClickStep, stepStartPct } from "./voiceover/oneclick";
export * from "./voiceover/boardEdits";

export interface RecordingFrame {
  [key: string]: unknown;
}

export interface VoiceoverOperations {
  ensureClip(projectId: string, title?: string, clipId?: string): Promise<string>;
  addClip(
    projectId: string,
    title?: string,
    options?: { ratio?: Ratio; id?: string },
  ): Promise<string>;
  /** The AI's narration lines of the script, as the clip's scenes. */
  plan(projectId: string, clipId?: string, script?: string): Promise<string>;
  /** A pasted script split word for word into scenes, with the AI's picture notes. */
  planFromPaste(projectId: string, text: string, options?: { clipId?: string }): Promise<string>;
  fromFootage(projectId: string, storyOptionId: string): Promise<string>;
  fromBeats(projectId: string, clipId?: string): Promise<string>;
  setAmbience(projectId: string, clipId: string, value: number): Promise<void>;
  synthesize: VoiceOperations["synthesize"];
  visuals(projectId: string, clipId: string, only?: string[], kind?: string): Promise<boolean>;
  makeAll(projectId: string, clipId: string, options?: { animate?: boolean }): Promise<void>;
  animateScenes(projectId: string, clipId: string): Promise<boolean>;
  prepareScreenSteps(
    projectId: string,
    clipId: string,
    steps: readonly ScreenStep[],
    progress?: (text: string) => void,
  ): Promise<ScreenStep[]>;
  addRecording(
    projectId: string,
    clipId: string,
    recording: RecordResult,
    zoom?: boolean,
    frame?: unknown,
  ): Promise<void>;
  setScreenFrame(projectId: string, clipId: string, frame: unknown): Promise<void>;
  render(projectId: string, clipId: string, ratio: Ratio): Promise<void>;
  srtCues(
    projectId: string,
    clipId: string,
    ratio: Ratio,
  ): Promise<{ start: number; end: number; text: string }[]>;
  exportTimeline(
    projectId: string,
    clipId: string,
    ratio: Ratio,
    projectDir: string | null,
    target?: string,
  ): ReturnType<typeof voiceoverTimeline>;
  voiceConfig(projectId: string, clipId?: string): Promise<VoiceConfig>;
  quickVideo(
    projectId: string,
    text: string,
    options?: { title?: string; ratio?: Ratio; clipId?: string },
  ): Promise<{ clipId: string; stoppedAt: OneClickStep | null }>;
}

export function createVoiceoverOperations(host: FlowHost): VoiceoverOperations {
  const ctx = createVoiceoverContext(host);
  const scenes = createSceneOperations(ctx);
  const beats = createBeatOperations(ctx);
  const voice = createVoiceOperations(ctx);
  const pictures = createPictureOperations(ctx);
  const screen = createScreenOperations(ctx, voice);
  const output = createOutputOperations(ctx, beats);
  const oneClick = createOneClickOperations(ctx, { ...scenes, ...voice, ...pictures, ...output });
  return {
    ensureClip: scenes.ensureClip,
    addClip: (projectId, title, options) => scenes.addClip(projectId, title, options ?? {}),
    plan: scenes.plan,
    planFromPaste: scenes.planFromPaste,
    fromFootage: scenes.fromFootage,
    fromBeats: beats.fromBeats,
    setAmbience: scenes.setAmbience,
    synthesize: voice.synthesize,
    visuals: pictures.visuals,
    makeAll: oneClick.makeAll,
    animateScenes: pictures.animateScenes,
    prepareScreenSteps: screen.prepareScreenSteps,
    addRecording: screen.addRecording,
    setScreenFrame: screen.setScreenFrame,
    render: output.render,
    srtCues: output.srtCues,
    exportTimeline: output.exportTimeline,
    voiceConfig: voice.voiceConfig,
    quickVideo: oneClick.quickVideo,
  };
}

export { boardScenes };
