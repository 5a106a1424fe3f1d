// The application: state providers (outermost first), the application-wide listeners and the
// routes. See `App` in ../App.tsx for the page's root.
import { type ReactNode, Suspense, useCallback, useEffect, useState } from "react";
import { lazyChunk } from "../ui/lazyChunk";
import { HashRouter, useLocation } from "react-router";
import { aiStatus, isInShell } from "../bridge/start";
import { AccountProvider } from "../screens/account/AccountProvider";
import { track } from "../lib/analytics/analytics";
import { AnalyticsHost } from "../lib/analytics/AnalyticsHost";
import { McpListener } from "../mcp/listener";
import { onboardingPending } from "../lib/onboarding/fresh";
import { StoreProvider, useProjectStore, useStore } from "../store";
import { ToastStack } from "../ui/ToastStack";
import { startupAiSourceCheck } from "../app/aiSourceCheck";
import { AppRoutes } from "./AppRoutes";
import { installBeforeCloseHook } from "../app/closeFlush";
import { installFieldEditKeys } from "../app/fieldEditKeys";
import { LoadingScreen } from "../app/loading";
import { anyJobRunning, FlowProvider, useFlow } from "../app/flow";
import { pathOfHash, projectIdOfPath } from "../app/paths";
import { preloadScreenOf } from "./screens";
import { ThemeProvider } from "../app/theme";
import { useLatest } from "../app/useLatest";

// The place of the social upload tracker: its chunk decides whether direct posting is on and
// mounts the tracker only then, so the start carries neither.
const SocialTrackerSeat = lazyChunk(() => import("../screens/publish/trackerSeat"));

// The usage reporters first send 5 s after the start: their code need not be in the start.
const UsageReporters = lazyChunk(() =>
  import("../app/usageReporters").then((module) => ({ default: module.UsageReporters })),
);

/** The AI mode once the start-up check has had its say (it may move the user off Rorov). */
async function aiModeAfterStartupCheck(): Promise<string> {
  await startupAiSourceCheck();
  return (await aiStatus()).mode;
}

export function AppShell() {
  // The first screen's chunk loads while the store reads the documents.
  const [firstScreen] = useState(() => preloadScreenOf(pathOfHash(window.location.hash)));
  useEffect(() => {
    void startupAiSourceCheck();
  }, []);
  useEffect(() => installFieldEditKeys(window), []);

  return (
    <ThemeProvider>
      <StoreProvider track={track} fallback={<LoadingScreen />}>
        <BeforeCloseFlush />
        <FirstScreen loading={firstScreen}>
          <FlowProvider>
            <BusyAndLanguage>
              <HashRouter>
                <Account>
                  <AutoClipRunner>
                    <ApplicationChildren />
                  </AutoClipRunner>
                </Account>
              </HashRouter>
            </BusyAndLanguage>
          </FlowProvider>
        </FirstScreen>
      </StoreProvider>
    </ThemeProvider>
  );
}

/** The account state; its welcome waits while the onboarding guide still has to run. */
function Account({ children }: { children?: ReactNode }) {
  const latest = useLatest(useStore().state);
  const pending = useCallback(
    () => onboardingPending(latest.current.channels, latest.current.projects),
    [latest],
  );
  return (
    <AccountProvider aiMode={aiModeAfterStartupCheck} onboardingPending={pending}>
      {children}
    </AccountProvider>
  );
}

/**
 * The window goes from the loading line straight to the first screen: the application draws once
 * the store has read the documents and the first screen's chunk is here, both loading side by
 * side.
 */
function FirstScreen({ loading, children }: { loading: Promise<void>; children?: ReactNode }) {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    let live = true;
    void loading.then(() => live && setReady(true));
    return () => {
      live = false;
    };
  }, [loading]);
  return ready ? children : <LoadingScreen />;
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

// Update checks and the update notice load after the first screen; the notice waits while
// work runs, and the pending saves are written before an update installs.
const UpdateEngine = lazyChunk(() =>
  import("../screens/update/UpdateEngine").then((module) => ({ default: module.UpdateEngine })),
);

function UpdateHost() {
  const { jobs } = useFlow();
  const store = useProjectStore();
  return (
    <Suspense fallback={null}>
      <UpdateEngine busy={anyJobRunning(jobs)} beforeInstall={() => store.operations.flush()} />
    </Suspense>
  );
}

// The one-click runs and their floating panel load after the first screen.
const MagicHost = lazyChunk(() =>
  import("../screens/oneclick/MagicHost").then((module) => ({ default: module.MagicHost })),
);

function AutoClipRunner({ children }: { children?: ReactNode }) {
  return (
    <>
      {children}
      <Suspense fallback={null}>
        <MagicHost />
      </Suspense>
    </>
  );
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
      <Suspense fallback={null}>
        <UsageReporters />
      </Suspense>
      <Suspense fallback={null}>
        <SocialTrackerSeat />
      </Suspense>
      <McpListener />
      <UpdateHost />
      <AnalyticsHost readMode={readMode} />
      <AppRoutes />
      <ToastStack />
    </>
  );
}
