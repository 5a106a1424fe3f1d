// Link import: whether the clip downloader is there, and the download of a video link's clip
// into the project's footage folder (progress on `media://progress`: tool, info, download,
// merge, done).
import type { LinkImportStatus, LinkSource } from "./commands.gen";
import { invoke } from "./invoke";

export type { LinkImportStatus, LinkSource } from "./commands.gen";

export function linkImportStatus(): Promise<LinkImportStatus> {
  return invoke("link_import_status");
}

export function linkImportFetch(
  projectDir: string,
  url: string,
  jobId: string,
): Promise<LinkSource> {
  return invoke("link_import_fetch", { projectDir, url, jobId });
}
