// The Rorov account: status, sign-in through the system browser, devices, sign-out, avatar, the
// service's addresses, and the usage report and app ping of the usage reporters.
import type {
  ResolvedEndpoints,
  RorovAccountStatus,
  RorovDevices,
  RorovEndpoints,
  RorovReport,
  RorovSignInPoll,
  RorovSignInStart,
  UsageCounts,
} from "./commands.gen";
import { invoke, invokeText } from "./invoke";
import { checked, z } from "./reply";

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

const endpointSource = z.enum(["default", "settings", "env"]);

const resolvedSchema = z.looseObject({
  accountApi: z.string(),
  relay: z.string(),
  accountApiSource: endpointSource,
  relaySource: endpointSource,
}) satisfies z.ZodMiniType<ResolvedEndpoints>;

const endpointsSchema = z.looseObject({
  effective: resolvedSchema,
  saved: z.looseObject({ accountApi: z.optional(z.string()), relay: z.optional(z.string()) }),
  defaultAccountApi: z.string(),
  defaultRelay: z.string(),
}) satisfies z.ZodMiniType<RorovEndpoints>;

// The account views and the sign-in state machine read these members; the usage record is the
// service's and only shown.
const statusSchema = z.looseObject({
  signedIn: z.boolean(),
  account: z.nullable(z.string()),
  email: z.nullable(z.string()),
  name: z.nullable(z.string()),
  hasPicture: z.boolean(),
  machineOk: z.boolean(),
  device: z.enum(["ready", "enrolling", "none", "failed"]),
  pellacor: z.nullable(
    z.looseObject({
      availableMc: z.number(),
      today: z.looseObject({
        usedMc: z.number(),
        reservedMc: z.number(),
        remainingMc: z.number(),
        capMc: z.number(),
        resetAt: z.nullable(z.string()),
      }),
    }),
  ),
  endpoints: z.looseObject({
    accountApi: z.string(),
    relay: z.string(),
    accountApiSource: z.string(),
    relaySource: z.string(),
  }),
  error: z.nullable(z.looseObject({ code: z.string(), message: z.string() })),
  devLogin: z.boolean(),
}) satisfies z.ZodMiniType<RorovAccountStatus>;

const signInStartSchema = z.looseObject({
  login: z.string(),
  url: z.string(),
  expiresAt: z.nullable(z.number()),
  opened: z.boolean(),
}) satisfies z.ZodMiniType<RorovSignInStart>;

const signInPollSchema = z.looseObject({
  state: z.enum(["pending", "done", "failed", "expired"]),
  message: z.nullable(z.string()),
  status: z.nullable(statusSchema),
}) satisfies z.ZodMiniType<RorovSignInPoll>;

const devicesSchema = z.looseObject({
  limit: z.number(),
  devices: z.array(
    z.looseObject({
      id: z.string(),
      name: z.string(),
      lastUsedAt: z.nullable(z.string()),
      current: z.boolean(),
    }),
  ),
}) satisfies z.ZodMiniType<RorovDevices>;

const reportSchema = z.looseObject({
  sent: z.boolean(),
  reason: z.string(),
}) satisfies z.ZodMiniType<RorovReport>;

export function rorovStatus(): Promise<RorovAccountStatus> {
  return invoke("rorov_status").then(checked("rorov_status", statusSchema));
}

/** The status after asking the service again (usage, device state). */
export function rorovRefresh(): Promise<RorovAccountStatus> {
  return invoke("rorov_refresh").then(checked("rorov_refresh", statusSchema));
}

/** Starts a sign-in in the system browser; `login` names the attempt for the polls. */
export function rorovSignInStart(): Promise<RorovSignInStart> {
  return invoke("rorov_sign_in_start").then(checked("rorov_sign_in_start", signInStartSchema));
}

export function rorovSignInPoll(login: string): Promise<RorovSignInPoll> {
  return invoke("rorov_sign_in_poll", { login }).then(
    checked("rorov_sign_in_poll", signInPollSchema),
  );
}

/** The test sign-in of a custom (staging) server. */
export function rorovDevSignIn(email: string): Promise<RorovAccountStatus> {
  return invoke("rorov_dev_sign_in", { email }).then(checked("rorov_dev_sign_in", statusSchema));
}

export function rorovDevices(): Promise<RorovDevices> {
  return invoke("rorov_devices").then(checked("rorov_devices", devicesSchema));
}

export function rorovDeviceRemove(id: string): Promise<RorovDevices> {
  return invoke("rorov_device_remove", { id }).then(checked("rorov_device_remove", devicesSchema));
}

export function rorovSignOut(): Promise<RorovAccountStatus> {
  return invoke("rorov_sign_out").then(checked("rorov_sign_out", statusSchema));
}

/** The account picture as a `data:image/` URL; anything else counts as no picture. */
export async function rorovAvatar(): Promise<string | null> {
  const reply: unknown = await invoke("rorov_avatar");
  return typeof reply === "string" && reply.startsWith("data:image/") ? reply : null;
}

export function rorovGetEndpoints(): Promise<RorovEndpoints> {
  return invokeText("rorov_get_endpoints").then(checked("rorov_get_endpoints", endpointsSchema));
}

/** Saves the addresses, trimmed; a blank one goes back to the built-in address. */
export function rorovSetEndpoints(accountApi: string, relay: string): Promise<RorovEndpoints> {
  const value = (text: string) => (text.trim() === "" ? null : text.trim());
  return invokeText("rorov_set_endpoints", {
    accountApi: value(accountApi),
    relay: value(relay),
  }).then(checked("rorov_set_endpoints", endpointsSchema));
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
  return invoke("rorov_usage_report", { counts, force })
    .then(checked("rorov_usage_report", reportSchema))
    .catch(() => NOT_SENT);
}

/** Tells the account service that the app is in use (`open` for the ping at start). */
export function rorovAppPing(open: boolean): Promise<RorovReport> {
  return invoke("rorov_app_ping", { open })
    .then(checked("rorov_app_ping", reportSchema))
    .catch(() => NOT_SENT);
}
