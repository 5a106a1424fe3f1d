// How to get a provider's key: a toggle that opens the steps, the cost, a warning where there is
// one, the button to the provider's page and the date the steps were last checked.
import { useState } from "react";
import { openInSystemBrowser } from "../../../bridge";
import { KEY_GUIDES, type KeyGuide as Guide, thAiSource } from "../../../i18n/thAiSource";
import type { KeyProvider } from "../../../bridge/shapes/aiCatalog";
import { Button } from "../../../ui";
import { Tip } from "../parts";
import "./aiSource.css";

const T = thAiSource.guide;

/** The toggle and, open, the guide below it. */
export function KeyGuide({ provider }: { provider: KeyProvider }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <GuideToggle open={open} onToggle={() => setOpen((o) => !o)} />
      {open ? <GuideSteps provider={provider} /> : null}
    </>
  );
}

export function GuideToggle({ open, onToggle }: { open: boolean; onToggle: () => void }) {
  return (
    <Button size="sm" variant="ghost" aria-expanded={open} onClick={onToggle}>
      {open ? T.hide : T.show}
    </Button>
  );
}

export function GuideSteps({ provider }: { provider: KeyProvider }) {
  // Read by the provider: a provider without its guide in the catalogue fails to compile.
  const guide: Guide = KEY_GUIDES[provider];
  return (
    <section className="key-guide" aria-label={guide.title}>
      <h4>{guide.title}</h4>
      <p className="muted">{guide.cost}</p>
      {guide.warning ? <p className="set-warn">{guide.warning}</p> : null}
      <ol>
        {guide.steps.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
      <Button size="sm" onClick={() => void openInSystemBrowser(guide.url)}>
        {T.open(guide.site)}
      </Button>
      {guide.keyHint ? <p className="muted">{guide.keyHint}</p> : null}
      <p className="muted">
        {T.reviewedTip} <Tip text={T.reviewed} />
      </p>
    </section>
  );
}
