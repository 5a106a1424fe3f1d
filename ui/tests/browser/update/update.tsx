// A page that runs the update service with a fake update client, for browser tests of the
// notice dialog. `window.updates.mount({ forced })` starts the service at once with a client
// that finds version 0.3.0 (forced: below the minimum 0.2.0); its download waits until
// `window.updates.finishDownload()` and reports half of the bytes meanwhile.
// `window.updates.mountCard()` draws the settings' update card before any check.
import "virtual:shipped-fonts/interface.css";
import "../../../src/styles.css";
import { createRoot } from "react-dom/client";
import type { AvailableUpdate } from "../../../src/bridge/updater";
import { UpdateCard } from "../../../src/screens/update/UpdateCard";
import { type UpdateClient, UpdateProvider } from "../../../src/screens/update/UpdateEngine";

const root = createRoot(document.getElementById("root")!);
let finish: () => void = () => undefined;

function fakeClient(forced: boolean): UpdateClient {
  const found: AvailableUpdate = {
    rid: 1,
    version: "0.3.0",
    date: "2026-12-01",
    notes: { th: "แก้ปัญหาเสียงพากย์", en: "Voice-over fixes" },
    forced,
    ...(forced ? { minVersion: "0.2.0" } : {}),
  };
  return {
    version: async () => "0.1.0",
    check: async () => found,
    downloadAndInstall: (_update, onProgress) =>
      new Promise<void>((resolve) => {
        onProgress({ downloaded: 50, total: 100, percent: 50 });
        finish = resolve;
      }),
    relaunch: async () => undefined,
    close: async () => undefined,
  };
}

function mount({ forced }: { forced: boolean }) {
  localStorage.clear();
  root.render(
    <UpdateProvider client={fakeClient(forced)} enabled firstCheckDelayMs={0}>
      <button type="button">งานที่ทำอยู่</button>
    </UpdateProvider>,
  );
}

/** The settings' update card, its first check far off: nothing has been checked yet. */
function mountCard() {
  localStorage.clear();
  root.render(
    <UpdateProvider client={fakeClient(false)} enabled firstCheckDelayMs={86_400_000}>
      <UpdateCard />
    </UpdateProvider>,
  );
}

(window as unknown as { updates: unknown }).updates = {
  mount,
  mountCard,
  finishDownload: () => finish(),
};
document.body.dataset.ready = "true";
