// The greeting of the installation's first saved clip: where the file went, a way to show it and
// to copy its caption, and on to the next clip.
import { X } from "lucide-react";
import { useEffect, useRef } from "react";
import { thExport } from "../../i18n/thExport";
import { Button } from "../../ui";

const T = thExport.firstExport;

export interface FirstExportBannerProps {
  path: string;
  onReveal: () => void;
  onCopyCaption: () => void;
  onNext: () => void;
  onClose: () => void;
}

export function FirstExportBanner(props: FirstExportBannerProps) {
  const ref = useRef<HTMLElement>(null);
  useEffect(() => {
    const reduced = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches === true;
    ref.current?.scrollIntoView?.({ block: "nearest", behavior: reduced ? "instant" : "smooth" });
  }, []);
  return (
    <section ref={ref} className="card export-step__first" aria-label={T.title}>
      <div className="export-step__first-head">
        <h2>{T.title}</h2>
        <button
          type="button"
          className="btn btn-ghost btn-sm"
          aria-label={T.close}
          title={T.close}
          onClick={props.onClose}
        >
          <X size={16} aria-hidden="true" />
        </button>
      </div>
      <p className="muted">{T.savedTo(props.path)}</p>
      <div className="export-step__first-actions">
        <Button onClick={props.onReveal}>{T.reveal}</Button>
        <Button onClick={props.onCopyCaption}>{T.copyCaption}</Button>
        <Button variant="primary" onClick={props.onNext}>
          {T.next}
        </Button>
      </div>
    </section>
  );
}
