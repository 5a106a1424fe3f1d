// The channel chapter of the guide as data: which channel it edits, the answers it starts from,
// what is missing before it may save, and how the answers change the channel document. The live
// preview's texts come from the same answers.
import { thOnboarding } from "../../i18n/thOnboarding";
import { channelAudio } from "../finish/plan";
import { SAMPLE_CHANNEL_ID } from "../project/sampleIds";
import type { Channel, Ratio } from "../project/types";
import { STYLE_THEMES } from "../style/themes";
import type { FlowSpeaker, OnboardingFlow } from "./state";
import { isJsonRecord } from "../json/record";
import { ellipsize } from "../thai/graphemes";

export type PopupChoice = "pop" | "pop-emoji" | "off";
export const HOOK_CHOICES = ["auto", "question", "number", "negative"] as const;
export const MUSIC_CHOICES = ["bright", "soft", "serious", "none"] as const;
export const BRAND_SWATCHES = ["#E11D48", "#2563EB", "#059669", "#F59E0B", "#7C3AED", "#111827"];
export const NAME_MAX = 60;

/** A logo as the style stores it: the picked file (its placement rides along unread). */
export interface FormLogo {
  file?: string;
  path?: string;
  src?: string;
}

export interface ChannelForm {
  name: string;
  about: string;
  audience: string[];
  tone: string[];
  words: string;
  speaker: FlowSpeaker;
  ratio: Ratio;
  lengthSec: number;
  theme: string;
  popup: PopupChoice;
  /** A hook style id; the guide offers four of them. */
  hook: string;
  brandColor: string;
  logo?: FormLogo;
  /** A music mood, or `none`. */
  music: string;
  matte: boolean;
}

const blank = (text: string | undefined) => (text ?? "").trim() === "";

/** The channel the chapter edits: the one it made before, else a described active channel. */
export function targetChannel(
  channels: readonly Channel[],
  activeChannelId: string,
  flow: Pick<OnboardingFlow, "channelId"> | undefined,
): Channel | undefined {
  const stored = flow?.channelId && channels.find((c) => c.id === flow.channelId);
  if (stored) return stored;
  const active = channels.find((c) => c.id === activeChannelId);
  if (active && active.id !== SAMPLE_CHANNEL_ID && !blank(active.profile?.about)) return active;
  return undefined;
}

export function defaultForm(speaker: FlowSpeaker = "self"): ChannelForm {
  return {
    name: "",
    about: "",
    audience: [],
    tone: ["เป็นกันเอง"],
    words: "",
    speaker,
    ratio: "9:16",
    lengthSec: 60,
    theme: "bold-pop",
    popup: "pop",
    hook: "auto",
    brandColor: "#2563EB",
    music: "bright",
    matte: false,
  };
}

const strings = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];

function popupOf(channel: Channel): PopupChoice {
  const stored = isJsonRecord(channel.style.keywordPopup) ? channel.style.keywordPopup : {};
  if (stored.enabled === false) return "off";
  return stored.emoji === "auto" ? "pop-emoji" : "pop";
}

export function formFromChannel(channel: Channel, speaker: FlowSpeaker = "self"): ChannelForm {
  const audio = channelAudio(channel);
  const logo = channel.style.brand?.logo;
  return {
    name: channel.name,
    about: channel.profile?.about ?? "",
    audience: strings(channel.profile?.audience),
    tone: strings(channel.profile?.tone),
    words: strings(channel.rules?.vocabulary).join(", "),
    speaker,
    ratio: channel.style.defaultRatio,
    lengthSec: channel.style.defaultLengthSec,
    theme: channel.style.theme,
    popup: popupOf(channel),
    hook: channel.profile?.hookType || "auto",
    brandColor: channel.style.brand?.color ?? "#2563EB",
    ...(isJsonRecord(logo) ? { logo } : {}),
    music: audio.musicEnabled ? audio.mood : "none",
    matte: channel.style.matteDefault === true,
  };
}

export type FormField = "name" | "about";

/** The fields that must be filled before the chapter saves. */
export function missingFields(form: Pick<ChannelForm, "name" | "about">): FormField[] {
  return (["name", "about"] as const).filter((field) => blank(form[field]));
}

export function missingText(fields: readonly FormField[]): string {
  const C = thOnboarding.channel;
  return C.missing(fields.map((field) => (field === "name" ? C.name : C.about)));
}

/** Split at commas and line breaks, trimmed, each word once. */
export function vocabularyOf(words: string): string[] {
  return [
    ...new Set(
      words
        .split(/[,\n\r]+/)
        .map((w) => w.trim())
        .filter(Boolean),
    ),
  ];
}

/** The channel with the chapter's answers written in (the name is the store's to set). */
export function applyForm(channel: Channel, form: ChannelForm): Channel {
  const style = channel.style;
  const preset =
    form.theme !== style.theme ? STYLE_THEMES.find((t) => t.id === form.theme) : undefined;
  const popup = isJsonRecord(style.keywordPopup) ? style.keywordPopup : {};
  const audio = isJsonRecord(channel.audio) ? channel.audio : {};
  const brand = { ...style.brand, color: form.brandColor };
  if (form.logo) brand.logo = { ...form.logo };
  const profile: Channel["profile"] = {
    ...channel.profile,
    about: form.about.trim(),
    audience: [...form.audience],
    tone: [...form.tone],
    hookType: form.hook,
  };
  return {
    ...channel,
    profile,
    rules: { ...channel.rules, vocabulary: vocabularyOf(form.words) },
    style: {
      ...style,
      defaultRatio: form.ratio,
      defaultLengthSec: form.lengthSec,
      theme: form.theme,
      ...(preset ? { subtitle: { ...style.subtitle, ...preset.subtitle } } : {}),
      keywordPopup: {
        ...popup,
        enabled: form.popup !== "off",
        emoji: form.popup === "pop-emoji" ? "auto" : "off",
      },
      brand,
      matteDefault: form.matte,
    },
    audio:
      form.music === "none"
        ? { ...audio, musicEnabled: false }
        : { ...audio, musicEnabled: true, mood: form.music },
  };
}

// ---------------------------------------------------------------------------------------------
// The preview's texts

const P = thOnboarding.preview;
const TOPIC_MAX = 28;

export function previewTopic(about: string): string {
  const topic = about.replace(/\s+/g, " ").trim();
  if (topic === "") return P.blankTopic;
  return ellipsize(topic, TOPIC_MAX);
}

export function hookSentence(hook: string, topic: string): string {
  const S = P.hookSentence;
  if (hook === "question") return S.question(topic);
  if (hook === "number") return S.number(topic);
  if (hook === "negative") return S.negative(topic);
  return S.other(topic);
}

/** The phone card's meta line: how the hook opens, the first tone and the first audience. */
export function previewMeta(form: Pick<ChannelForm, "hook" | "tone" | "audience">): string {
  const kinds: Record<string, string> = P.hookKinds;
  const parts = [kinds[form.hook] ?? P.hookKinds.auto];
  if (form.tone[0]) parts.push(P.toneMeta(form.tone[0]));
  if (form.audience[0]) parts.push(P.audienceMeta(form.audience[0]));
  return parts.join(" · ");
}
