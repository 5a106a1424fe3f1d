// The account state of the whole page, provided by the shell: the status is read on mount, when
// the window gains focus and after AI usage; the sign-in dialog (loaded on demand) opens on
// `zv:open-sign-in`, or once per installation as the welcome dialog.
import {
  type ReactNode,
  Suspense,
  useCallback,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
} from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useNavigate } from "react-router";
import { AI_CREDITS_EVENT, aiStatus } from "../../bridge/start";
import { AI_SETTINGS_LINK } from "../../lib/ai/badge";
import { AccountController, OPEN_SIGN_IN_EVENT, type SignInPhase } from "../../lib/account/state";
import {
  AccountContext,
  type AccountContextValue,
  type DialogForm,
} from "../../lib/account/context";
import { markWelcomeSeen, shouldWelcome, welcomeSeen } from "../../lib/account/welcome";

const SignInDialog = lazyChunk(() => import("./SignInDialog"));

export interface AccountProviderProps {
  children?: ReactNode;
  /** A ready controller (tests); the page makes its own otherwise. */
  controller?: AccountController;
  /** The AI mode, once the page's start-up choice of source is made. */
  aiMode?: () => Promise<string>;
  /** True while the onboarding wizard still has to run: the welcome waits for it. */
  onboardingPending?: () => boolean;
}

const pageAiMode = (): Promise<string> => aiStatus().then((status) => status.mode);
const noOnboarding = (): boolean => false;

export function AccountProvider({
  children,
  controller: given,
  aiMode = pageAiMode,
  onboardingPending = noOnboarding,
}: AccountProviderProps) {
  const [controller] = useState(() => given ?? new AccountController());
  const state = useSyncExternalStore(controller.subscribe, controller.getSnapshot);
  const [dialog, setDialog] = useState<DialogForm | null>(null);
  const [mode, setMode] = useState<string | null>(null);
  const navigate = useNavigate();

  useEffect(() => {
    void controller.reload();
    const reload = () => void controller.reload();
    const open = () => setDialog("sign-in");
    window.addEventListener("focus", reload);
    window.addEventListener(AI_CREDITS_EVENT, reload);
    window.addEventListener(OPEN_SIGN_IN_EVENT, open);
    return () => {
      window.removeEventListener("focus", reload);
      window.removeEventListener(AI_CREDITS_EVENT, reload);
      window.removeEventListener(OPEN_SIGN_IN_EVENT, open);
    };
  }, [controller]);

  useEffect(() => () => (given ? undefined : controller.dispose()), [controller, given]);

  useEffect(() => {
    let live = true;
    aiMode().then(
      (value) => live && setMode(value),
      () => live && setMode(""),
    );
    return () => {
      live = false;
    };
  }, [aiMode]);

  // The welcome opens at most once per installation, once everything it depends on is known.
  useEffect(() => {
    if (!state.status || mode === null) return;
    if (
      shouldWelcome({
        seen: welcomeSeen(),
        signedIn: state.status.signedIn,
        aiMode: mode,
        onboardingPending: onboardingPending(),
      })
    ) {
      markWelcomeSeen();
      setDialog("welcome");
    }
  }, [state.status, mode, onboardingPending]);

  const close = useCallback(() => {
    markWelcomeSeen();
    setDialog(null);
  }, []);

  const skip = useCallback(() => {
    markWelcomeSeen();
    setDialog(null);
    void aiMode().then(
      (now) => now === "rorov" && navigate(AI_SETTINGS_LINK),
      () => undefined,
    );
  }, [aiMode, navigate]);

  const value = useMemo<AccountContextValue>(
    () => ({
      ...state,
      signIn: () => controller.signIn(),
      devSignIn: (email) => controller.devSignIn(email),
      cancel: () => controller.cancel(),
      signOut: () => controller.signOut(),
      refresh: () => controller.refresh(),
      reload: () => controller.reload(),
      clearError: () => controller.clearError(),
      openSignIn: () => setDialog("sign-in"),
    }),
    [state, controller],
  );

  return (
    <AccountContext.Provider value={value}>
      {children}
      {dialog ? (
        <Suspense fallback={null}>
          <SignInDialog
            form={dialog}
            onClose={close}
            onSkip={dialog === "welcome" ? skip : close}
          />
        </Suspense>
      ) : null}
    </AccountContext.Provider>
  );
}

export type { SignInPhase };
