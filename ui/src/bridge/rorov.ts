// The Rorov account: status, sign-in through the system browser, devices, sign-out, avatar, the
// service's addresses, and the usage report and app ping of the usage reporters.
import type {
  RorovAccountStatus,
  RorovDevices,
  RorovEndpoints,
  RorovReport,
  RorovSignInPoll,
  RorovSignInStart,
  UsageCounts,
} from "./commands.gen";
import { invoke, invokeText } from "./invoke";

export type {
  RorovAccountStatus,
  RorovDevice,
  RorovDevices,
  RorovEndpoints,
  RorovReport,
  RorovSignInPoll,
  RorovSignInStart,
  UsageCounts,
} from "./commands.gen";

export function rorovStatus(): Promise<RorovAccountStatus> {
  return invoke("rorov_status");
}

/** The status after asking the service again (usage, device state). */
export function rorovRefresh(): Promise<RorovAccountStatus> {
  return invoke("rorov_refresh");
}

/** Starts a sign-in in the system browser; `login` names the attempt for the polls. */
export function rorovSignInStart(): Promise<RorovSignInStart> {
  return invoke("rorov_sign_in_start");
}

export function rorovSignInPoll(login: string): Promise<RorovSignInPoll> {
  return invoke("rorov_sign_in_poll", { login });
}

/** The test sign-in of a custom (staging) server. */
export function rorovDevSignIn(email: string): Promise<RorovAccountStatus> {
  return invoke("rorov_dev_sign_in", { email });
}

export function rorovDevices(): Promise<RorovDevices> {
  return invoke("rorov_devices");
}

export function rorovDeviceRemove(id: string): Promise<RorovDevices> {
  return invoke("rorov_device_remove", { id });
}

export function rorovSignOut(): Promise<RorovAccountStatus> {
  return invoke("rorov_sign_out");
}

/** The account picture as a `data:image/` URL; anything else counts as no picture. */
export async function rorovAvatar(): Promise<string | null> {
  const reply: unknown = await invoke("rorov_avatar");
  return typeof reply === "string" && reply.startsWith("data:image/") ? reply : null;
}

export function rorovGetEndpoints(): Promise<RorovEndpoints> {
  return invokeText("rorov_get_endpoints");
}

/** Saves the addresses, trimmed; a blank one goes back to the built-in address. */
export function rorovSetEndpoints(accountApi: string, relay: string): Promise<RorovEndpoints> {
  const value = (text: string) => (text.trim() === "" ? null : text.trim());
  return invokeText("rorov_set_endpoints", {
    accountApi: value(accountApi),
    relay: value(relay),
  });
}

/** True when either address is not the built-in one. */
export function customEndpointsInUse(effective: {
  accountApiSource: string;
  relaySource: string;
}): boolean {
  return effective.accountApiSource !== "default" || effective.relaySource !== "default";
}

/** A failed call counts as not sent, for the reason `invoke`. */
const NOT_SENT: RorovReport = { sent: false, reason: "invoke" };

/** Sends the usage counters to the account service; never rejects. */
export function rorovUsageReport(counts: UsageCounts, force = false): Promise<RorovReport> {
  return invoke("rorov_usage_report", { counts, force }).catch(() => NOT_SENT);
}

/** Tells the account service that the app is in use (`open` for the ping at start). */
export function rorovAppPing(open: boolean): Promise<RorovReport> {
  return invoke("rorov_app_ping", { open }).catch(() => NOT_SENT);
}
