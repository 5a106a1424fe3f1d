// Page start, in order: the saved theme before anything is drawn, the window's error reporters,
// then the application drawn into `root`. Browser tests name their back end in the address
// (`?testhost=`): its transport loads first, so every call goes to it.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { applySavedTheme } from "./app/theme";
import { watchWindowErrors } from "./lib/errors/crashReports";
import "virtual:shipped-fonts/interface.css";
import "./styles.css";

applySavedTheme();
watchWindowErrors(window);

function draw() {
  const root = document.getElementById("root");
  if (root) {
    createRoot(root).render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
  }
}

// The parameter is the transport's `TESTHOST_PARAM`; the app itself never carries its code.
if (new URLSearchParams(window.location.search).has("testhost")) {
  void import("./bridge/testhost").then((transport) => {
    transport.installTesthostFromLocation();
    draw();
  });
} else {
  draw();
}
