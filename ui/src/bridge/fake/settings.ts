// The app's own settings outside the shell: crash reporting is off, and so is the MCP server
// (there is none to switch on: the switch and the registrations answer `unsupported`). There is
// no project trash: its commands answer `unsupported`, which the store's client reads as no trash.
import type { FakeAnswers } from "./table";

export const settingsAnswers: FakeAnswers = {
  crash_set_enabled: ({ enabled }) => ({ enabled, active: false, pending: 0 }),
  mcp_status: () => ({ enabled: false, running: false, port: 0, error: null }),
};
