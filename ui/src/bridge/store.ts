// The desktop store's commands: channel and project documents, deletions and the trash. They
// reject with a plain Thai string or an error record; every failure reaches the store as an
// ordinary `Error` whose message is that text, the record's message, or the value's JSON text.
import type {
  ChannelsDocument,
  ProjectDeleteReport,
  ProjectEntry,
  ProjectList,
  ProjectSaveReply,
  TrashInfo,
} from "./commands.gen";
import { errorText, isErrorRecord } from "./errors";
import { invoke, invokeReading } from "./invoke";
import { z } from "./reply";
import {
  projectEntryValidator,
  projectLoadErrorValidator,
  replyValidators,
} from "./validators.gen";
import { th } from "../i18n/th";

function jsonText(value: unknown): string {
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

/** A command's rejection as an ordinary error. */
export function storeError(value: unknown): Error {
  if (value instanceof Error) return value;
  return new Error(errorText(value, jsonText(value)));
}

async function settled<T>(pending: Promise<T>): Promise<T> {
  try {
    return await pending;
  } catch (error) {
    throw storeError(error);
  }
}

// ---------------------------------------------------------------------------------------------
// Replies
//
// The replies are the generated records, checked by their generated validators. The store reads
// three of them itself: a channel document it cannot read fails with the store's own text, a
// listed project that is not a document joins the listing's errors instead of failing the whole
// listing, and a project write that is done is not reported as failed for a reply it cannot read.

export type {
  ChannelsDocument,
  ProjectEntry as ListedProject,
  ProjectList as ProjectListing,
  ProjectLoadError as LoadError,
  TrashInfo,
} from "./commands.gen";

/** What a project write answers in every back end (the browser's know no folder). */
export type SaveReply = Partial<Pick<ProjectSaveReply, "savedAt" | "dir">>;

/** The deletion report of the back end (the browser back ends fill the same fields). */
export type DeleteReport = ProjectDeleteReport;

/** The listing with its entries left unread: each is read on its own. */
const rawListing = z.looseObject({
  projects: z.array(z.unknown()),
  errors: z.array(projectLoadErrorValidator()),
}) satisfies z.ZodMiniType<Omit<ProjectList, "projects"> & { projects: unknown[] }>;

function readChannels(reply: unknown): ChannelsDocument | null {
  const checked = replyValidators.store_read_channels().safeParse(reply);
  if (!checked.success) throw new Error(th.store.invalidChannels);
  return checked.data;
}

function readListing(reply: unknown): ProjectList {
  const listing = rawListing.safeParse(reply);
  if (!listing.success) throw new Error(th.store.invalidProject);
  const entry = projectEntryValidator();
  const projects: ProjectEntry[] = [];
  const errors = [...listing.data.errors];
  for (const raw of listing.data.projects) {
    const checked = entry.safeParse(raw);
    if (checked.success) {
      const { id, dir, schemaVersion, savedAt, data } = checked.data;
      projects.push({ id, dir, schemaVersion, savedAt, data });
    } else {
      const id = typeof raw === "object" && raw !== null && "id" in raw ? raw.id : undefined;
      errors.push({ id: typeof id === "string" ? id : "", message: th.store.invalidProject });
    }
  }
  return { projects, errors: errors.map(({ id, message }) => ({ id, message })) };
}

/** The reply's id is the one written; only its time and folder matter to the store. */
function readSave(reply: unknown): SaveReply {
  const checked = replyValidators.store_write_project().safeParse(reply);
  return checked.success ? { savedAt: checked.data.savedAt, dir: checked.data.dir } : {};
}

// ---------------------------------------------------------------------------------------------
// Commands

/** The channel list's envelope, or null when none was ever saved. */
export async function storeReadChannels(): Promise<{
  schemaVersion: number;
  data: unknown;
} | null> {
  const envelope = await settled(invokeReading("store_read_channels", readChannels));
  if (envelope === null) return null;
  return { schemaVersion: envelope.schemaVersion, data: envelope.data };
}

/**
 * Every stored project. An entry whose envelope is not a document is listed among the errors
 * under its id rather than failing the whole listing.
 */
export async function storeListProjects(): Promise<ProjectList> {
  return settled(invokeReading("store_list_projects", readListing));
}

// Half of a surrogate pair in any text (a key included) makes the whole body JSON the back end
// refuses: the write is refused here, naming the text, rather than sent to fail unnamed.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

/** Where the first text holding half of a surrogate pair sits ("clips[0].title"), or null. */
export function brokenTextAt(value: unknown, path = ""): string | null {
  if (typeof value === "string") return LONE_SURROGATE.test(value) ? path || "$" : null;
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i++) {
      const found = brokenTextAt(value[i], `${path}[${i}]`);
      if (found !== null) return found;
    }
    return null;
  }
  if (typeof value !== "object" || value === null) return null;
  for (const [key, item] of Object.entries(value)) {
    const at = /^[A-Za-z_$][\w$]*$/.test(key)
      ? `${path ? `${path}.` : ""}${key}`
      : `${path}[${JSON.stringify(key)}]`;
    if (LONE_SURROGATE.test(key)) return at;
    const found = brokenTextAt(item, at);
    if (found !== null) return found;
  }
  return null;
}

function refuseBrokenText(data: unknown): void {
  const at = brokenTextAt(data);
  if (at !== null) throw new Error(th.store.brokenText(at));
}

export async function storeWriteChannels(schemaVersion: number, data: unknown): Promise<void> {
  refuseBrokenText(data);
  await settled(invoke("store_write_channels", { schemaVersion, data }));
}

export async function storeWriteProject(
  id: string,
  schemaVersion: number,
  data: unknown,
): Promise<SaveReply> {
  refuseBrokenText(data);
  // A write the back end did but answered in another shape is still done: the time and
  // folder are left out rather than the save reported as failed.
  return settled(invokeReading("store_write_project", readSave, { id, schemaVersion, data }));
}

export async function storeDeleteProject(id: string): Promise<DeleteReport> {
  return settled(invoke("store_delete_project", { id }));
}

export async function storeProjectDir(id: string): Promise<string> {
  return settled(invoke("store_project_dir", { id }));
}

/**
 * What emptying the trash would remove; projects named in `keep` are never touched. Null where
 * there is no trash: outside the app, whose fake back end answers `unsupported`.
 */
export async function storeTrashInfo(keep: string[]): Promise<TrashInfo | null> {
  try {
    return await invoke("store_trash_info", { keep });
  } catch (error) {
    if (isErrorRecord(error) && error.code === "unsupported") return null;
    throw storeError(error);
  }
}

export async function storeEmptyTrash(keep: string[]): Promise<TrashInfo> {
  return settled(invoke("store_empty_trash", { keep }));
}

/** Shows a folder the clean-up keeps (one of its `kept` list) in the file manager. */
export async function storeOpenKeptFolder(path: string, keep: string[]): Promise<void> {
  await settled(invoke("store_open_kept_folder", { path, keep }));
}
