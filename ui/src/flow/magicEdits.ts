// The one-click run's edits of the project: which stories it makes, how far the wizard has come
// and the record of what it did (its summary closed too). Pure, so the run applies them through
// its own update (never an undo step).
import type { Project } from "../lib/project/types";

/** Those stories selected; one without sizes takes the project's size. */
export function withStoriesSelected(project: Project, ids: ReadonlySet<string>): Project {
  return {
    ...project,
    storyOptions: project.storyOptions.map((o) =>
      ids.has(o.id)
        ? { ...o, selected: true, ratios: o.ratios.length > 0 ? o.ratios : [project.brief.ratio] }
        : o,
    ),
  };
}

/** Only that story stays selected. */
export function withOnlyStorySelected(project: Project, keepId: string): Project {
  return {
    ...project,
    storyOptions: project.storyOptions.map((o) =>
      o.selected && o.id !== keepId ? { ...o, selected: false } : o,
    ),
  };
}

/** The wizard at least at that step (a step already passed stays). */
export function withStepReached(project: Project, step: number): Project {
  return { ...project, step: Math.max(project.step, step) };
}

/** What the run did kept with the project, for the summary its render step shows. */
export const withRunRecord = (project: Project, record: object): Project => ({
  ...project,
  magic: { ...record },
});

/** The run's summary closed by the creator: the record kept, marked dismissed. */
export const withSummaryDismissed = (project: Project, record: object): Project =>
  withRunRecord(project, { ...record, dismissed: true });
