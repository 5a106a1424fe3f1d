// The Rorov account outside the shell: a sign-in that succeeds after two polls, a device list of
// limit 3, and the service's addresses, checked the way the back end checks them.
import type { RorovAccountStatus, RorovDevices, RorovEndpoints } from "../commands.gen";
import { thAccount } from "../../i18n/thAccount";
import type { FakeAnswers } from "./table";

// The back end's built-in Rorov addresses.
export const BUILT_IN_ACCOUNT_API =
  "https://qzxvtwkrnplmjhgfdsaye.db.zorvik.app/functions/v1/rorov-account-service";
export const BUILT_IN_RELAY = "https://relay.rorov.zorvik.app/functions/v1/relay-prod";

const MOCK_LOGIN = "mock-login";
const POLLS_BEFORE_DONE = 2;

interface RorovMock {
  signedIn: boolean;
  polls: number;
  saved: { accountApi?: string; relay?: string };
  devices: RorovDevices["devices"];
}

const initialDevices = (): RorovDevices["devices"] => [
  { id: "dev-this", name: "เครื่องนี้ (เบราว์เซอร์)", lastUsedAt: null, current: true },
  {
    id: "dev-laptop",
    name: "โน้ตบุ๊กที่บ้าน",
    lastUsedAt: "2026-10-01T09:30:00.000Z",
    current: false,
  },
];

let mock: RorovMock = { signedIn: false, polls: 0, saved: {}, devices: initialDevices() };

/** Back to signed out with the built-in addresses (tests). */
export function resetRorovMock(): void {
  mock = { signedIn: false, polls: 0, saved: {}, devices: initialDevices() };
}

/**
 * An address as the back end stores it: trailing slashes removed; blank means the built-in one
 * (undefined); otherwise `https://` and a host, or plain `http://` on a loopback host with an
 * optional port. Anything else is refused with the back end's text.
 */
export function checkEndpoint(value: string | null | undefined): string | undefined {
  const text = (value ?? "").trim().replace(/\/+$/, "");
  if (text === "") return undefined;
  if (/^https:\/\/[^\s/?#]+/i.test(text)) return text;
  if (/^http:\/\/(localhost|127\.0\.0\.1|\[::1\])(:\d{1,5})?(\/\S*)?$/i.test(text)) return text;
  throw thAccount.mock.endpointRefused;
}

function endpoints(): RorovEndpoints {
  return {
    effective: {
      accountApi: mock.saved.accountApi ?? BUILT_IN_ACCOUNT_API,
      relay: mock.saved.relay ?? BUILT_IN_RELAY,
      accountApiSource: mock.saved.accountApi ? "settings" : "default",
      relaySource: mock.saved.relay ? "settings" : "default",
    },
    saved: { ...mock.saved },
    defaultAccountApi: BUILT_IN_ACCOUNT_API,
    defaultRelay: BUILT_IN_RELAY,
  };
}

function status(): RorovAccountStatus {
  const { effective } = endpoints();
  const custom = effective.accountApiSource !== "default" || effective.relaySource !== "default";
  return {
    signedIn: mock.signedIn,
    account: mock.signedIn ? "acc-mock" : null,
    email: mock.signedIn ? "creator@example.com" : null,
    name: mock.signedIn ? "ครีเอเตอร์ทดสอบ" : null,
    hasPicture: false,
    machineOk: true,
    device: "ready",
    pellacor: mock.signedIn
      ? {
          availableMc: 500_000,
          today: { usedMc: 0, reservedMc: 0, remainingMc: 500_000, capMc: 500_000, resetAt: null },
        }
      : null,
    endpoints: effective,
    error: null,
    devLogin: custom,
  };
}

const devices = (): RorovDevices => ({ limit: 3, devices: mock.devices.map((d) => ({ ...d })) });

export const rorovAnswers: FakeAnswers = {
  rorov_status: () => status(),
  rorov_refresh: () => status(),
  rorov_sign_in_start: () => {
    mock.polls = 0;
    return {
      login: MOCK_LOGIN,
      url: `${endpoints().effective.accountApi}/login?mock=1`,
      expiresAt: null,
      opened: false,
    };
  },
  rorov_sign_in_poll: ({ login }) => {
    if (login !== MOCK_LOGIN)
      return { state: "expired", message: thAccount.mock.expired, status: null };
    mock.polls += 1;
    if (mock.polls < POLLS_BEFORE_DONE) return { state: "pending", message: null, status: null };
    mock.signedIn = true;
    return { state: "done", message: null, status: status() };
  },
  rorov_dev_sign_in: () => {
    mock.signedIn = true;
    return status();
  },
  rorov_devices: () => devices(),
  rorov_device_remove: ({ id }) => {
    mock.devices = mock.devices.filter((d) => d.current || d.id !== id);
    return devices();
  },
  rorov_sign_out: () => {
    mock.signedIn = false;
    return status();
  },
  rorov_avatar: () => null,
  rorov_get_endpoints: () => endpoints(),
  rorov_set_endpoints: ({ accountApi, relay }) => {
    const next = { accountApi: checkEndpoint(accountApi), relay: checkEndpoint(relay) };
    mock.saved = {};
    if (next.accountApi) mock.saved.accountApi = next.accountApi;
    if (next.relay) mock.saved.relay = next.relay;
    return endpoints();
  },
  rorov_usage_report: () => ({ sent: false, reason: "browser" }),
  rorov_app_ping: () => ({ sent: false, reason: "browser" }),
};
