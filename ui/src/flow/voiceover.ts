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
import { boardScenes } from "../lib/edl/voiceover";
import type { FlowHost } from "./host";
import "./voiceoverSources";
import { type BeatOperations, createBeatOperations } from "./voiceover/beats";
import { createVoiceoverContext } from "./voiceover/context";
import { createOneClickOperations, type OneClickOperations } from "./voiceover/oneclick";
import { createOutputOperations, type OutputOperations } from "./voiceover/output";
import { createPictureOperations, type PictureOperations } from "./voiceover/pictures";
import { createSceneOperations, type SceneOperations } from "./voiceover/scenes";
import { createScreenOperations, type ScreenOperations } from "./voiceover/screen";
import { createVoiceOperations, type VoiceOperations } from "./voiceover/voice";

export type { VoiceConfig } from "./voiceover/voice";
export { ONE_CLICK_STEPS, type OneClickStep, stepStartPct } from "./voiceover/oneclick";
export * from "./voiceover/boardEdits";

/**
 * The voice-over operations the screens call: each group's own, as its module types them (the
 * groups' helpers for one another, such as the plan of a pasted script, stay inside).
 */
export type VoiceoverOperations = Omit<SceneOperations, "splitAndPlan"> &
  Pick<BeatOperations, "fromBeats"> &
  Omit<VoiceOperations, "staleVoices"> &
  PictureOperations &
  ScreenOperations &
  OutputOperations &
  OneClickOperations;

export function createVoiceoverOperations(host: FlowHost): VoiceoverOperations {
  const ctx = createVoiceoverContext(host);
  const scenes = createSceneOperations(ctx);
  const beats = createBeatOperations(ctx);
  const voice = createVoiceOperations(ctx);
  const pictures = createPictureOperations(ctx);
  const screen = createScreenOperations(ctx, voice);
  const output = createOutputOperations(ctx, beats, voice);
  const oneClick = createOneClickOperations(ctx, { ...scenes, ...voice, ...pictures, ...output });
  return {
    ensureClip: scenes.ensureClip,
    addClip: scenes.addClip,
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
