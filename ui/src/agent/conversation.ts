// The conversation: its entries and their ids, what the project keeps of it (`proChat`), and the
// history the model gets with a new turn.
import { thAgent } from "../i18n/thAgent";
import type { Project } from "../lib/project/types";
import type { ChatEntry, ChatStep, LoopMessage, StoredChat } from "./types";
import { cutToLimit } from "../lib/thai/graphemes";

export const KEPT_ENTRIES = 80;
export const KEPT_TEXT = 4000;
export const HISTORY_ENTRIES = 12;
export const HISTORY_TEXT = 1500;

let counter = 0;

/** `u` or `a`, the time and a per-page counter, both in base 36. */
export function entryId(role: ChatEntry["role"], now = Date.now()): string {
  counter += 1;
  return `${role === "user" ? "u" : "a"}${now.toString(36)}${counter.toString(36)}`;
}

const cut = (text: string, limit: number) =>
  [...text].length > limit ? `${cutToLimit(text, limit)}…` : text;

/** The last 80 entries, long texts cut, as the project keeps them. */
export function storedChat(entries: readonly ChatEntry[]): StoredChat {
  return {
    v: 1,
    entries: entries.slice(-KEPT_ENTRIES).map((entry) => ({
      ...entry,
      text: cut(entry.text, KEPT_TEXT),
    })),
  };
}

const isEntry = (v: unknown): v is ChatEntry => {
  const e = v as ChatEntry;
  return (
    typeof e === "object" &&
    e !== null &&
    typeof e.id === "string" &&
    (e.role === "user" || e.role === "assistant") &&
    typeof e.text === "string"
  );
};

/** The stored conversation of a project; anything unreadable is left out. */
export function loadChat(project: Project): ChatEntry[] {
  const stored = project.proChat as { v?: unknown; entries?: unknown } | undefined;
  if (!stored || stored.v !== 1 || !Array.isArray(stored.entries)) return [];
  return stored.entries.filter(isEntry);
}

const S = thAgent.steps;

function stepStatusText(step: ChatStep): string {
  if (step.status === "done") return S.statuses.done;
  if (step.status === "declined") return S.statuses.declined;
  if (step.status === "error") {
    return step.detail ? `${S.statuses.error} (${step.detail})` : S.statuses.error;
  }
  return step.status;
}

/** An entry as history: its text cut, and what was done in its turn. */
function historyText(entry: ChatEntry): string {
  const text = cutToLimit(entry.text, HISTORY_TEXT);
  const steps = entry.steps ?? [];
  if (steps.length === 0) return text;
  const done = steps.map((s) => `${s.label}: ${stepStatusText(s)}`).join(" · ");
  return [text, thAgent.history.done(done)].filter(Boolean).join("\n");
}

/**
 * The history of a new turn: the last 12 entries as messages (empty ones skipped, one role's
 * consecutive entries merged, no leading assistant message).
 */
export function historyMessages(entries: readonly ChatEntry[]): LoopMessage[] {
  const messages: LoopMessage[] = [];
  for (const entry of entries.slice(-HISTORY_ENTRIES)) {
    const text = historyText(entry).trim();
    if (!text) continue;
    const last = messages.at(-1);
    if (last && last.role === entry.role) last.text = `${last.text}\n${text}`;
    else messages.push({ role: entry.role, text });
  }
  while (messages[0]?.role === "assistant") messages.shift();
  return messages;
}

/** The new user message: the typed text, and a line naming the selected scenes and pictures. */
export function userMessage(
  text: string,
  selected: readonly number[],
  images: readonly { id: string; path: string }[],
): LoopMessage {
  const notes = [
    ...(selected.length ? [thAgent.history.selected(selected.join(", "))] : []),
    ...(images.length ? [thAgent.history.images(images.map((i) => i.id).join(", "))] : []),
  ];
  return {
    role: "user",
    text: notes.length ? `${text}\n${notes.join(" ")}` : text,
    ...(images.length ? { images: images.map((i) => i.path) } : {}),
  };
}

/** History and the new message, merged where one role follows itself. */
export function turnMessages(history: readonly LoopMessage[], next: LoopMessage): LoopMessage[] {
  const messages = history.map((m) => ({ ...m }));
  const last = messages.at(-1);
  if (last && last.role === next.role) {
    last.text = `${last.text}\n${next.text}`;
    if (next.images) last.images = [...(last.images ?? []), ...next.images];
    return messages;
  }
  return [...messages, next];
}
