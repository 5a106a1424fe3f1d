// The Rorov account on the page: the shared account state with its sign-in state machine, the
// account context, the avatar's colours and the usage reporters. Its components (the provider, the
// chip of the navigation, the sign-in dialog, the account card of the settings) are in
// `screens/account/`.
export {
  ACCOUNT_EVENT,
  AccountController,
  OPEN_SIGN_IN_EVENT,
  POLL_EVERY_MS,
  SIGN_IN_LIMIT_MS,
  SIGNED_OUT_CODES,
  isSignedOutCode,
  pageAccountClient,
  signInDeadline,
  type AccountClient,
  type AccountState,
  type SignInPhase,
} from "./state";
export { useAccount, type AccountContextValue, type DialogForm } from "./context";
export { accountColors, accountInitials, accountLabel } from "./avatar";
export { WELCOME_SEEN_KEY, markWelcomeSeen, shouldWelcome, welcomeSeen } from "./welcome";
export {
  PING_FIRST_MS,
  REPORT_EVERY_MS,
  REPORT_FIRST_MS,
  startUsageReporters,
  usageCounts,
  type UsageReporterDeps,
} from "./usage";
