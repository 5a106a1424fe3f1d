// Which of the storyboard step's screens a clip gets: the music cut, the voice-over storyboard,
// or the storyboard of the creator's own footage.
import type { Clip, Project } from "../project/types";

export type BoardScreen = "music" | "voiceover" | "footage";

/** A project whose sound is a read script: pasted scripts, or an AI or mixed speaker. */
export function isVoiceOverProject(project: Project): boolean {
  const speaker = (project.override?.speaker as string | undefined) ?? project.brief?.speaker;
  return project.startMode === "pasted-script" || speaker === "ai-voice" || speaker === "mixed";
}

/** The clip the route names, else the first clip. */
export function routeClip(project: Project, wanted: string | null): Clip | undefined {
  return project.clips.find((c) => c.id === wanted) ?? project.clips[0];
}

export function boardScreenOf(project: Project, clip: Clip | undefined): BoardScreen {
  if (clip?.voiceover?.beatCut) return "music";
  if (project.storyMode === "music" && (!clip || clip.voiceover)) return "music";
  if (clip?.voiceover) return "voiceover";
  if (!clip && isVoiceOverProject(project)) return "voiceover";
  return "footage";
}
