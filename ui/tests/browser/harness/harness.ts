// A page that holds only the bridge, for browser tests that call it directly. It picks its
// transport exactly as the application does, and says it is ready once that transport listens.
import * as bridge from "../../../src/bridge";
import { invoke } from "../../../src/bridge/invoke";
import * as media from "../../../src/bridge/media";
import { installTesthostFromLocation, type TesthostInternals } from "../../../src/bridge/testhost";

const viaTesthost = installTesthostFromLocation();
// The tests also call commands by name, through the call function the page keeps to the bridge;
// the media clients are not in the bridge's index (screens import them from their own file).
(window as unknown as { zorvikBridge: unknown }).zorvikBridge = { ...bridge, ...media, invoke };
const internals = (window as unknown as Record<string, unknown>)[bridge.INTERNALS_NAME];
const listening = viaTesthost ? (internals as TesthostInternals).ready : Promise.resolve();
void listening.then(() => {
  document.body.dataset.ready = "true";
});
