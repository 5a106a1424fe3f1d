// A page that holds the engines and builders of the edit, for browser tests that draw on a real
// canvas and render through the real back end. It installs the test host's transport when its
// address asks for it, as the application does.
// The interface faces, as the page declares them from the start.
import "virtual:shipped-fonts/interface.css";
import * as bridge from "../../../src/bridge";
// The clients the start-up bridge leaves to the screens that load on demand.
import * as media from "../../../src/bridge/media";
import * as mediaSources from "../../../src/bridge/mediaSources";
import * as music from "../../../src/bridge/music";
import * as soundClients from "../../../src/bridge/sounds";
import { installTesthostFromLocation, type TesthostInternals } from "../../../src/bridge/testhost";
import * as captions from "../../../src/lib/captions";
import * as cards from "../../../src/lib/cards";
import * as cover from "../../../src/lib/cover";
import * as edl from "../../../src/lib/edl";
import * as overlays from "../../../src/lib/finish/overlays";
import * as fonts from "../../../src/lib/fonts";
import * as loader from "../../../src/lib/fonts/loader";
import * as popups from "../../../src/lib/popups";
import * as defaults from "../../../src/lib/project/defaults";
import * as style from "../../../src/lib/style";
import * as sounds from "../../../src/screens/pickers/soundSources";

const viaTesthost = installTesthostFromLocation();
(window as unknown as { engines: unknown }).engines = {
  bridge: { ...bridge, ...media, ...mediaSources, ...music, ...soundClients },
  captions,
  cards,
  cover,
  edl,
  overlays,
  fonts: { ...fonts, ...loader },
  popups,
  defaults,
  style,
  sounds,
};
const internals = (window as unknown as Record<string, unknown>)[bridge.INTERNALS_NAME];
const listening = viaTesthost ? (internals as TesthostInternals).ready : Promise.resolve();
void listening.then(() => {
  document.body.dataset.ready = "true";
});
