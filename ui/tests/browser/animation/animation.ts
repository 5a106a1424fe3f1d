// A page that holds the animation toolkit and the bridge, for browser tests that play scene pages
// in a real browser and render them through the real back end. It installs the test host's
// transport when its address asks for it, as the application does.
import "virtual:shipped-fonts/interface.css";
import * as bridge from "../../../src/bridge";
import * as animationClient from "../../../src/bridge/animation";
import { installTesthostFromLocation, type TesthostInternals } from "../../../src/bridge/testhost";
import * as animation from "../../../src/lib/animation";
import * as defaults from "../../../src/lib/project/defaults";

const viaTesthost = installTesthostFromLocation();
(window as unknown as { anim: unknown }).anim = {
  bridge: { ...bridge, ...animationClient },
  animation,
  defaults,
};
const internals = (window as unknown as Record<string, unknown>)[bridge.INTERNALS_NAME];
const listening = viaTesthost ? (internals as TesthostInternals).ready : Promise.resolve();
void listening.then(() => {
  document.body.dataset.ready = "true";
});
