// Page start: pick the back-end transport, then draw the application into `root`.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { installTesthostFromLocation } from "./bridge/testhost";
import "./styles.css";

installTesthostFromLocation();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
