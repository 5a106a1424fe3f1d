// What the back end knows of the machine (graphics adapters and which features run on them) and
// the help windows. The settings screen asks for the machine once and keeps a successful answer.
import type { SystemInfo } from "./commands.gen";
import { invokeText } from "./invoke";

/** The machine's display adapters and the paths background matting and speech run on. */
export type MachineInfo = SystemInfo;

export function systemInfo(): Promise<MachineInfo> {
  return invokeText("system_info");
}

let cached: Promise<MachineInfo> | undefined;

/** Asks once per run; a failed answer is forgotten so that the next caller asks again. */
export function systemInfoCached(): Promise<MachineInfo> {
  if (!cached) {
    const pending = systemInfo();
    cached = pending;
    pending.catch(() => {
      if (cached === pending) cached = undefined;
    });
  }
  return cached;
}

/** Whether background matting runs on a graphics adapter. */
export function matteUsesGpu(info: Pick<MachineInfo, "matteGpu">): boolean {
  const path = info.matteGpu.trim().toLowerCase();
  return path !== "" && path !== "cpu";
}

/** Forgets the kept answer (tests). */
export function forgetSystemInfo(): void {
  cached = undefined;
}

export type HelpWindowKind = "help" | "chat";

/**
 * Opens or focuses the help or chat window on an allowed site. A failure whose text contains
 * "offline" means the page could not be reached.
 */
export async function helpWindowOpen(kind: HelpWindowKind, url: string): Promise<void> {
  await invokeText("help_window_open", { kind, url });
}
