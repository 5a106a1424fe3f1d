// A page that holds the voice picker over the real back end (`?testhost=/`), for browser tests of
// the clone dialog with the browser's own microphone and recorder. `window.voice.mount()` draws
// the picker; `window.voice.bridge` sets the back end up (AI mode, keys).
import "virtual:shipped-fonts/interface.css";
import "../../../src/styles.css";
import { createRoot } from "react-dom/client";
import { MemoryRouter } from "react-router";
import * as bridge from "../../../src/bridge";
import { installTesthostFromLocation, type TesthostInternals } from "../../../src/bridge/testhost";
import { VoicePicker } from "../../../src/screens/voice";

const viaTesthost = installTesthostFromLocation();
const root = createRoot(document.getElementById("root")!);
const picked: string[] = [];

function mount() {
  root.render(
    <MemoryRouter>
      <VoicePicker value={null} onChange={(id) => picked.push(id)} />
    </MemoryRouter>,
  );
}

(window as unknown as { voice: unknown }).voice = { bridge, mount, picked };
const internals = (window as unknown as Record<string, unknown>)[bridge.INTERNALS_NAME];
const listening = viaTesthost ? (internals as TesthostInternals).ready : Promise.resolve();
void listening.then(() => {
  document.body.dataset.ready = "true";
});
