// The app's own settings and services outside the shell: crash reporting is off, the project
// trash does not exist, and the Rorov service uses its built-in addresses.
import type { FakeAnswers } from "./table";

export const settingsAnswers: FakeAnswers = {
  crash_set_enabled: ({ enabled }) => ({ enabled, active: false, pending: 0 }),
  store_trash_info: () => null,
  rorov_get_endpoints: () => ({
    effective: { accountApiSource: "default", relaySource: "default" },
  }),
};
