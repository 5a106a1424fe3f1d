// Picking a file for a style control: the shell's file dialog, or outside the app the browser's
// own picker, whose file is read as a data URL (it has no path the back end could use).
import { isInShell, openDialog } from "../../bridge";

export interface PickedFile {
  file: string;
  path?: string;
  src?: string;
}

const nameOf = (path: string) => path.split(/[\\/]/).pop() ?? path;

function browserPick(extensions: readonly string[]): Promise<PickedFile | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = extensions.map((e) => `.${e}`).join(",");
    input.onchange = () => {
      const file = input.files?.[0];
      if (!file) return resolve(null);
      const reader = new FileReader();
      reader.onload = () => resolve({ file: file.name, src: String(reader.result) });
      reader.onerror = () => reject(reader.error);
      reader.readAsDataURL(file);
    };
    input.click();
  });
}

/** A file of one of the extensions; null when cancelled; throws `badExtension` for another type. */
export async function pickFile(
  title: string,
  filter: { name: string; extensions: readonly string[] },
  badExtension: string,
): Promise<PickedFile | null> {
  const picked = isInShell()
    ? await openDialog({
        title,
        filters: [{ name: filter.name, extensions: [...filter.extensions] }],
      }).then((paths) => (paths?.[0] ? { file: nameOf(paths[0]), path: paths[0] } : null))
    : await browserPick(filter.extensions);
  if (!picked) return null;
  const ext = picked.file.split(".").pop()?.toLowerCase() ?? "";
  if (!filter.extensions.includes(ext)) throw new Error(badExtension);
  return picked;
}
