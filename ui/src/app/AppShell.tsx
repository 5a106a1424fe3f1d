// The application: state providers (outermost first), the application-wide listeners and the
// routes. See `App` in ../App.tsx for the page's root.
import { type ReactNode, useEffect } from "react";
import { HashRouter, useLocation } from "react-router";
import { isInShell } from "../bridge";
import { AnalyticsHost, track } from "../lib/analytics";
import { StoreProvider, useProjectStore, useStore } from "../store";
import { ToastStack } from "../ui";
import { startupAiSourceCheck } from "./aiSourceCheck";
import { AppRoutes } from "./AppRoutes";
import { installBeforeCloseHook } from "./closeFlush";
import { anyJobRunning, FlowProvider, useFlow } from "./flow";
import { projectIdOfPath } from "./paths";
import { ThemeProvider } from "./theme";
import { useLatest } from "./useLatest";

export const SHELL_TEXTS = { loading: "กำลังโหลด…" } as const;

export function AppShell() {
  useEffect(() => {
    void startupAiSourceCheck();
  }, []);

  return (
    <ThemeProvider>
      <StoreProvider track={track} fallback={<LoadingScreen />}>
        <BeforeCloseFlush />
        <FlowProvider>
          <BusyAndLanguage>
            <HashRouter>
              <AccountProvider>
                <AutoClipRunner>
                  <ApplicationChildren />
                </AutoClipRunner>
              </AccountProvider>
            </HashRouter>
          </BusyAndLanguage>
        </FlowProvider>
      </StoreProvider>
    </ThemeProvider>
  );
}

function LoadingScreen() {
  return (
    <main id="main" className="main loading-screen" aria-busy="true">
      <p role="status">{SHELL_TEXTS.loading}</p>
    </main>
  );
}

/** The desktop shell asks the page to save before its window closes. */
function BeforeCloseFlush() {
  const store = useProjectStore();
  useEffect(() => installBeforeCloseHook(() => store.operations.flush()), [store]);
  return null;
}

/** Marks the page busy while any job runs; the interface speaks Thai. */
function BusyAndLanguage({ children }: { children?: ReactNode }) {
  const { jobs } = useFlow();
  return (
    <div
      className="app"
      lang="th"
      aria-busy={anyJobRunning(jobs) || undefined}
      data-backend={isInShell() ? "shell" : "mock"}
    >
      {children}
    </div>
  );
}

// TODO(account): the Rorov account state with its sign-in and welcome dialog.
function AccountProvider({ children }: { children?: ReactNode }) {
  return children;
}

// TODO(one-click): the automatic clip runner.
function AutoClipRunner({ children }: { children?: ReactNode }) {
  return children;
}

function ApplicationChildren() {
  const { state } = useStore();
  const { pathname } = useLocation();
  const latest = useLatest({ projects: state.projects, pathname });
  const readMode = () => {
    const id = projectIdOfPath(latest.current.pathname);
    return id ? latest.current.projects.find((p) => p.id === id)?.startMode : undefined;
  };
  return (
    <>
      {/* TODO(account): the usage reporters (inside the shell, while `zv.usage.share` is on, and
          only once `hasAnalyticsConsent()` says the user agreed to usage data). */}
      {/* The tracker of social uploads stays unmounted: direct posting is switched off. */}
      {/* TODO(mcp): the MCP tool-call listener. */}
      <AnalyticsHost readMode={readMode} />
      <AppRoutes />
      <ToastStack />
    </>
  );
}
