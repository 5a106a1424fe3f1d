// The chat agent's system text: fixed instructions, then the open project as the model sees it
// (ids in brackets, the clip the panel is on first, the scenes the user selected).
import { thAgent } from "../i18n/thAgent";
import { sanitizePromptText } from "../lib/ai/sanitize";
import type { Channel, Clip, Project } from "../lib/project/types";
import { isVoiceoverClip } from "../mcp/tools/project";
import { isJsonRecord, type JsonRecord } from "../lib/json/record";
import { codePointCount, cutToLimit } from "../lib/thai/graphemes";

const C = thAgent.context;

export const SYSTEM_INSTRUCTIONS = `You are Zorvik's editing assistant inside the Zorvik video app (Thai creators make short videos here).
The user types what they want; you do it with the tools, on the project that is open (its ids are below).
- Reply in the user's language (usually Thai), short and plain. Say what you did, not how tools work.
- Use ids exactly as written in [brackets]. "ฉากนี้" / "this scene" = the scenes the user selected.
- Work step by step: look first when unsure (list_scenes / get_project), then change.
- Costly tools (voice, pictures, animation, render): just call them. The app shows the user an approve button with the estimated Credits and tells you the answer; never ask for a yes yourself first, and never pass confirm unless the app asked.
- Long steps (job_id): the app waits for the job and gives you the final status — do not poll get_job_status in a loop.
- Every change is one "เลิกทำ" (undo) step in the app. Nothing you do deletes files.
- If something is not possible with the tools, say so and point to the page in the app (บท, ฟุตเทจ, Storyboard, ตกแต่ง, ตัดต่อ, Export).`;

export const MAX_CONTEXT = 9000;
const CUT_AT = 8953;
const SCENES_SHOWN = 60;
const FOOTAGE_SHOWN = 12;

/**
 * Creator text as data: white space made single, trimmed, past `n` characters cut to n − 1 and
 * "…"; characters that could open a fence, tag or JSON of its own become spaces.
 */
export const fit = (value: unknown, n: number): string =>
  sanitizePromptText(typeof value === "string" ? value : String(value ?? ""), n);

const quoted = (value: unknown, n: number) => `"${fit(value, n)}"`;
const text = (value: unknown) => (typeof value === "string" ? value : "");

function styleLine(channel: Channel): string {
  const style = channel.style;
  const subtitle = isJsonRecord(style?.subtitle) ? style.subtitle : ({} as JsonRecord);
  const animation = text(subtitle.animation);
  const transitions = text(style?.transitions) || C.transitionsOff;
  const voice = isJsonRecord(channel.voice) ? channel.voice : ({} as JsonRecord);
  const voiceName = text(voice.name) || text(voice.voiceId);
  return (
    `${C.style}: ${C.theme} ${text(style?.theme)} · ${C.captions} ${text(subtitle.font)} ${text(subtitle.position)}` +
    (animation ? ` (${animation})` : "") +
    ` · ${C.transitions} ${transitions} · ${C.voice} ${voiceName} ${text(voice.provider)}`
  ).trim();
}

function finishLine(clip: Clip): string | null {
  const finish = clip.finish ?? {};
  const parts: string[] = [];
  if (finish.transitions !== undefined || finish.transitionKind !== undefined) {
    const level = text(finish.transitions) || "channel";
    const kind = text(finish.transitionKind);
    parts.push(`${C.transitions} ${level}${kind ? `/${kind}` : ""}`);
  }
  if (text(clip.color?.preset)) parts.push(`${C.color} ${clip.color!.preset}`);
  const music = text(clip.music?.mode);
  if (music && music !== "channel") parts.push(`${C.music} ${music}`);
  if (finish.intro !== undefined) parts.push(finish.intro ? C.intro : C.noIntro);
  if (finish.outro !== undefined) parts.push(finish.outro ? C.outro : C.noOutro);
  if (finish.logo === false) parts.push(C.noLogo);
  if (finish.sfxOff === true) parts.push(C.noSfx);
  if (finish.keywordPopup?.enabled === false) parts.push(C.noPopups);
  return parts.length > 0 ? `  ${C.finish}: ${parts.join(" · ")}` : null;
}

function clipLines(clip: Clip, selected: ReadonlySet<string>): string[] {
  const vo = isVoiceoverClip(clip);
  const rendered = Object.entries(clip.renders ?? {})
    .filter(([, r]) => r && r.outPath)
    .map(([ratio, r]) => C.seconds(ratio, String(Math.round((r!.durationSec ?? 0) * 10) / 10)));
  const lines = [
    `- ${C.clip} [${clip.id}] ${quoted(clip.title, 60)} · ${vo ? C.voiceoverClip : C.footageClip}` +
      ` · ${C.ratio} ${clip.ratios.join(", ")} · ${C.rendered}: ${rendered.length ? rendered.join(", ") : C.notYet}`,
  ];
  const finish = finishLine(clip);
  if (finish) lines.push(finish);
  if (!vo) {
    lines.push(C.footageScenes(clip.board?.scenes.length ?? clip.scenes.length));
    return lines;
  }
  const scenes = (clip.voiceover?.scenes ?? []).filter(isJsonRecord);
  scenes.slice(0, SCENES_SHOWN).forEach((scene, i) => {
    const visual = isJsonRecord(scene.visual) ? scene.visual : undefined;
    const picture = visual
      ? text(visual.source) + (text(visual.label) ? ` ${quoted(visual.label, 30)}` : "")
      : C.noPicture;
    const voiced = isJsonRecord(scene.voice) && text(scene.voice.path) !== "";
    const flags = [
      ...(voiced ? [] : [C.noVoice]),
      ...(scene.subtitles === false ? [C.noCaptions] : []),
      ...(selected.has(String(scene.id)) ? [C.selectedFlag] : []),
    ];
    const beat = text(scene.beat);
    lines.push(
      `  ${i + 1}. [${String(scene.id)}] ${beat ? `${beat}: ` : ""}${quoted(scene.text, 110)}` +
        ` · ${C.picture}: ${picture}` +
        (flags.length ? ` · ${flags.join(" · ")}` : ""),
    );
  });
  if (scenes.length > SCENES_SHOWN) lines.push(C.moreScenes(scenes.length - SCENES_SHOWN));
  return lines;
}

export interface ContextInput {
  project: Project;
  channel: Channel | null;
  /** The clip the panel is on. */
  clipId?: string;
  /** Ids of the selected scenes of that clip. */
  selected?: readonly string[];
}

export function projectContext({ project, channel, clipId, selected = [] }: ContextInput): string {
  const lines: string[] = [];
  lines.push(
    `${C.project} [${project.id}] ${quoted(project.title, 80)} · ${C.channel} ` +
      (channel ? `${quoted(channel.name, 40)} [${channel.id}]` : project.channelId) +
      ` · ${C.ratio} ${project.brief.ratio}` +
      (project.brief.topic.trim() ? ` · ${C.topic}: ${fit(project.brief.topic, 120)}` : ""),
  );
  if (channel) {
    lines.push(styleLine(channel));
    const tones = channel.profile?.tone ?? [];
    const audiences = channel.profile?.audience ?? [];
    if (tones.length || audiences.length) {
      lines.push(
        `${C.tones}: ${fit(tones.join(", "), 80)} · ${C.audience}: ${fit(audiences.join(", "), 80)}`,
      );
    }
  }
  const pasted = project.pastedScript ?? project.clips.find((c) => c.pastedScript)?.pastedScript;
  if (pasted) lines.push(`${C.pasted}: ${quoted(pasted, 300)}`);
  if (project.footage.length > 0) {
    const shown = project.footage.slice(0, FOOTAGE_SHOWN).map((item) => {
      const picture =
        item.visual?.kind === "visual" || (!item.visual && item.media?.hasAudio === false);
      return `[${item.id}] ${fit(item.name, 30)}${picture ? C.pictureOnly : ""}`;
    });
    lines.push(
      `${C.footage(project.footage.length)}: ${shown.join(", ")}` +
        (project.footage.length > FOOTAGE_SHOWN ? " …" : ""),
    );
  }
  const chosen = new Set(selected);
  const clips = [...project.clips].sort(
    (a, b) => Number(b.id === clipId) - Number(a.id === clipId),
  );
  if (clips.length === 0) lines.push(C.noClips);
  for (const clip of clips) lines.push(...clipLines(clip, clip.id === clipId ? chosen : new Set()));
  const panelClip = project.clips.find((c) => c.id === clipId);
  if (panelClip && chosen.size > 0) {
    const scenes = (panelClip.voiceover?.scenes ?? []).filter(isJsonRecord);
    const picked = scenes
      .map((scene, i) => ({ n: i + 1, id: String(scene.id) }))
      .filter((s) => chosen.has(s.id))
      .map((s) => `${s.n} [${s.id}]`);
    if (picked.length > 0) lines.push(C.selected + picked.join(", "));
  }
  const whole = lines.join("\n");
  return codePointCount(whole) > MAX_CONTEXT ? `${cutToLimit(whole, CUT_AT)}\n${C.cut}` : whole;
}

export function systemPrompt(input: ContextInput): string {
  return `${SYSTEM_INSTRUCTIONS}\n\n## Open project\n${projectContext(input)}`;
}
