// Whether the page runs on a fresh installation: nothing of the user's own yet, only the sample
// (or one channel with no description) and projects with nothing in them. The guide opens by
// itself only then, and the sign-in welcome asks the same question while nothing is stored.
import { SAMPLE_CHANNEL_ABOUT, SAMPLE_CHANNEL_ID, SAMPLE_PROJECT_ID } from "../project/sampleIds";
import type { Channel, Project } from "../project/types";
import { finishedState, freshPendingState, readOnboarding, type OnboardingState } from "./state";

type FreshChannel = Pick<Channel, "id"> & { profile?: Partial<Channel["profile"]> };
type FreshProject = Pick<Project, "id"> &
  Partial<Pick<Project, "footage" | "storyOptions" | "clips" | "brief" | "step">>;

const blank = (text: unknown) => typeof text !== "string" || text.trim() === "";

function untouchedChannel(channel: FreshChannel): boolean {
  const about = channel.profile?.about;
  if (channel.id === SAMPLE_CHANNEL_ID && about === SAMPLE_CHANNEL_ABOUT) return true;
  return blank(about);
}

function emptyProject(project: FreshProject): boolean {
  if (project.id === SAMPLE_PROJECT_ID) return true;
  return (
    (project.footage?.length ?? 0) === 0 &&
    (project.storyOptions?.length ?? 0) === 0 &&
    (project.clips?.length ?? 0) === 0 &&
    blank(project.brief?.topic) &&
    (project.step ?? 1) <= 1
  );
}

export function isFreshInstallation(
  channels: readonly FreshChannel[],
  projects: readonly FreshProject[],
): boolean {
  if (channels.length > 1) return false;
  if (channels.length === 1 && !untouchedChannel(channels[0])) return false;
  return projects.every(emptyProject);
}

/** The state a first start stores: the guide pending on a fresh installation, else finished. */
export function firstOnboardingState(
  channels: readonly FreshChannel[],
  projects: readonly FreshProject[],
): OnboardingState {
  return isFreshInstallation(channels, projects) ? freshPendingState() : finishedState();
}

/** Whether the guide still has to run: as stored, or, with nothing stored yet, as a first start decides. */
export function onboardingPending(
  channels: readonly FreshChannel[],
  projects: readonly FreshProject[],
): boolean {
  const stored = readOnboarding();
  return stored ? stored.wizard === "pending" : isFreshInstallation(channels, projects);
}
