// A page that holds the cover clients and the cover set writer, for browser tests that draw
// covers on a real canvas and save them through the real back end.
import "virtual:shipped-fonts/interface.css";
import * as clients from "../../../src/bridge/covers";
import { INTERNALS_NAME } from "../../../src/bridge/internals";
import { installTesthostFromLocation, type TesthostInternals } from "../../../src/bridge/testhost";
import { recolourTemplate } from "../../../src/lib/cover/colours";
import { gridPreview, renderCoverJpeg } from "../../../src/lib/cover/render";
import { templateFromPreset } from "../../../src/lib/cover/templates";
import { saveCoverSet } from "../../../src/screens/cover/saveCovers";
import { drawThumbnail } from "../../../src/screens/cover/thumbs";
import { readUpload } from "../../../src/screens/cover/upload";

const viaTesthost = installTesthostFromLocation();
(window as unknown as { covers: unknown }).covers = {
  clients,
  saveCoverSet,
  renderCoverJpeg,
  gridPreview,
  templateFromPreset,
  recolourTemplate,
  drawThumbnail,
  readUpload,
};
const internals = (window as unknown as Record<string, unknown>)[INTERNALS_NAME];
const listening = viaTesthost ? (internals as TesthostInternals).ready : Promise.resolve();
void listening.then(() => {
  document.body.dataset.ready = "true";
});
