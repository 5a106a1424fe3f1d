// The screens behind the routes, each a chunk of its own that loads the first time its route is
// drawn, so the page's start carries the shell alone. The screen of the address the page opens
// on starts loading at once, beside the store's first commands, not after them.
import { type ComponentType, lazy } from "react";
import type { WizardStep } from "../lib/project/types";
import { stepOfPath } from "../app/paths";
import type { StepScreenProps } from "../app/stepScreenProps";
import { trackLoad } from "../ui/pendingLoads";

function lazyScreen<P extends object>(load: () => Promise<ComponentType<P>>) {
  let loading: Promise<ComponentType<P>> | undefined;
  let loaded: ComponentType<P> | undefined;
  /** Starts loading the screen's chunk; the same promise every time. */
  const preload = () => {
    if (!loading) {
      loading = trackLoad(load());
      loading.then(
        (screen) => {
          loaded = screen;
        },
        () => undefined,
      );
    }
    return loading;
  };
  // React takes a screen whose chunk is already here in the same pass as its route, without
  // drawing the loading line first, when the thenable it is handed settles at once.
  const here = (screen: ComponentType<P>) => ({
    then: (settle: (module: { default: ComponentType<P> }) => void) => settle({ default: screen }),
  });
  return Object.assign(
    lazy(
      () =>
        (loaded ? here(loaded) : preload().then((screen) => ({ default: screen }))) as Promise<{
          default: ComponentType<P>;
        }>,
    ),
    { preload },
  );
}

const channelScreens = () => import("../screens/ChannelScreens");

export const HomeScreen = lazyScreen(() =>
  import("../screens/home/HomeScreen").then((module) => module.HomeScreen),
);
export const SettingsScreen = lazyScreen(() =>
  import("../screens/settings/SettingsScreen").then((module) => module.SettingsScreen),
);
export const ChannelStyleScreen = lazyScreen(() =>
  channelScreens().then((module) => module.ChannelStyleScreen),
);
export const ChannelLibraryScreen = lazyScreen(() =>
  channelScreens().then((module) => module.ChannelLibraryScreen),
);
export const ChannelAiScreen = lazyScreen(() =>
  channelScreens().then((module) => module.ChannelAiScreen),
);
export const StepScreen = lazyScreen<StepScreenProps>(() =>
  import("../screens/StepScreen").then((module) => module.StepScreen),
);

type StepScreenComponent = ReturnType<typeof lazyScreen<StepScreenProps>>;

// The wizard steps with a screen of their own, each a chunk of its own; the other steps show
// the placeholder step screen. A step's screen is added here, one line each.
const STEP_SCREENS: Partial<Record<WizardStep, StepScreenComponent>> = {
  script: lazyScreen(() =>
    import("../screens/script/ScriptStep").then((module) => module.ScriptStep),
  ),
  footage: lazyScreen(() =>
    import("../screens/footage/FootageStep").then((module) => module.FootageStep),
  ),
  story: lazyScreen(() =>
    import("../screens/story/StoryScreen").then((module) => module.StoryScreen),
  ),
  storyboard: lazyScreen(() =>
    import("../screens/board/StoryboardScreen").then((module) => module.StoryboardScreen),
  ),
  finish: lazyScreen(() =>
    import("../screens/finish/FinishStep").then((module) => module.FinishStep),
  ),
  render: lazyScreen(() =>
    import("../screens/render/RenderStep").then((module) => module.RenderStep),
  ),
  export: lazyScreen(() =>
    import("../screens/export/ExportStep").then((module) => module.ExportStep),
  ),
};

/** The chat agent's panel, shown on a project's steps when the user switched the chat on. */
export const ChatPanelScreen = lazyScreen<StepScreenProps>(() =>
  import("../screens/agent/ChatPanel").then((module) => module.ChatPanel),
);

/** The screen of a wizard step. */
export function stepScreen(step: WizardStep): StepScreenComponent {
  return STEP_SCREENS[step] ?? StepScreen;
}

/**
 * Starts loading the screen a path (`/project/p-1/story`) draws; settles once it is here (or
 * failed to load, which shows itself when the route draws the screen, through the error boundary).
 */
export function preloadScreenOf(pathname: string): Promise<void> {
  const step = stepOfPath(pathname);
  const screen = pathname.startsWith("/project/")
    ? step
      ? stepScreen(step)
      : StepScreen
    : pathname.startsWith("/channel/")
      ? ChannelStyleScreen
      : pathname.startsWith("/settings")
        ? SettingsScreen
        : HomeScreen;
  return screen.preload().then(
    () => undefined,
    () => undefined,
  );
}
