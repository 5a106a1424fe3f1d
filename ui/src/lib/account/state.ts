// The page's one Rorov account state: the last status read, the sign-in state machine (start,
// poll every 2 s until done, expired or the deadline), sign-out, refresh and the error text.
// Every command failure becomes the state's Thai error; nothing escapes.
import {
  errorText,
  rorovDevSignIn,
  rorovRefresh,
  rorovSignInPoll,
  rorovSignInStart,
  rorovSignOut,
  rorovStatus,
  type RorovAccountStatus,
  type RorovSignInPoll,
  type RorovSignInStart,
} from "../../bridge/start";
import { th } from "../../i18n/th";

/** Opens the sign-in dialog. */
export const OPEN_SIGN_IN_EVENT = "zv:open-sign-in";
/** Sent whenever the signed-in state changes after the first reading; detail {signedIn}. */
export const ACCOUNT_EVENT = "zv:rorov-account";

/** Codes with which the service ends a session. */
export const SIGNED_OUT_CODES: readonly string[] = ["rorov_signed_out", "rorov_device_signed_out"];

export const POLL_EVERY_MS = 2000;
export const SIGN_IN_LIMIT_MS = 10 * 60 * 1000;

export type SignInPhase =
  | { kind: "idle" }
  | { kind: "starting" }
  | { kind: "waiting"; url: string; opened: boolean; note: string | null };

export interface AccountState {
  status: RorovAccountStatus | null;
  loading: boolean;
  phase: SignInPhase;
  /** Thai text of the last failure, null when none. */
  error: string | null;
  /** The service ended the session (a signed-out code), until the next sign-in. */
  expired: boolean;
}

export interface AccountClient {
  status(): Promise<RorovAccountStatus>;
  refresh(): Promise<RorovAccountStatus>;
  signInStart(): Promise<RorovSignInStart>;
  signInPoll(login: string): Promise<RorovSignInPoll>;
  devSignIn(email: string): Promise<RorovAccountStatus>;
  signOut(): Promise<RorovAccountStatus>;
}

export const pageAccountClient: AccountClient = {
  status: rorovStatus,
  refresh: rorovRefresh,
  signInStart: rorovSignInStart,
  signInPoll: rorovSignInPoll,
  devSignIn: rorovDevSignIn,
  signOut: rorovSignOut,
};

export interface AccountControllerOptions {
  now?: () => number;
  /** Tells the page that the signed-in state changed. */
  announce?: (signedIn: boolean) => void;
}

const T = th.account;
const IDLE: SignInPhase = { kind: "idle" };

function announceOnWindow(signedIn: boolean): void {
  if (typeof window === "undefined") return;
  window.dispatchEvent(new CustomEvent(ACCOUNT_EVENT, { detail: { signedIn } }));
}

/** Whether a status or error names the end of the session by the service. */
export function isSignedOutCode(code: string | null | undefined): boolean {
  return typeof code === "string" && SIGNED_OUT_CODES.includes(code);
}

/** The deadline of a sign-in: ten minutes, or the service's earlier expiry when still ahead. */
export function signInDeadline(now: number, expiresAtSec: number | null | undefined): number {
  const limit = now + SIGN_IN_LIMIT_MS;
  if (typeof expiresAtSec !== "number" || !Number.isFinite(expiresAtSec)) return limit;
  const expires = expiresAtSec * 1000;
  return expires > now && expires < limit ? expires : limit;
}

export class AccountController {
  #state: AccountState = { status: null, loading: false, phase: IDLE, error: null, expired: false };
  readonly #client: AccountClient;
  readonly #now: () => number;
  readonly #announce: (signedIn: boolean) => void;
  readonly #listeners = new Set<() => void>();
  /** Each start or cancel moves it on: answers of an older attempt are ignored. */
  #attempt = 0;
  #timer: ReturnType<typeof setTimeout> | undefined;
  #disposed = false;

  constructor(client: AccountClient = pageAccountClient, options: AccountControllerOptions = {}) {
    this.#client = client;
    this.#now = options.now ?? Date.now;
    this.#announce = options.announce ?? announceOnWindow;
  }

  get state(): AccountState {
    return this.#state;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  getSnapshot = (): AccountState => this.#state;

  #set(patch: Partial<AccountState>): void {
    if (this.#disposed) return;
    this.#state = { ...this.#state, ...patch };
    for (const listener of [...this.#listeners]) listener();
  }

  /** Stores a status read from the back end; announces a change of the signed-in state. */
  takeStatus(status: RorovAccountStatus): void {
    const before = this.#state.status;
    let expired = this.#state.expired;
    if (status.signedIn) expired = false;
    else if (isSignedOutCode(status.error?.code)) expired = true;
    this.#set({ status, expired });
    if (before && before.signedIn !== status.signedIn) this.#announce(status.signedIn);
  }

  /** Reads the status quietly (on mount, on focus, after AI usage). */
  async reload(): Promise<void> {
    try {
      this.takeStatus(await this.#client.status());
    } catch (error) {
      this.#set({ error: errorText(error, T.statusFailed) });
    }
  }

  /** Reads the status with the service, showing loading. */
  async refresh(): Promise<void> {
    this.#set({ loading: true });
    try {
      this.takeStatus(await this.#client.refresh());
    } catch {
      this.#set({ error: T.refreshFailed });
    } finally {
      this.#set({ loading: false });
    }
  }

  #stopPolling(): void {
    if (this.#timer !== undefined) clearTimeout(this.#timer);
    this.#timer = undefined;
  }

  #end(error: string | null): void {
    this.#stopPolling();
    this.#set({ phase: IDLE, error });
  }

  async signIn(): Promise<void> {
    this.#stopPolling();
    const attempt = ++this.#attempt;
    this.#set({ phase: { kind: "starting" }, error: null });
    let start: RorovSignInStart;
    try {
      start = await this.#client.signInStart();
    } catch (error) {
      if (attempt === this.#attempt) this.#end(errorText(error, T.startFailed));
      return;
    }
    if (attempt !== this.#attempt) return;
    const deadline = signInDeadline(this.#now(), start.expiresAt);
    this.#set({ phase: { kind: "waiting", url: start.url, opened: start.opened, note: null } });
    this.#schedule(attempt, start.login, deadline);
  }

  #schedule(attempt: number, login: string, deadline: number): void {
    this.#timer = setTimeout(() => void this.#poll(attempt, login, deadline), POLL_EVERY_MS);
  }

  async #poll(attempt: number, login: string, deadline: number): Promise<void> {
    this.#timer = undefined;
    if (attempt !== this.#attempt) return;
    if (this.#now() > deadline) {
      this.#end(T.timedOut);
      return;
    }
    let answer: RorovSignInPoll;
    try {
      answer = await this.#client.signInPoll(login);
    } catch {
      if (attempt === this.#attempt) this.#end(T.signInFailed);
      return;
    }
    if (attempt !== this.#attempt) return;
    const phase = this.#state.phase;
    if (answer.state === "pending") {
      if (phase.kind === "waiting") this.#set({ phase: { ...phase, note: answer.message } });
      this.#schedule(attempt, login, deadline);
      return;
    }
    if (answer.state === "done" && answer.status) {
      this.#stopPolling();
      this.takeStatus(answer.status);
      this.#set({ phase: IDLE, error: null });
      return;
    }
    this.#end(answer.message?.trim() ? answer.message : T.signInFailed);
  }

  /** Stops waiting for the browser. */
  cancel(): void {
    this.#attempt += 1;
    this.#end(this.#state.error);
  }

  async devSignIn(email: string): Promise<void> {
    this.#set({ error: null });
    try {
      this.takeStatus(await this.#client.devSignIn(email.trim()));
    } catch {
      this.#set({ error: T.devSignInFailed });
    }
  }

  /** Answers whether the sign-out went through. */
  async signOut(): Promise<boolean> {
    try {
      this.takeStatus(await this.#client.signOut());
      return true;
    } catch {
      this.#set({ error: T.signOutFailed });
      return false;
    }
  }

  clearError(): void {
    if (this.#state.error !== null) this.#set({ error: null });
  }

  dispose(): void {
    this.#attempt += 1;
    this.#stopPolling();
    this.#disposed = true;
    this.#listeners.clear();
  }
}
