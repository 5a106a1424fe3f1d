// The app's own settings outside the shell: crash reporting is off. There is no project trash:
// its commands answer `unsupported`, which the store's client reads as no trash.
import type { FakeAnswers } from "./table";

export const settingsAnswers: FakeAnswers = {
  crash_set_enabled: ({ enabled }) => ({ enabled, active: false, pending: 0 }),
};
