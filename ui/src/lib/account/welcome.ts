// The welcome dialog is shown at most once per installation: to a user who is not signed in and
// whose AI source is still Rorov, after the onboarding wizard.
export const WELCOME_SEEN_KEY = "zorvik.signin.welcomeSeen.v1";

function storage(): Storage | undefined {
  try {
    return typeof localStorage === "undefined" ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

let seenInMemory = false;

export function welcomeSeen(): boolean {
  if (seenInMemory) return true;
  try {
    return storage()?.getItem(WELCOME_SEEN_KEY) === "1";
  } catch {
    return false;
  }
}

export function markWelcomeSeen(): void {
  seenInMemory = true;
  try {
    storage()?.setItem(WELCOME_SEEN_KEY, "1");
  } catch {
    // A blocked storage keeps the mark for this page session only.
  }
}

/** Forgets the in-memory mark (tests). */
export function resetWelcomeMemory(): void {
  seenInMemory = false;
}

export interface WelcomeFacts {
  seen: boolean;
  signedIn: boolean;
  aiMode: string;
  onboardingPending: boolean;
}

export function shouldWelcome(facts: WelcomeFacts): boolean {
  return !facts.seen && !facts.signedIn && facts.aiMode === "rorov" && !facts.onboardingPending;
}
