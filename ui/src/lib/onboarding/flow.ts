// The guide's moves: between chapters, closing and resuming, restarting and finishing, and the
// tour's start and end. Every move writes the stored state at once.
import {
  freshFlow,
  freshPendingState,
  readOnboarding,
  setOnboarding,
  setTourMode,
  type Chapter,
  type FlowMode,
  type OnboardingFlow,
  type OnboardingState,
} from "./state";

/** Changes the flow of the stored state (a fresh flow when there is none yet). */
export function updateFlow(change: (flow: OnboardingFlow) => OnboardingFlow): void {
  const state = readOnboarding() ?? freshPendingState();
  setOnboarding({ ...state, flow: change(state.flow ?? freshFlow()) });
}

export type ChapterMark = "done" | "skipped";

/** Moves to a chapter and page; a mark puts its chapter on its list and takes it off the other. */
export function goToChapter(
  at: Chapter,
  mark?: { chapter: Chapter; as: ChapterMark },
  page = 0,
): void {
  updateFlow((flow) => {
    let { done, skipped } = flow;
    if (mark) {
      const add = (list: Chapter[]) => [...new Set([...list, mark.chapter])].sort((a, b) => a - b);
      const drop = (list: Chapter[]) => list.filter((c) => c !== mark.chapter);
      done = mark.as === "done" ? add(done) : drop(done);
      skipped = mark.as === "skipped" ? add(skipped) : drop(skipped);
    }
    return { ...flow, at, page, done, skipped };
  });
}

export function closeOnboarding(): void {
  updateFlow((flow) => ({ ...flow, closed: true }));
}

export function resumeOnboarding(): void {
  updateFlow((flow) => ({ ...flow, closed: false }));
}

/** Starts the guide again from its first chapter. */
export function restartOnboarding(): void {
  setTourMode(null);
  setOnboarding(freshPendingState());
}

export function finishOnboarding(): void {
  const state = readOnboarding() ?? freshPendingState();
  setOnboarding({
    ...state,
    wizard: "done",
    ...(state.flow ? { flow: { ...state.flow, closed: false } } : {}),
  });
}

export function startTour(mode: FlowMode): void {
  setTourMode(mode);
  updateFlow((flow) => ({ ...flow, mode }));
}

/** Ends the tour: finished goes on to sign-in with the tour chapter done; else its chapter returns. */
export function endTour(finished: boolean): void {
  setTourMode(null);
  if (finished) goToChapter(4, { chapter: 3, as: "done" });
}

/** The home screen offers to resume a guide that is pending but closed. */
export function resumeOffered(state: OnboardingState | null): boolean {
  return state?.wizard === "pending" && state.flow?.closed === true;
}
