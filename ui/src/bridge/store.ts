// The desktop store's commands: channel and project documents, deletions and the trash. They
// reject with a plain Thai string or an error record; every failure reaches the store as an
// ordinary `Error` whose message is that text, the record's message, or the value's JSON text.
import type {
  ChannelsDocument,
  CommandReplies,
  ProjectDeleteReport,
  ProjectEntry,
  ProjectList,
  ProjectLoadError,
  ProjectSaveReply,
  TrashInfo,
} from "./commands.gen";
import { errorText, isErrorRecord } from "./errors";
import { invoke } from "./invoke";
import { z } from "./reply";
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

async function settled(pending: Promise<unknown>): Promise<unknown> {
  try {
    return await pending;
  } catch (error) {
    throw storeError(error);
  }
}

// ---------------------------------------------------------------------------------------------
// Replies
//
// The replies are the generated records. The store checks them at the edge, since a document it
// cannot read must not reach the screens; each schema is tied to the generated type it reads
// (`satisfies`), so a field renamed or retyped on either side fails the type check.

export type {
  ChannelsDocument,
  ProjectEntry as ListedProject,
  ProjectList as ProjectListing,
  ProjectLoadError as LoadError,
  TrashInfo,
} from "./commands.gen";

const loadErrorSchema = z.object({
  id: z.string(),
  message: z.string(),
}) satisfies z.ZodMiniType<ProjectLoadError>;

/** A stored document as the store hands it over: its schema version and its data. */
const storedEnvelope = z.looseObject({
  schemaVersion: z.number(),
  savedAt: z.number(),
  data: z.unknown(),
}) satisfies z.ZodMiniType<ChannelsDocument>;

const listedProject = z.extend(storedEnvelope, {
  id: z.string(),
  dir: z.string(),
}) satisfies z.ZodMiniType<ProjectEntry>;

const listingSchema = z.object({
  projects: z.array(z.unknown()),
  errors: z.array(loadErrorSchema),
});

/** What a project write answers in every back end (the browser's know no folder). */
export type SaveReply = Partial<Pick<ProjectSaveReply, "savedAt" | "dir">>;

/** The reply to a project write; fields of the wrong type are left out. */
const saveReplySchema = z.catch(
  z.nullable(
    z.looseObject({
      savedAt: z.catch(z.optional(z.number()), undefined),
      dir: z.catch(z.optional(z.string()), undefined),
    }),
  ),
  null,
) satisfies z.ZodMiniType<SaveReply | null>;

const deleteReportSchema = z.looseObject({
  deleted: z.boolean(),
  freedBytes: z.number(),
  files: z.number(),
  cancelledJobs: z.number(),
  sharedRemoved: z.array(z.string()),
  sharedKept: z.number(),
  leftovers: z.array(z.string()),
}) satisfies z.ZodMiniType<ProjectDeleteReport>;
/** The deletion report of the back end (the browser back ends fill the same fields). */
export type DeleteReport = ProjectDeleteReport;

const trashInfoSchema = z.looseObject({
  bytes: z.number(),
  entries: z.number(),
  freedBytes: z.number(),
  leftovers: z.array(z.string()),
}) satisfies z.ZodMiniType<TrashInfo>;

const projectDirSchema = z.string() satisfies z.ZodMiniType<CommandReplies["store_project_dir"]>;

function parsed<S extends z.ZodMiniType>(schema: S, reply: unknown, failure: string): z.output<S> {
  const result = schema.safeParse(reply);
  if (!result.success) throw new Error(failure);
  return result.data;
}

// ---------------------------------------------------------------------------------------------
// Commands

/** The channel list's envelope, or null when none was ever saved. */
export async function storeReadChannels(): Promise<{
  schemaVersion: number;
  data: unknown;
} | null> {
  const reply = await settled(invoke("store_read_channels"));
  if (reply === null) return null;
  const envelope = parsed(storedEnvelope, reply, th.store.invalidChannels);
  return { schemaVersion: envelope.schemaVersion, data: envelope.data };
}

/**
 * Every stored project. An entry whose envelope is not a document is listed among the errors
 * under its id rather than failing the whole listing.
 */
export async function storeListProjects(): Promise<ProjectList> {
  const listing = parsed(
    listingSchema,
    await settled(invoke("store_list_projects")),
    th.store.invalidProject,
  );
  const projects: ProjectEntry[] = [];
  const errors = [...listing.errors];
  for (const entry of listing.projects) {
    const checked = listedProject.safeParse(entry);
    if (checked.success) {
      const { id, dir, schemaVersion, savedAt, data } = checked.data;
      projects.push({ id, dir, schemaVersion, savedAt, data });
    } else {
      const id = (entry as { id?: unknown } | null)?.id;
      errors.push({ id: typeof id === "string" ? id : "", message: th.store.invalidProject });
    }
  }
  return { projects, errors };
}

export async function storeWriteChannels(schemaVersion: number, data: unknown): Promise<void> {
  await settled(invoke("store_write_channels", { schemaVersion, data }));
}

export async function storeWriteProject(
  id: string,
  schemaVersion: number,
  data: unknown,
): Promise<SaveReply> {
  const reply = saveReplySchema.parse(
    await settled(invoke("store_write_project", { id, schemaVersion, data })),
  );
  return { savedAt: reply?.savedAt, dir: reply?.dir };
}

export async function storeDeleteProject(id: string): Promise<DeleteReport> {
  return parsed(
    deleteReportSchema,
    await settled(invoke("store_delete_project", { id })),
    th.errors.badReply,
  );
}

export async function storeProjectDir(id: string): Promise<string> {
  return parsed(
    projectDirSchema,
    await settled(invoke("store_project_dir", { id })),
    th.errors.badReply,
  );
}

/**
 * What emptying the trash would remove; projects named in `keep` are never touched. Null where
 * there is no trash: outside the app, whose fake back end answers `unsupported`.
 */
export async function storeTrashInfo(keep: string[]): Promise<TrashInfo | null> {
  let reply: unknown;
  try {
    reply = await invoke("store_trash_info", { keep });
  } catch (error) {
    if (isErrorRecord(error) && error.code === "unsupported") return null;
    throw storeError(error);
  }
  return parsed(trashInfoSchema, reply, th.errors.badReply);
}

export async function storeEmptyTrash(keep: string[]): Promise<TrashInfo> {
  return parsed(
    trashInfoSchema,
    await settled(invoke("store_empty_trash", { keep })),
    th.errors.badReply,
  );
}
