// A page that holds only the bridge, for browser tests that call it directly. It picks its
// transport exactly as the application does, and says it is ready once that transport listens.
import * as bridge from "../../../src/bridge";
// The clients only on-demand screens call stay out of the index (and the page's start-up chunk).
import * as broll from "../../../src/bridge/broll";
import * as editorExport from "../../../src/bridge/editorExport";
import * as media from "../../../src/bridge/media";
import * as mediaSources from "../../../src/bridge/mediaSources";
import * as music from "../../../src/bridge/music";
import * as sounds from "../../../src/bridge/sounds";
import { invoke } from "../../../src/bridge/invoke";
import { installTesthostFromLocation, type TesthostInternals } from "../../../src/bridge/testhost";

const viaTesthost = installTesthostFromLocation();
// The tests also call commands by name, through the call function the page keeps to the bridge.
(window as unknown as { zorvikBridge: unknown }).zorvikBridge = {
  ...bridge,
  ...broll,
  ...editorExport,
  ...media,
  ...mediaSources,
  ...music,
  ...sounds,
  invoke,
};
const internals = (window as unknown as Record<string, unknown>)[bridge.INTERNALS_NAME];
const listening = viaTesthost ? (internals as TesthostInternals).ready : Promise.resolve();
void listening.then(() => {
  document.body.dataset.ready = "true";
});
