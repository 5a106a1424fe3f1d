// The chat agent's switch: a page preference per Rorov account (`local` when signed out), off
// until the user turns it on. Small on purpose: the step bar's menu and the project routes read it
// in the page's start; the agent itself loads on demand.
import { useSyncExternalStore } from "react";
import { useAccount } from "../account/context";
import { readBoolPref, writeBoolPref } from "../analytics/prefs";

const listeners = new Set<() => void>();
let version = 0;

export const proModeKey = (accountId: string | null | undefined): string =>
  `proMode.${accountId || "local"}`;

export function readProMode(accountId: string | null | undefined): boolean {
  return readBoolPref(proModeKey(accountId), false);
}

export function writeProMode(accountId: string | null | undefined, on: boolean): void {
  writeBoolPref(proModeKey(accountId), on);
  version += 1;
  for (const listener of [...listeners]) listener();
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => void listeners.delete(listener);
};

/** Whether the chat is on for the signed-in account, and its setter. */
export function useProMode(): [boolean, (on: boolean) => void] {
  useSyncExternalStore(subscribe, () => version);
  const status = useAccount()?.status;
  const accountId = status?.signedIn ? status.account : null;
  return [readProMode(accountId), (on) => writeProMode(accountId, on)];
}
