// Page start, in order: the back-end transport (browser tests), the saved theme before anything
// is drawn, the window's error reporters, then the application drawn into `root`.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { applySavedTheme } from "./app/theme";
import { installTesthostFromLocation } from "./bridge/testhost";
import { watchWindowErrors } from "./lib/errors/crashReports";
import "virtual:shipped-fonts/interface.css";
import "./styles.css";

installTesthostFromLocation();
applySavedTheme();
watchWindowErrors(window);

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
