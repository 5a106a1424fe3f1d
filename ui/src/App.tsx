// Routes live in the URL fragment, so a reload never asks the shell for a route path.
import { HashRouter, Navigate, Route, Routes } from "react-router";
import { StartPage } from "./screens/StartPage";

export function App() {
  return (
    <HashRouter>
      <Routes>
        <Route path="/" element={<StartPage />} />
        <Route path="*" element={<Navigate to="/" replace />} />
      </Routes>
    </HashRouter>
  );
}
