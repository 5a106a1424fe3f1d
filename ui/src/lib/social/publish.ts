// The rules of a post before it starts: each platform's limits, the texts prefilled from the
// export step's post text, and the first reason that keeps the post button off.
import { thPublish } from "../../i18n/thPublish";
import { cutToLimit, cutToMeasure, ellipsize, repairText } from "../thai/graphemes";

export const TIKTOK_CAPTION_MAX = 2200;
export const YOUTUBE_TITLE_MAX = 100;
export const YOUTUBE_DESCRIPTION_MAX_BYTES = 5000;
const YOUTUBE_TAGS_MAX = 500;

export const PUBLISH_TEXTS = thPublish.blocks;

const codePoints = (text: string) => [...text].length;
const utf8Bytes = (text: string) => new TextEncoder().encode(text).length;
const angles = (text: string) => text.replace(/</g, "‹").replace(/>/g, "›");

// TikTok counts a caption in UTF-16 units and YouTube a description in UTF-8 bytes; either is
// cut between whole characters.
const cutUnits = (text: string, max: number) => cutToMeasure(text, max, (part) => part.length);
const cutBytes = (text: string, max: number) => cutToMeasure(text, max, utf8Bytes);

const firstLine = (text: string | undefined) =>
  (text ?? "")
    .split(/\r?\n/)
    .map((line) => line.trim())
    .find((line) => line !== "") ?? "";

/** The title a post record keeps: the first line, at most 60 characters (59 and "…"). */
export function postTitle(caption: string, title: string): string {
  const line = firstLine(caption) || firstLine(title);
  return ellipsize(line, 60, 59);
}

export function tiktokCaption(postText: string): string {
  return cutUnits(postText.trim(), TIKTOK_CAPTION_MAX);
}

export function youtubeTitle(clip: {
  postCaption?: { caption: string };
  hookText?: string;
  title: string;
}): string {
  const base = repairText(
    angles(
      firstLine(clip.postCaption?.caption) || firstLine(clip.hookText) || firstLine(clip.title),
    ),
  )
    .replace(/\s+/g, " ")
    .trim();
  const tagged = `${base} #Shorts`;
  if (codePoints(tagged) <= YOUTUBE_TITLE_MAX) return tagged;
  return cutToLimit(base, YOUTUBE_TITLE_MAX).trimEnd();
}

export function youtubeDescription(postText: string): string {
  const text = angles(postText);
  const tagged = /#shorts/i.test(text)
    ? text
    : text.trim() === ""
      ? "#Shorts"
      : `${text}\n\n#Shorts`;
  return cutBytes(tagged, YOUTUBE_DESCRIPTION_MAX_BYTES);
}

/** The caption's hashtags as tags, while their total length stays within YouTube's 500. */
export function youtubeTags(hashtags: readonly string[]): string[] {
  const out: string[] = [];
  let total = 0;
  for (const raw of hashtags) {
    const tag = raw.replace(/^#+/, "").replace(/[<>,]/g, "").trim();
    if (!tag || out.includes(tag)) continue;
    const cost = codePoints(tag) + (tag.includes(" ") ? 2 : 0) + (out.length > 0 ? 1 : 0);
    if (total + cost > YOUTUBE_TAGS_MAX) break;
    out.push(tag);
    total += cost;
  }
  return out;
}

export interface CreatorFacts {
  privacyOptions: string[];
  maxDurationSec: number | null;
}

export interface TiktokForm {
  caption: string;
  privacy: string;
  disclose: boolean;
  yourBrand: boolean;
  brandedContent: boolean;
}

export interface YoutubeForm {
  title: string;
  description: string;
  madeForKids: boolean | null;
}

export interface BlockInput {
  ratio: string;
  hasRender: boolean;
  hasAccount: boolean;
  durationSec: number;
  tiktok?: {
    form: TiktokForm;
    creator: CreatorFacts | null;
    creatorError: string | null;
    reading: boolean;
  };
  youtube?: YoutubeForm;
}

/** The first reason the post cannot start, or null. */
export function blockingReason(input: BlockInput): string | null {
  const T = PUBLISH_TEXTS;
  if (!input.hasRender) return T.noRender(input.ratio);
  if (!input.hasAccount) return T.noAccount;
  if (input.tiktok) {
    const { form, creator, creatorError, reading } = input.tiktok;
    if (creatorError) return creatorError;
    if (reading || !creator) return T.readingCreator;
    const max = creator.maxDurationSec;
    if (typeof max === "number" && max > 0 && input.durationSec > max) {
      return T.tooLong(Math.round(input.durationSec), max);
    }
    if (!form.privacy) return T.noPrivacy;
    if (form.disclose && !form.yourBrand && !form.brandedContent) return T.noDisclosureKind;
    if (form.caption.length > TIKTOK_CAPTION_MAX) return T.captionTooLong;
  }
  if (input.youtube) {
    const { title, description, madeForKids } = input.youtube;
    if (!title.trim()) return T.noTitle;
    if (codePoints(title) > YOUTUBE_TITLE_MAX) return T.titleTooLong;
    if (/[<>]/.test(title)) return T.titleBrackets;
    if (utf8Bytes(description) > YOUTUBE_DESCRIPTION_MAX_BYTES) return T.descriptionTooLong;
    if (madeForKids === null) return T.noKidsAnswer;
  }
  return null;
}

/** Branded content cannot be private: which of the two choices is still open. */
export function brandedContentRules(form: Pick<TiktokForm, "privacy" | "brandedContent">): {
  selfOnlyDisabled: boolean;
  brandedDisabled: boolean;
} {
  return {
    selfOnlyDisabled: form.brandedContent,
    brandedDisabled: form.privacy === "SELF_ONLY",
  };
}
