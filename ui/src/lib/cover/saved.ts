// A channel's own cover templates (kept in its style, newest first) and the template file that
// carries one between channels and machines.

import { thCover } from "../../i18n/thCover";
import { titleTemplate, type TitleTemplate } from "./templates";
import { isJsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

export interface SavedCoverTemplate {
  id: string;
  name: string;
  thumb?: string;
  template: TitleTemplate;
  createdAt: number;
  updatedAt: number;
}

const MAX_SAVED = 30;
const MAX_NAME = 40;
const MAX_THUMB = 120_000;

const cutName = (name: string) => cutToLimit(name, MAX_NAME);

export function newTemplateId(now = Date.now(), random = Math.random): string {
  let tail = "";
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return `T${now.toString(36)}${tail}`;
}

/** The stored list, keeping only entries that still read as covers. */
export function readSavedTemplates(value: unknown): SavedCoverTemplate[] {
  if (!Array.isArray(value)) return [];
  const out: SavedCoverTemplate[] = [];
  for (const raw of value) {
    if (out.length >= MAX_SAVED) break;
    if (!isJsonRecord(raw) || typeof raw.id !== "string" || !raw.id) continue;
    const template = titleTemplate(raw.template);
    if (!template) continue;
    const entry: SavedCoverTemplate = {
      id: raw.id,
      name: typeof raw.name === "string" && raw.name.trim() ? cutName(raw.name) : "",
      template: { ...template, enabled: true },
      createdAt: typeof raw.createdAt === "number" ? raw.createdAt : 0,
      updatedAt: typeof raw.updatedAt === "number" ? raw.updatedAt : 0,
    };
    if (!entry.name) entry.name = thCover.saved.defaultName;
    if (typeof raw.thumb === "string" && raw.thumb.length <= MAX_THUMB) entry.thumb = raw.thumb;
    out.push(entry);
  }
  return out;
}

/**
 * Saves a template at the front of the list: a new entry, or in place of `id` (keeping when it
 * was made, and its picture unless a new one comes).
 */
export function saveTemplate(
  list: readonly SavedCoverTemplate[],
  entry: { id?: string; name: string; template: TitleTemplate; thumb?: string },
  now = Date.now(),
): { list: SavedCoverTemplate[]; id: string } {
  const old = entry.id ? list.find((t) => t.id === entry.id) : undefined;
  const id = old?.id ?? newTemplateId(now);
  const saved: SavedCoverTemplate = {
    id,
    name: cutName(entry.name.trim()) || thCover.saved.defaultName,
    template: { ...structuredClone(entry.template), enabled: true },
    createdAt: old?.createdAt ?? now,
    updatedAt: now,
  };
  const thumb =
    entry.thumb !== undefined && entry.thumb.length <= MAX_THUMB ? entry.thumb : old?.thumb;
  if (thumb) saved.thumb = thumb;
  return { list: [saved, ...list.filter((t) => t.id !== id)].slice(0, MAX_SAVED), id };
}

/** A blank or empty new name leaves the list as it is. */
export function renameTemplate(
  list: readonly SavedCoverTemplate[],
  id: string,
  name: string,
  now = Date.now(),
): SavedCoverTemplate[] {
  const clean = name.trim();
  if (!clean) return [...list];
  return list.map((t) => (t.id === id ? { ...t, name: cutName(clean), updatedAt: now } : t));
}

export function deleteTemplate(
  list: readonly SavedCoverTemplate[],
  id: string,
): SavedCoverTemplate[] {
  return list.filter((t) => t.id !== id);
}

export function duplicateTemplate(
  list: readonly SavedCoverTemplate[],
  id: string,
  now = Date.now(),
): SavedCoverTemplate[] {
  const index = list.findIndex((t) => t.id === id);
  if (index < 0) return [...list];
  const from = list[index]!;
  const copy: SavedCoverTemplate = {
    ...structuredClone(from),
    id: newTemplateId(now),
    name: cutName(thCover.saved.copy(from.name)),
    createdAt: now,
    updatedAt: now,
  };
  const out = [...list];
  out.splice(index + 1, 0, copy);
  return out.slice(0, MAX_SAVED);
}

const FILE_KIND = "zorvik-cover-template";
const FILE_VERSION = 1;
const MAX_FILE_CHARS = 8_000_000;

/** The template file's text: pretty JSON that names what it is. */
export function writeTemplateFile(name: string, cover: TitleTemplate): string {
  return JSON.stringify(
    {
      kind: FILE_KIND,
      version: FILE_VERSION,
      name: name.trim() || thCover.file.defaultName,
      template: cover,
    },
    null,
    2,
  );
}

export type TemplateFileRead =
  | { ok: true; name: string; template: TitleTemplate; dropped: number }
  | { ok: false; message: string };

/** A template file read back, or the Thai reason it cannot be used. */
export function readTemplateFile(text: string): TemplateFileRead {
  const fail = (message: string): TemplateFileRead => ({ ok: false, message });
  if (text.length > MAX_FILE_CHARS) return fail(thCover.file.tooBig);
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return fail(thCover.file.notJson);
  }
  if (!isJsonRecord(value) || value.kind !== FILE_KIND) return fail(thCover.file.notTemplate);
  if (typeof value.version !== "number" || !(value.version <= FILE_VERSION))
    return fail(thCover.file.newer);
  const raw = value.template;
  if (!isJsonRecord(raw) || !isJsonRecord(raw.line1) || !isJsonRecord(raw.line2))
    return fail(thCover.file.incomplete);
  const template = titleTemplate(raw);
  if (!template) return fail(thCover.file.unreadable);
  const given = Array.isArray(raw.layers) ? raw.layers.length : 0;
  const dropped = Math.max(0, given - (template.layers?.length ?? 0));
  const name =
    typeof value.name === "string" && value.name.trim()
      ? cutName(value.name.trim())
      : thCover.file.importedName;
  return { ok: true, name, template: { ...template, enabled: true }, dropped };
}

/** The download name of a template file: the name with the characters files cannot carry swapped. */
export function templateFileName(name: string): string {
  const clean = name.trim().replace(/[\\/:*?"<>|]/g, "_");
  return `${clean || "cover-template"}.zorvik-cover.json`;
}
