// A page that holds the finish sections' colour model and the bridge, for browser tests that
// measure real footage through the real back end.
// The interface faces, as the page declares them from the start.
import "virtual:shipped-fonts/interface.css";
import * as bridge from "../../../src/bridge";
import * as mediaClients from "../../../src/bridge/media";
import * as mediaSources from "../../../src/bridge/mediaSources";
import { installTesthostFromLocation, type TesthostInternals } from "../../../src/bridge/testhost";
import * as color from "../../../src/lib/finish/color";

const viaTesthost = installTesthostFromLocation();
(window as unknown as { finish: unknown }).finish = {
  bridge,
  // The media clients stay out of the index (and the page's start-up chunk).
  media: { ...mediaClients, ...mediaSources },
  color,
};
const internals = (window as unknown as Record<string, unknown>)[bridge.INTERNALS_NAME];
const listening = viaTesthost ? (internals as TesthostInternals).ready : Promise.resolve();
void listening.then(() => {
  document.body.dataset.ready = "true";
});
