// The voice of a voice-over clip: which provider and voice speak it, and each line voiced and
// stored on its scene the moment it is ready.
import { pageError } from "../../bridge/errors";
import { mediaProbe } from "../../bridge/media";
import { secretHas } from "../../bridge/secrets";
import { voiceSynthesize } from "../../bridge/voice";
import { thVoiceover as T } from "../../i18n/thVoiceover";
import { effectiveSettings } from "../../lib/ai/effective";
import { chooseVoiceProvider, geminiStyle, speedValue, voiceCacheKey } from "../../lib/dub/voices";
import { channelOf, latestProject, projectFolder } from "../host";
import { pageLeaving } from "../pageLeaving";
import { withoutVoiceJobMark, withVoiceJobMark } from "../resumeVoice";
import { runningJobOf } from "../tracker";
import { needsVoice, sceneText, staleVoiceIds, voiceLineId } from "../voiceoverRules";
import { r3, sceneList, type VoiceoverContext, withScene } from "./context";

export interface VoiceConfig {
  provider: "elevenlabs" | "gemini";
  voiceId: string;
  model?: string;
  style?: string;
  speed: number;
}

/** How a caller that started the voicing follows it: its own cancel reaches the voice job. */
export interface VoicingOptions {
  /** Aborting it cancels the voice job (its back-end call with it). */
  signal?: AbortSignal;
  /** Told the voice job's id as it starts. */
  started?: (jobId: string) => void;
}

/** The voices of a clip made for another text or other settings, under the voice of now. */
export interface StaleVoices {
  keyOf: (text: string) => string;
  /** The scenes whose voice no longer speaks their line as the voice is set now. */
  ids: string[];
}

export interface VoiceOperations {
  voiceConfig(projectId: string, clipId?: string): Promise<VoiceConfig>;
  /** Null when the voice of now cannot be told (no voice or key set): nothing can be compared. */
  staleVoices(projectId: string, clipId: string): Promise<StaleVoices | null>;
  synthesize(
    projectId: string,
    clipId: string,
    only?: string[],
    force?: boolean,
    options?: VoicingOptions,
  ): Promise<boolean>;
}

export function createVoiceOperations(ctx: VoiceoverContext): VoiceOperations {
  const { host, board, findClip, update, job, lengthMessage } = ctx;

  async function voiceConfig(projectId: string, clipId?: string): Promise<VoiceConfig> {
    const project = latestProject(host, projectId);
    const channel = channelOf(host, project);
    const clip = clipId ? project.clips.find((c) => c.id === clipId) : undefined;
    const settings = effectiveSettings(channel, project, clip);
    const voice = channel?.voice;
    const voiceId = (settings.voiceId.value ?? "").trim();
    const geminiKey = host.inShell ? await secretHas("key.gemini").catch(() => false) : true;
    const provider = chooseVoiceProvider({
      provider:
        voice?.provider === "gemini" || voice?.provider === "elevenlabs" ? voice.provider : null,
      voiceName: voiceId,
      geminiAvailable: geminiKey,
    });
    const speed = speedValue(settings.voiceSpeed.value);
    const link = T.voice.settingsLink;
    if (provider === "gemini") {
      if (!geminiKey) throw pageError("no_key", T.voice.noKey, { hint: T.voice.noKeyHint, link });
      return {
        provider,
        voiceId: /^[A-Z][a-z]+$/u.test(voiceId) ? voiceId : "Kore",
        ...(voice?.model ? { model: voice.model } : {}),
        style: geminiStyle(settings.tone.value, voice?.style),
        speed,
      };
    }
    if (!/^[A-Za-z0-9]{16,40}$/u.test(voiceId)) {
      throw pageError("no_voice", T.voice.noVoice, { hint: T.voice.noVoiceHint, link });
    }
    return { provider, voiceId, ...(voice?.model ? { model: voice.model } : {}), speed };
  }

  const keyOf = voiceKeyOf;

  async function staleVoices(projectId: string, clipId: string): Promise<StaleVoices | null> {
    const config = await voiceConfig(projectId, clipId).catch(() => null);
    if (!config) return null;
    const key = keyOf(config);
    const scenes = sceneList(findClip(projectId, clipId).voiceover);
    return { keyOf: key, ids: staleVoiceIds(scenes, key) };
  }

  async function synthesize(
    projectId: string,
    clipId: string,
    only?: string[],
    force = false,
    options: VoicingOptions = {},
  ): Promise<boolean> {
    const clip = findClip(projectId, clipId);
    if (runningJobOf(board.getView().jobs, projectId, "voice", clipId)) return false;
    const { signal } = options;
    if (signal?.aborted) return false;
    let stopFollowing = () => {};
    let markedJob: string | null = null;
    try {
      return await job(
        { kind: "voice", projectId, label: T.voice.label, target: clipId, phase: "voice" },
        async (jobId) => {
          options.started?.(jobId);
          // Kept with the project while it runs: a page opened after a reload follows it.
          markedJob = jobId;
          update(projectId, (p) =>
            withVoiceJobMark(p, { id: jobId, clipId, ...(only ? { only: [...only] } : {}) }),
          );
          const cancelOuter = () => board.cancel(jobId);
          signal?.addEventListener("abort", cancelOuter, { once: true });
          const following = board.follow(jobId);
          stopFollowing = () => {
            signal?.removeEventListener("abort", cancelOuter);
            following.stop();
          };
          const config = await voiceConfig(projectId, clipId);
          const scenes = sceneList(clip.voiceover);
          if (scenes.length === 0) throw pageError("invalid_request", T.noScenes);
          const key = keyOf(config);
          const chosen = scenes.filter(
            (s) =>
              (!only || only.includes(String(s.id))) &&
              s.selfVoice !== true &&
              sceneText(s).trim() !== "" &&
              (force || needsVoice(s, key)),
          );
          const dir = await projectFolder(host, projectId);
          let done = 0;
          for (const scene of chosen) {
            board.throwIfCancelled(jobId);
            board.progress(jobId, {
              pct: (done / chosen.length) * 100,
              message: T.voice.progress(done, chosen.length),
            });
            const text = sceneText(scene);
            // Each line's call registers the job's id anew.
            following.nextCommand();
            const [line] = await voiceSynthesize({
              projectDir: dir,
              lines: [{ id: voiceLineId(clipId, String(scene.id)), text }],
              voiceId: config.voiceId,
              provider: config.provider,
              ...(config.model ? { modelId: config.model } : {}),
              ...(config.style ? { style: config.style } : {}),
              speed: config.speed,
              language: "th",
              jobId,
            });
            if (!line) throw pageError("internal", T.voice.missingLine(String(scene.id)));
            board.throwIfCancelled(jobId);
            let duration = line.durationSec;
            if (host.inShell) {
              const probed = await mediaProbe(line.path).catch(() => null);
              if (probed && probed.duration > 0) duration = probed.duration;
            }
            const voice = {
              path: line.path,
              durationSec: r3(duration),
              key: key(text),
              provider: config.provider,
              ...(line.alignment ? { alignment: line.alignment } : {}),
            };
            update(projectId, (p) =>
              withScene(p, clipId, String(scene.id), (s) => ({ ...s, voice })),
            );
            done += 1;
          }
          const length = lengthMessage(projectId, clipId);
          const head = done > 0 ? T.voice.done(done) : T.voice.upToDate;
          return { value: true, message: [head, length].filter(Boolean).join(" · ") };
        },
      );
    } catch {
      return false;
    } finally {
      stopFollowing();
      // A page going away leaves the voicing to the back end, for the next page to follow.
      const id = markedJob;
      if (id && !pageLeaving()) update(projectId, (p) => withoutVoiceJobMark(p, id));
    }
  }

  return { voiceConfig, synthesize, staleVoices };
}

/** The key a voice of `config` is stored under for a text: the same text and settings, the same key. */
export const voiceKeyOf = (config: VoiceConfig) => (text: string) =>
  voiceCacheKey(config.provider, config.voiceId, {
    ...(config.model ? { model: config.model } : {}),
    ...(config.style ? { style: config.style } : {}),
    speed: config.speed,
    text,
  });
