// The crash-report settings used by the settings screen: the bridge's commands.
export {
  crashDiagnosticsPreview,
  crashSendDiagnostics,
  crashSetEnabled,
  crashSettings,
  type CrashSettings,
  type DiagnosticsReport,
} from "../../bridge";
