// The app's own settings outside the shell: crash reporting is off, and the storage row shows a
// sample folder (marked as one). There is no project trash: its commands answer `unsupported`,
// which the store's client reads as no trash.
import type { FakeAnswers } from "./table";

export const settingsAnswers: FakeAnswers = {
  crash_set_enabled: ({ enabled }) => ({ enabled, active: false, pending: 0 }),
  storage_info() {
    const sample = {
      root: "~/.local/share/com.velquorin.zorvik/projects",
      isDefault: true,
      defaultRoot: "~/.local/share/com.velquorin.zorvik/projects",
      exists: true,
      projects: 0,
      freeBytes: null,
      preview: true,
    };
    return sample;
  },
};
