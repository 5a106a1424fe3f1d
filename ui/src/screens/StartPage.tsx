// Shown until the real screens land: says plainly that the program's screens are not built yet
// and whether the page reaches a back end.
import clsx from "clsx";
import { Construction } from "lucide-react";
import { isInShell } from "../bridge";
import { th } from "../i18n/th";

export function StartPage() {
  const connected = isInShell();
  return (
    <main id="main" className="main start-page">
      <Construction className="start-page__icon" size={48} aria-hidden="true" />
      <h1>{th.start.title}</h1>
      <p className="start-page__notice">{th.start.notice}</p>
      <p>{th.start.explanation}</p>
      <p
        className={clsx("start-page__status", connected ? "is-connected" : "is-mock")}
        data-backend={connected ? "shell" : "mock"}
        role="status"
      >
        {connected ? th.start.connectedShell : th.start.browserOnly}
      </p>
    </main>
  );
}
