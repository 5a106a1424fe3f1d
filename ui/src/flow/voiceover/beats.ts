// A voice-over clip cut to the beats of the channel's song from the creator's footage, and whether
// a cut was made for another song than the clip has now.
import { pageError } from "../../bridge/errors";
import { musicBeats } from "../../bridge/music";
import { thVoiceover as T } from "../../i18n/thVoiceover";
import { effectiveSettings } from "../../lib/ai/effective";
import { clock } from "../../lib/cut/replan";
import { beatCut, type BeatSource } from "../../lib/music/beatCut";
import { musicStatus } from "../../lib/music/choice";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { channelOf, latestProject } from "../host";
import { newVoiceoverClip } from "../voiceoverRules";
import { type VoiceoverContext, withVoiceover } from "./context";
import { isJsonRecord } from "../../lib/json/record";

export interface BeatOperations {
  beatCutStale(project: Project, channel: Channel | null, clip: Clip): boolean;
  fromBeats(projectId: string, clipId?: string): Promise<string>;
}

export function createBeatOperations(ctx: VoiceoverContext): BeatOperations {
  const { host, board, update, job } = ctx;

  /** Whether the clip's beat cut was made for another song than the one it has now. */
  const beatCutStale = (_project: Project, channel: Channel | null, clip: Clip): boolean => {
    const cut = clip.voiceover?.beatCut;
    if (!cut || !channel) return false;
    const track = musicStatus(channel, clip).track;
    const file = track?.path ?? track?.file ?? null;
    const cutFile = isJsonRecord(cut.track)
      ? (cut.track.path ?? cut.track.file ?? null)
      : (cut.track ?? null);
    return file !== cutFile;
  };

  async function fromBeats(projectId: string, clipId?: string): Promise<string> {
    const project = latestProject(host, projectId);
    let id =
      (clipId && project.clips.some((c) => c.id === clipId) ? clipId : undefined) ??
      project.clips.find((c) => c.voiceover?.beatCut)?.id ??
      project.clips.find((c) => c.id === "clip-beat")?.id;
    if (!id) {
      const clip = newVoiceoverClip(project, {
        id: "clip-beat",
        title: project.title && project.title !== "โปรเจกต์ใหม่" ? project.title : T.beatTitle,
      });
      clip.finish = { ...clip.finish, sfxOff: true };
      update(projectId, (p) => ({ ...p, clips: [...p.clips, clip] }));
      id = clip.id;
    }
    const clipIdFinal = id;
    update(projectId, (p) => ({ ...p, storyMode: "music" }));
    return job(
      {
        kind: "storyboard",
        projectId,
        label: T.beats.label,
        target: clipIdFinal,
        phase: "planning",
      },
      async (jobId) => {
        const p = latestProject(host, projectId);
        const clip = p.clips.find((c) => c.id === clipIdFinal)!;
        const channel = channelOf(host, p);
        const track = channel ? musicStatus(channel, clip).track : undefined;
        const songPath = track?.path ?? track?.file;
        board.progress(jobId, { pct: 10, ...(songPath ? { message: T.beats.listening } : {}) });
        let grid = null;
        let songSec: number | null = null;
        if (songPath) {
          grid = await musicBeats(songPath).catch(() => null);
          songSec = grid?.durationSec ?? null;
        }
        board.throwIfCancelled(jobId);
        const sources: BeatSource[] = p.footage
          .filter((f) => f.media?.path && f.sourceState !== "missing")
          .map((f) => ({
            id: f.id,
            name: f.name,
            path: f.media.path,
            width: f.media.width,
            height: f.media.height,
            durationSec: f.media.durationSec,
          }));
        const lengthSec = effectiveSettings(channel, p, clip).lengthSec.value;
        const cut = beatCut({
          sources,
          grid,
          songSec,
          targetSec: typeof lengthSec === "number" && lengthSec > 0 ? lengthSec : 30,
        });
        if (cut.scenes.length === 0) {
          throw pageError("no_footage", cut.warnings[0] ?? T.beats.noFootage, {
            hint: T.beats.noFootage,
          });
        }
        update(projectId, (q) => ({
          ...withVoiceover(q, clipIdFinal, (vo) => ({
            ...vo,
            scenes: cut.scenes,
            gapSec: 0,
            tailSec: 0,
            ambience: 0,
            fromFootage: true,
            warnings: cut.warnings,
            beatCut: {
              track: songPath ? { path: songPath } : null,
              bpm: cut.bpm,
              beatsPerShot: cut.beatsPerShot,
              shots: cut.shots as unknown[],
              totalSec: cut.totalSec,
            },
          })),
          step: Math.max(q.step, 4),
          status: { text: T.waitReview, tone: "purple" },
        }));
        const tempo =
          cut.bpm > 0 ? T.beats.tempo(Math.round(cut.bpm), cut.beatsPerShot) : T.beats.even;
        return {
          value: clipIdFinal,
          message: [
            T.beats.shots(cut.shots.length, clock(cut.totalSec)),
            tempo,
            ...cut.warnings,
          ].join(" · "),
        };
      },
    );
  }

  return { beatCutStale, fromBeats };
}
