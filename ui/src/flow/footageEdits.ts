// The footage step's edits of its items and of the project's voice mode: an item's own
// shake-removal choice and the analysis kept with it, the demo's pretend transcription, and the
// voice mode the creator picks.
import { thFootage } from "../i18n/thFootage";
import type { FootageItem, Project, StoryMode } from "../lib/project/types";

/** The item's shake-removal choice; "channel" drops its own so the channel's rule holds. */
export type StabilizeChoice = "channel" | "off" | "auto" | "on";

function editFootage(
  project: Project,
  itemId: string,
  change: (item: FootageItem) => FootageItem,
): Project {
  return {
    ...project,
    footage: project.footage.map((item) => (item.id === itemId ? change(item) : item)),
  };
}

/** The shake analysis the runner finished (or its progress), kept on its item. */
export const setFootageStab = (
  project: Project,
  itemId: string,
  stab: Record<string, unknown>,
): Project => editFootage(project, itemId, (item) => ({ ...item, stab }));

export const setFootageStabilize = (
  project: Project,
  itemId: string,
  choice: StabilizeChoice,
): Project =>
  editFootage(project, itemId, (item) => {
    const next = { ...item };
    if (choice === "channel") delete next.stabilize;
    else next.stabilize = choice;
    return next;
  });

/** Demo items (no media, a `transcribing` mark) one tick on: +4, done at 100. */
export function advanceDemo(footage: readonly FootageItem[]): FootageItem[] | null {
  let changed = false;
  const next = footage.map((item) => {
    if (item.media?.hash || typeof item.transcribing !== "number" || item.transcribing >= 100) {
      return item;
    }
    changed = true;
    const transcribing = Math.min(100, item.transcribing + 4);
    return transcribing >= 100
      ? {
          ...item,
          transcribing,
          transcriptStatus: "done" as const,
          note: thFootage.demoDone,
          beatTag: { text: thFootage.demoTag, tone: "plain" as const },
        }
      : { ...item, transcribing };
  });
  return changed ? next : null;
}

/** The project with its demo items one tick on; the same project when none is left to advance. */
export function advanceDemoFootage(project: Project): Project {
  const footage = advanceDemo(project.footage);
  return footage ? { ...project, footage } : project;
}

export const setStoryMode = (project: Project, mode: StoryMode): Project => ({
  ...project,
  storyMode: mode,
});
