// Native dialogs of the shell: pick files or a folder, pick a save path, ask a yes/no question.
import { invokePlugin } from "./invoke";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface AskOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
  /** Custom labels; Yes/No buttons when absent. */
  okLabel?: string;
  cancelLabel?: string;
}

/** The chosen paths; null when the user cancelled (and always in a plain browser). */
export async function openDialog(options: OpenDialogOptions = {}): Promise<string[] | null> {
  const picked = (await invokePlugin("dialog", "open", { options })) as string | string[] | null;
  if (picked === null || picked === undefined) return null;
  return Array.isArray(picked) ? picked : [picked];
}

const LAST_SAVE_FOLDER = "zorvik.pref.zv.lastSaveFolder";

function lastSaveFolder(): string | null {
  try {
    return localStorage.getItem(LAST_SAVE_FOLDER);
  } catch {
    return null;
  }
}

function rememberSaveFolder(path: string): void {
  const cut = path.lastIndexOf("/");
  if (cut <= 0) return;
  try {
    localStorage.setItem(LAST_SAVE_FOLDER, path.slice(0, cut));
  } catch {
    // Without storage the next dialog opens in the videos folder, which is fine.
  }
}

/**
 * The chosen path; null when the user cancelled (and always in a plain browser). A default that
 * is a bare file name opens where the last save went; the shell opens the user's videos folder
 * when there was none.
 */
export async function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  const folder = lastSaveFolder();
  const named = options.defaultPath;
  const asked =
    named !== undefined && !named.includes("/") && folder
      ? { ...options, defaultPath: `${folder}/${named}` }
      : options;
  const chosen =
    ((await invokePlugin("dialog", "save", { options: asked })) as string | null) ?? null;
  if (chosen) rememberSaveFolder(chosen);
  return chosen;
}

/** True when the user chose Yes (or the custom OK button; a plain browser asks itself). */
export async function ask(message: string, options: AskOptions = {}): Promise<boolean> {
  const buttons =
    options.okLabel !== undefined || options.cancelLabel !== undefined
      ? { ok: options.okLabel ?? "OK", cancel: options.cancelLabel ?? "Cancel" }
      : "YesNo";
  const answer = await invokePlugin("dialog", "message", {
    message,
    title: options.title,
    kind: options.kind ?? "info",
    buttons,
  });
  return answer === true;
}
