// The clip's post caption: the AI's caption and hashtags for the post (the caption streams as it
// is written) and the clip record that keeps them. A new caption is fresh: it drops the mark a
// changed edit leaves on an older one.
import { channelContext, effectiveSettings, type JsonTaskMeta } from "../lib/ai";
import { editClip } from "../lib/project/clipEdit";
import type { Channel, Clip, Project } from "../lib/project/types";
import { writePostText } from "../lib/writing/captions";
import { readPartialJson } from "../lib/writing/partialJson";

export interface WrittenCaption {
  caption: string;
  hashtags: string[];
}

/** The project with the clip's post caption replaced, stamped with when it was written. */
export function withPostCaption(
  project: Project,
  clipId: string,
  written: WrittenCaption,
  at: number,
): Project {
  const postCaption = { caption: written.caption, hashtags: [...written.hashtags], at };
  return editClip(project, clipId, (c) => ({ ...c, postCaption }));
}

/** The AI's caption and hashtags for the clip; the caption streams as it is written. */
export async function writePostCaption(
  project: Project,
  channel: Channel,
  clip: Clip,
  signal: AbortSignal,
  onText: (caption: string) => void,
): Promise<WrittenCaption & { usage: JsonTaskMeta }> {
  const banned = effectiveSettings(channel, project, clip)
    .bannedWords.value.split(/[,\n]/)
    .map((w) => w.trim())
    .filter(Boolean);
  const result = await writePostText(
    {
      context: channelContext(channel, project, clip, { brief: true, brand: true }),
      title: clip.title,
      topic: String((project.brief as { topic?: unknown }).topic ?? ""),
      ...(clip.board?.totalSec ? { durationSec: clip.board.totalSec } : {}),
      spoken: clip.scenes.map((scene) => scene.text).filter(Boolean),
      onScreen: [clip.hookText ?? "", clip.cover?.line1 ?? "", clip.cover?.line2 ?? ""].filter(
        Boolean,
      ),
      ...(clip.postCaption?.caption ? { previous: clip.postCaption.caption } : {}),
      bannedTerms: banned,
    },
    {
      signal,
      onText: (partial: string) => {
        const read = readPartialJson(partial) as { caption?: unknown } | undefined;
        if (typeof read?.caption === "string") onText(read.caption);
      },
    },
  );
  return { caption: result.caption, hashtags: result.hashtags, usage: result.usage };
}
