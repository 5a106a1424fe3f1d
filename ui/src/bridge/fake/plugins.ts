// The shell's plug-ins outside the shell: what a plain browser can do itself (a confirmation
// question, a new tab) it does; the rest answers as the shell does when there is nothing to show.
import type { FakePluginAnswers } from "./table";

export const pluginAnswers: FakePluginAnswers = {
  "plugin:app|version": () => null,
  "plugin:dialog|open": () => null,
  "plugin:dialog|save": () => null,
  "plugin:dialog|message": ({ message }) => window.confirm(String(message)),
  "plugin:opener|open_url"({ url }) {
    window.open(String(url), "_blank", "noopener,noreferrer");
    return null;
  },
  "plugin:updater|check": () => null,
};
