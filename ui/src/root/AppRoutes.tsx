// The route table and what happens on every route change. Routes live in the URL fragment; each
// screen is a chunk of its own, loaded when its route is first drawn (./screens.tsx).
//
//   /                               home
//   /channel/:id                    → style
//   /channel/:id/{style,library,ai} channel screens
//   /settings[?section=…]           settings
//   /project/:id                    → the project's furthest step
//   /project/:id/<step>             the seven wizard steps, each behind the step gate
//   anything else                   → /
import { Suspense, useEffect, useRef } from "react";
import { lazyChunk } from "../ui/lazyChunk";
import {
  Navigate,
  Outlet,
  Route,
  Routes,
  useLocation,
  useOutletContext,
  useParams,
  useSearchParams,
} from "react-router";
import { isInShell } from "../bridge/start";
import { SAMPLE_PROJECT_ID } from "../lib/project/sampleIds";
import type { Channel, Project, WizardStep } from "../lib/project/types";
import { useRouteTracking } from "../lib/errors/useRouteTracking";
import { useProMode } from "../app/proMode";
import { OnboardingKeeper } from "../screens/onboarding/OnboardingKeeper";
import { useProjectEdits } from "../screens/shared/useProjectEdits";
import { loadShippedFontFaces } from "../lib/fonts/load";
import { useStore } from "../store";
import { ErrorBoundary } from "../app/ErrorBoundary";
import { raisedStep, stepGate } from "../app/gate";
import { GateScreen } from "../app/GateScreen";
import { ScreenPending } from "../app/loading";
import { useOpenProject } from "../app/flow";
import { useProjectMediaOpen } from "../app/projectMedia";
import { Layout as FrameLayout, LAYOUT_TEXTS, type LayoutProps } from "../app/Layout";
import { AccountChip } from "../screens/account/AccountChip";
import { releasePendingLeave } from "../app/leaveGuard";
import {
  ChannelBar,
  HomeSidebar,
  ProjectBar,
  ProjectSidebar,
  SettingsBar,
  SettingsSidebar,
} from "./nav";
import { HOME_PATH, projectIdOfPath, projectStepPath, stepOfPath } from "../app/paths";
import { reportBoundaryError } from "../app/reporting";
import {
  ChannelAiScreen,
  ChannelLibraryScreen,
  ChannelStyleScreen,
  ChatPanelScreen,
  HomeScreen,
  SettingsScreen,
  stepScreen,
} from "./screens";
import { furthestStep, WIZARD_STEPS } from "../app/steps";
import { useLatest } from "../app/useLatest";
import { useUndoKeys } from "../app/useUndoKeys";

/** The frame of every route, with the account chip in its navigation. */
function Layout(props: Omit<LayoutProps, "account">) {
  return <FrameLayout {...props} account={(variant) => <AccountChip variant={variant} />} />;
}

export function AppRoutes() {
  const { pathname } = useLocation();
  return (
    <ErrorBoundary resetKey={pathname} onError={reportBoundaryError}>
      <RouteEffects />
      <Routes>
        <Route
          path="/"
          element={
            <Layout label={LAYOUT_TEXTS.mainMenu} sidebar={<HomeSidebar />}>
              <HomeScreen />
            </Layout>
          }
        />
        <Route path="/channel/:id" element={<ChannelRoute />}>
          <Route index element={<Navigate to="style" replace />} />
          <Route path="style" element={<ChannelPage page="style" />} />
          <Route path="library" element={<ChannelPage page="library" />} />
          <Route path="ai" element={<ChannelPage page="ai" />} />
        </Route>
        <Route
          path="/settings"
          element={
            <Layout
              label={LAYOUT_TEXTS.settingsMenu}
              sidebar={<SettingsSidebar />}
              bar={<SettingsBar />}
            >
              <SettingsScreen />
            </Layout>
          }
        />
        <Route path="/project/:id" element={<ProjectRoute />}>
          <Route index element={<ProjectRedirect />} />
          {WIZARD_STEPS.map((step) => (
            <Route key={step} path={step} element={<ProjectStep step={step} />} />
          ))}
        </Route>
        <Route path="*" element={<Navigate to={HOME_PATH} replace />} />
      </Routes>
      <Suspense fallback={null}>
        <NoticeCards />
      </Suspense>
      {/* A font that failed to download shows its notice itself (lib/fonts/failureNotice). */}
      <OnboardingKeeper />
    </ErrorBoundary>
  );
}

/**
 * On every path change: scroll `main` to the top, drop the last screen's pending leave
 * handler, record the route for crash reports, and discard the project just left when it is
 * still an untouched new project.
 */
function RouteEffects() {
  const { pathname } = useLocation();
  const discard = useLatest(useStore().discardIfEmpty);
  const previousProject = useRef<string | null>(null);
  useRouteTracking();

  useEffect(() => {
    const main = document.getElementById("main");
    if (main) main.scrollTop = 0;
    releasePendingLeave();
    const left = previousProject.current;
    const current = projectIdOfPath(pathname);
    if (left !== null && left !== current) discard.current(left);
    previousProject.current = current;
  }, [pathname, discard]);
  return null;
}

// ---------------------------------------------------------------------------------------------
// Channels

type ChannelPageName = "style" | "library" | "ai";

function ChannelRoute() {
  const { id = "" } = useParams();
  const { channelById } = useStore();
  const channel = channelById(id);
  useEffect(() => void loadShippedFontFaces(), []);
  useLookFonts(channel);
  if (!channel) return <Navigate to={HOME_PATH} replace />;
  return (
    <Layout
      label={LAYOUT_TEXTS.mainMenu}
      sidebar={<HomeSidebar />}
      bar={<ChannelBar channel={channel} />}
    >
      <Outlet context={channel} />
    </Layout>
  );
}

/**
 * Starts loading the faces of a channel's look (its subtitles, hook, title template) and the
 * library fonts the channel and the open project name, as their screens open; the font code
 * comes with its own chunk, never with the page's start.
 */
function useLookFonts(channel: Channel | undefined, project?: Project) {
  const style = channel?.style;
  const projectId = project?.id;
  useEffect(() => {
    if (!channel) return;
    void import("../lib/fonts/looks")
      .then((fonts) => fonts.loadLookFonts(channel, project))
      .catch(() => undefined);
  }, [style, projectId]);
}

function ChannelPage({ page }: { page: ChannelPageName }) {
  const channel = useOutletContext<Channel>();
  if (page === "library") return <ChannelLibraryScreen channel={channel} />;
  if (page === "ai") return <ChannelAiScreen channel={channel} />;
  return <ChannelStyleScreen channel={channel} />;
}

// ---------------------------------------------------------------------------------------------
// Projects

interface ProjectContext {
  project: Project;
  channel: Channel;
}

function ProjectRoute() {
  const { id = "" } = useParams();
  const { projectWithChannel } = useStore();
  const found = projectWithChannel(id);
  if (!found) return <Navigate to={HOME_PATH} replace />;
  return <ProjectFrame project={found.project} channel={found.channel} />;
}

function ProjectFrame({ project, channel }: ProjectContext) {
  const { undo, redo, projectDir } = useStore();
  const { pathname } = useLocation();
  useUndoKeys(project.id, { undo, redo });
  useEffect(() => void loadShippedFontFaces(), []);
  useLookFonts(channel, project);
  // Every page of the project may show its pictures: none is drawn before its folder is open.
  const mediaOpen = useProjectMediaOpen(project.id, projectDir);
  useOpenProject(project.id);
  return (
    <Layout
      label={LAYOUT_TEXTS.projectMenu}
      sidebar={<ProjectSidebar project={project} channel={channel} />}
      bar={<ProjectBar project={project} step={stepOfPath(pathname)} />}
    >
      {mediaOpen ? (
        <Outlet context={{ project, channel } satisfies ProjectContext} />
      ) : (
        <ScreenPending />
      )}
    </Layout>
  );
}

function ProjectRedirect() {
  const { project } = useOutletContext<ProjectContext>();
  return <Navigate to={projectStepPath(project.id, furthestStep(project))} replace />;
}

function ProjectStep({ step }: { step: WizardStep }) {
  const { project, channel } = useOutletContext<ProjectContext>();
  const { reachStep } = useProjectEdits(project.id);
  const [params] = useSearchParams();
  const clip = params.get("clip");
  const gate = stepGate(project, step);
  const reach = raisedStep(project, step, clip);
  const [chatOn] = useProMode();

  useEffect(() => {
    if (reach !== null) reachStep(step, clip);
  }, [reach, project.id, step, clip]);

  if (!gate.open) return <GateScreen project={project} reason={gate.reason} fix={gate.fix} />;
  const Screen = chatOn ? ChatPanelScreen : stepScreen(step);
  return (
    <>
      {project.id === SAMPLE_PROJECT_ID && isInShell() && (
        <Suspense fallback={null}>
          <SampleMediaStrip project={project} />
        </Suspense>
      )}
      <Screen project={project} channel={channel} step={step} />
    </>
  );
}

// The store's delete and undo notices load beside the first screen, not with the start.
const NoticeCards = lazyChunk(() =>
  import("../app/notices").then((module) => ({ default: module.NoticeCards })),
);

// The sample's download strip loads only on the sample project's pages.
const SampleMediaStrip = lazyChunk(() => import("../screens/shared/SampleMediaStrip"));
