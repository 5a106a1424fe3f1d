// The Rorov account on the page: the shared account state with its sign-in state machine, the
// chip of the navigation, the sign-in dialog (loaded on demand), the account card of the settings
// and the usage reporters.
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
export { AccountProvider, type AccountProviderProps } from "./AccountProvider";
export { useAccount, type AccountContextValue, type DialogForm } from "./context";
export { AccountAvatar } from "./AccountAvatar";
export { ACCOUNT_SETTINGS_LINK, AccountChip, signedOutLine } from "./AccountChip";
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
