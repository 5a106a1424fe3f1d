// Picking a file for a style control: the page's file helpers (the shell's dialog, or outside the
// app the browser's own picker, whose file is read as a data URL: it has no path the back end
// could use).
import { pickFile as pickItem, readFileAsDataUrl } from "../../lib/style/files";

export interface PickedFile {
  file: string;
  path?: string;
  src?: string;
}

/** A file of one of the extensions; null when cancelled; throws `badExtension` for another type. */
export async function pickFile(
  title: string,
  filter: { name: string; extensions: readonly string[] },
  badExtension: string,
): Promise<PickedFile | null> {
  const item = await pickItem({ title, filterName: filter.name, extensions: filter.extensions });
  if (!item) return null;
  const ext = item.name.split(".").pop()?.toLowerCase() ?? "";
  if (!filter.extensions.includes(ext)) throw new Error(badExtension);
  if (item.path) return { file: item.name, path: item.path };
  return { file: item.name, src: await readFileAsDataUrl(item) };
}
