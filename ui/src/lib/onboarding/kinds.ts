// The three kinds of start the guide offers, and which one the flow stands for.
import type { OnboardingFlow } from "./state";

export const START_KINDS = ["footage", "voiceover", "longform"] as const;
export type StartKind = (typeof START_KINDS)[number];

/** The flow's kind when it is one of the three, else AI narration for an AI speaker, else footage. */
export function chosenKind(flow: Pick<OnboardingFlow, "mode" | "speaker">): StartKind {
  const mode = flow.mode;
  if (mode === "footage" || mode === "voiceover" || mode === "longform") return mode;
  return flow.speaker === "ai" ? "voiceover" : "footage";
}
