// The tools that only look: channels, projects, one project in detail, a clip's scenes, credits.
import { thMcp } from "../../i18n/thMcp";
import { type Args, optionalText, requiredText } from "./args";
import type { ToolContext } from "./context";
import {
  briefLength,
  chooseClip,
  clipSummary,
  finishSummary,
  footageSceneSummaries,
  footageSummary,
  isVoiceoverClip,
  voiceoverScenes,
  voiceoverSceneSummary,
} from "./project";
import { ellipsize } from "../../lib/thai/graphemes";

const PASTED_SHOWN = 600;
const FOOTAGE_SHOWN = 40;

export function listChannels(ctx: ToolContext) {
  const { channels, activeChannelId } = ctx.host.store.state;
  return {
    channels: channels.map((c) => ({ id: c.id, name: c.name, active: c.id === activeChannelId })),
  };
}

export function listProjects(ctx: ToolContext, args: Args) {
  const channelId = optionalText(args, "channel_id");
  const { projects, channels } = ctx.host.store.state;
  return {
    projects: projects
      .filter((p) => p.draft !== true && (channelId === undefined || p.channelId === channelId))
      .map((p) => ({
        id: p.id,
        title: p.title,
        channel_id: p.channelId,
        channel: channels.find((c) => c.id === p.channelId)?.name ?? "",
        status: p.status.text,
        updated: p.updated,
        clips: p.clips.map(clipSummary),
      })),
  };
}

export function getProject(ctx: ToolContext, args: Args) {
  const project = ctx.project(requiredText(args, "project_id"));
  const pasted = project.pastedScript ?? project.clips.find((c) => c.pastedScript)?.pastedScript;
  return {
    id: project.id,
    title: project.title,
    channel_id: project.channelId,
    status: project.status.text,
    start_mode: project.startMode ?? null,
    brief: {
      topic: project.brief.topic,
      ratio: project.brief.ratio,
      length_sec: briefLength(project),
    },
    footage_count: project.footage.length,
    footage: project.footage.slice(0, FOOTAGE_SHOWN).map(footageSummary),
    pasted_script: pasted ? ellipsize(pasted, PASTED_SHOWN, PASTED_SHOWN) : null,
    clips: project.clips.map((clip) => ({ ...clipSummary(clip), finish: finishSummary(clip) })),
  };
}

export function listScenes(ctx: ToolContext, args: Args) {
  const project = ctx.project(requiredText(args, "project_id"));
  const clip = chooseClip(project, optionalText(args, "clip_id"));
  if (!isVoiceoverClip(clip)) {
    return {
      clip_id: clip.id,
      kind: "footage",
      read_only: true,
      scenes: footageSceneSummaries(clip),
    };
  }
  return {
    clip_id: clip.id,
    kind: "voiceover",
    scenes: voiceoverScenes(clip).map(voiceoverSceneSummary),
  };
}

export const getCredits = () => ({ state: "off", message: thMcp.credits });
