// The account state as screens read it: the context the account provider fills and its hook.
// Beside the provider, so the dialogs it loads read it without importing the provider back.
import { createContext, useContext } from "react";
import type { AccountState } from "./state";

export type DialogForm = "welcome" | "sign-in";

export interface AccountContextValue extends AccountState {
  signIn(): Promise<void>;
  devSignIn(email: string): Promise<void>;
  cancel(): void;
  signOut(): Promise<boolean>;
  refresh(): Promise<void>;
  reload(): Promise<void>;
  clearError(): void;
  /** Opens the sign-in dialog. */
  openSignIn(): void;
}

export const AccountContext = createContext<AccountContextValue | null>(null);

/** The account state; outside the provider, null (screens drawn alone in tests). */
export function useAccount(): AccountContextValue | null {
  return useContext(AccountContext);
}
