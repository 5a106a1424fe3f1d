// The `captions` step: the post text of a clip (a caption and hashtags), with the hashtags
// cleaned by code, and the credits every post carries for the music, stock pictures and sounds.
import type { JsonTaskMeta } from "../ai/runner";
import { sanitizePromptList, sanitizePromptText } from "../ai/sanitize";
import { schema, type RefineProblem } from "../ai/schema";
import { bannedProblem, runStep, type StepOptions } from "./common";
import { baseName } from "../story/pictures";
import { cutToLimit } from "../thai/graphemes";

export const CAPTIONS_TASK = { id: "captions", version: 1 } as const;

export interface PostTextRequest {
  context: string;
  title: string;
  topic: string;
  durationSec?: number;
  /** What is said (scene texts), in order. */
  spoken: readonly string[];
  onScreen: readonly string[];
  /** The earlier version, when the creator wants a different one. */
  previous?: string;
  bannedTerms?: readonly string[];
}

export const CAPTIONS_INSTRUCTIONS = [
  "Write the post text of this clip for social media.",
  "- caption: 1–3 short lines in the channel's language and tone: a hooking first line, what the viewer gets, a light call to action. No hashtags in the caption; at most 2 emoji.",
  '- hashtags: 3–8, each starting with "#" and without spaces; 1–2 broad ones and the rest specific; no invented brands.',
  "- True to the clip. Never use a banned word.",
].join("\n");

const HASHTAG_IN_TEXT = /(?:^|[\s(])[#＃][\p{L}\p{N}_]/u;

/** A hashtag cleaned: no blanks, only letters, marks, digits and "_", at most 40 characters. */
export function cleanHashtag(tag: string): string {
  const body = tag.replace(/^[\s#＃]+/u, "").replace(/[^\p{L}\p{M}\p{N}_]/gu, "");
  return body === "" ? "" : `#${cutToLimit(body, 40)}`;
}

/** Cleaned, without duplicates (case-insensitive) or empties, at most 8. */
export function cleanHashtags(tags: readonly string[]): string[] {
  const out: string[] = [];
  const seen = new Set<string>();
  for (const tag of tags) {
    const clean = cleanHashtag(tag);
    if (clean === "" || seen.has(clean.toLowerCase())) continue;
    seen.add(clean.toLowerCase());
    out.push(clean);
    if (out.length === 8) break;
  }
  return out;
}

/** The post text: the caption, a blank line and the hashtags. */
export function postText(caption: string, hashtags: readonly string[]): string {
  const tags = hashtags.join(" ");
  return tags === "" ? caption.trim() : `${caption.trim()}\n\n${tags}`;
}

export function postTextUserMessage(request: PostTextRequest): string {
  const banned = sanitizePromptList(request.bannedTerms ?? [], 40, 40);
  const onScreen = sanitizePromptList(request.onScreen, 120, 10);
  const spoken = sanitizePromptList(request.spoken, 400, 40);
  const previous = sanitizePromptText(request.previous ?? "", 800);
  return [
    `Title: ${sanitizePromptText(request.title, 120) || "(untitled)"}`,
    `Topic: ${sanitizePromptText(request.topic, 300) || "(not set)"}`,
    ...(request.durationSec ? [`Length: ${Math.round(request.durationSec)} s`] : []),
    ...(onScreen.length > 0 ? ["On-screen texts:", ...onScreen.map((text) => `- ${text}`)] : []),
    ...(banned.length > 0 ? [`Banned words: ${banned.join(", ")}`] : []),
    ...(previous !== ""
      ? [
          "The creator wants a different version from this one (new angle, new first line):",
          previous,
        ]
      : []),
    "What is said:",
    ...spoken.map((line) => `- ${line}`),
  ].join("\n");
}

export async function writePostText(
  request: PostTextRequest,
  options: StepOptions = {},
): Promise<{ caption: string; hashtags: string[]; usage: JsonTaskMeta }> {
  const checker = schema.refine(
    schema.object({
      caption: schema.string({ max: 600 }),
      hashtags: schema.list(schema.string({ max: 41 }), { min: 3, max: 12 }),
    }),
    (answer) => {
      const problems: RefineProblem[] = [];
      const distinct = new Set(
        answer.hashtags
          .filter((tag) => !/\s/.test(tag.trim()))
          .map((tag) => cleanHashtag(tag).toLowerCase()),
      );
      distinct.delete("");
      if (distinct.size < 3) {
        problems.push({
          at: ".hashtags",
          problem: "need at least 3 distinct hashtags without spaces",
        });
      }
      if (HASHTAG_IN_TEXT.test(answer.caption)) {
        problems.push({
          at: ".caption",
          problem: "put hashtags in $.hashtags, not in the caption",
        });
      }
      problems.push(
        ...bannedProblem(
          `${answer.caption} ${answer.hashtags.join(" ")}`,
          request.bannedTerms ?? [],
          "",
        ),
      );
      return problems;
    },
  );
  const result = await runStep(
    {
      task: CAPTIONS_TASK,
      instructions: CAPTIONS_INSTRUCTIONS,
      context: request.context,
      user: postTextUserMessage(request),
      checker,
      maxTokens: 800,
    },
    options,
  );
  return {
    caption: result.value.caption.trim(),
    hashtags: cleanHashtags(result.value.hashtags),
    usage: result.meta,
  };
}

/**
 * The post text with its credits: the music's credit line (or "เพลง: <file>") and every other
 * credit line, each after a blank line and only when the text does not carry it yet.
 */
export function withCredits(
  text: string,
  credits: { music?: { credit?: string; file?: string }; others?: readonly string[] },
): string {
  const lines: string[] = [];
  const music = credits.music;
  if (music) {
    const line = music.credit?.trim() || (music.file ? `เพลง: ${baseName(music.file)}` : "");
    if (line !== "" && !text.includes(line)) lines.push(line);
  }
  for (const other of credits.others ?? []) {
    const line = other.trim();
    if (line !== "" && !text.includes(line) && !lines.includes(line)) lines.push(line);
  }
  if (lines.length === 0) return text;
  return `${text.trimEnd()}\n\n${lines.join("\n")}`;
}
