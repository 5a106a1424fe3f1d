// The running jobs of the page, as far as the shell needs them: whether anything runs. The
// flow of the wizard's long operations fills this list; until it does the list stays empty.
import { createContext, type ReactNode, useContext, useMemo } from "react";

/** The shell's view of one job; the job tracker's record carries more. */
export interface ShellJob {
  id: string;
  kind: string;
  projectId?: string;
  status: "running" | "done" | "error" | "cancelled";
}

export interface FlowValue {
  jobs: Readonly<Record<string, ShellJob>>;
}

const FlowContext = createContext<FlowValue | null>(null);

// TODO(flow): replace with the flow orchestrator's provider once it exists; it keeps `jobs`.
export function FlowProvider({ children }: { children?: ReactNode }) {
  const value = useMemo<FlowValue>(() => ({ jobs: {} }), []);
  return <FlowContext.Provider value={value}>{children}</FlowContext.Provider>;
}

export function useFlow(): FlowValue {
  const value = useContext(FlowContext);
  if (!value) throw new Error("useFlow must be used inside <FlowProvider>");
  return value;
}

export function anyJobRunning(jobs: FlowValue["jobs"]): boolean {
  return Object.values(jobs).some((job) => job.status === "running");
}
