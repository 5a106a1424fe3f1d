// The app's own settings and services outside the shell: crash reporting is off and the Rorov
// service uses its built-in addresses. There is no project trash: its commands answer
// `unsupported`, which the store's client reads as no trash.
import type { FakeAnswers } from "./table";

// The back end's built-in Rorov addresses.
const ACCOUNT_API =
  "https://qzxvtwkrnplmjhgfdsaye.db.zorvik.app/functions/v1/rorov-account-service";
const RELAY = "https://relay.rorov.zorvik.app/functions/v1/relay-prod";

export const settingsAnswers: FakeAnswers = {
  crash_set_enabled: ({ enabled }) => ({ enabled, active: false, pending: 0 }),
  rorov_get_endpoints: () => ({
    effective: {
      accountApi: ACCOUNT_API,
      relay: RELAY,
      accountApiSource: "default",
      relaySource: "default",
    },
    saved: {},
    defaultAccountApi: ACCOUNT_API,
    defaultRelay: RELAY,
  }),
};
