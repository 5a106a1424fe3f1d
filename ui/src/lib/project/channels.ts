// Creating, renaming and removing channels.
import { cutToLimit } from "../thai/graphemes";
import { AVATAR_COLORS, defaultChannel } from "./defaults";
import type { Channel, ChannelList, Project } from "./types";

export const MAX_CHANNEL_NAME = 60;

/** Whitespace collapsed, trimmed, at most 60 characters, cut between whole characters. */
export function normalizeChannelName(name: string): string {
  const collapsed = name.replace(/\s+/g, " ").trim();
  return cutToLimit(collapsed, MAX_CHANNEL_NAME).trim();
}

const INITIAL_CHAR = /[\p{Script=Latin}0-9ก-ฮ]/u;

/** One or two upper-cased characters for the avatar; "?" when no word has a letter or digit. */
export function channelInitials(name: string): string {
  const words = normalizeChannelName(name)
    .split(" ")
    .filter((word) => INITIAL_CHAR.test(word));
  if (words.length === 0) return "?";
  const first = (word: string) => INITIAL_CHAR.exec(word)![0];
  const initials =
    words.length === 1 ? first(words[0]) : first(words[0]) + first(words[words.length - 1]);
  return initials.toUpperCase();
}

/** The given colour, else the first avatar colour no channel wears yet, else one by count. */
export function pickAvatarColor(
  channels: readonly Channel[],
  color?: [string, string],
): [string, string] {
  if (color) return color;
  // Colours are told apart by their dark value, whatever its letter case.
  const used = new Set(channels.map((channel) => channel.color?.[1]?.toUpperCase()));
  const free = AVATAR_COLORS.find((avatar) => !used.has(avatar.colors[1].toUpperCase()));
  return [...(free ?? AVATAR_COLORS[channels.length % AVATAR_COLORS.length]).colors];
}

/**
 * A new channel copied from the active channel (or the first): same look, rules, voice and
 * templates, but its own name and colour and an empty AI profile and learned rules.
 */
export function newChannel(
  list: ChannelList,
  input: { name: string; color?: [string, string] },
  id: string,
): Channel {
  const name = normalizeChannelName(input.name);
  const base = list.channels.find((c) => c.id === list.activeChannelId) ?? list.channels[0];
  const color = pickAvatarColor(list.channels, input.color);
  const initials = channelInitials(name);
  if (!base) return defaultChannel(id, name, initials, color);
  return {
    ...structuredClone(base),
    id,
    name,
    initials,
    color,
    profile: { about: "", audience: [], tone: [], bannedWords: "", masterPrompt: "" },
    learnedRules: [],
  };
}

/** The renamed channel, or the same object when the name is empty or unchanged. */
export function renameChannel(channel: Channel, name: string): Channel {
  const normalized = normalizeChannelName(name);
  if (normalized === "" || normalized === channel.name) return channel;
  return { ...channel, name: normalized, initials: channelInitials(normalized) };
}

export type ChannelRemovalOption = { mode: "move"; targetId: string } | { mode: "delete" };

export interface ChannelRemoval {
  channels: Channel[];
  projects: Project[];
  activeChannelId: string;
  /** Projects taken out with the channel (to delete from storage). */
  deletedProjects: Project[];
  /** Notice label of the deletion: "<n> โปรเจกต์ของช่อง <name>". */
  label?: string;
}

/**
 * Removes a channel. Refused (undefined) for the only channel, an unknown one, a channel with
 * projects and no option, or a move to a channel that does not exist.
 */
export function removeChannel(
  state: { channels: Channel[]; projects: Project[]; activeChannelId: string },
  id: string,
  option?: ChannelRemovalOption,
): ChannelRemoval | undefined {
  const index = state.channels.findIndex((c) => c.id === id);
  if (index < 0 || state.channels.length <= 1) return undefined;
  const channel = state.channels[index];
  const owned = state.projects.filter((p) => p.channelId === id);
  if (owned.length > 0 && !option) return undefined;
  const moveTo = option?.mode === "move" ? option.targetId : undefined;
  if (moveTo !== undefined && (moveTo === id || !state.channels.some((c) => c.id === moveTo))) {
    return undefined;
  }

  const channels = state.channels.filter((c) => c.id !== id);
  let projects = state.projects;
  let deletedProjects: Project[] = [];
  let label: string | undefined;
  if (owned.length > 0 && moveTo !== undefined) {
    projects = state.projects.map((p) => (p.channelId === id ? { ...p, channelId: moveTo } : p));
  } else if (owned.length > 0) {
    projects = state.projects.filter((p) => p.channelId !== id);
    deletedProjects = owned;
    label = `${owned.length} โปรเจกต์ของช่อง ${channel.name}`;
  }
  let activeChannelId = state.activeChannelId;
  if (activeChannelId === id) {
    activeChannelId = moveTo ?? (state.channels[index - 1] ?? channels[0]).id;
  }
  return { channels, projects, activeChannelId, deletedProjects, label };
}
