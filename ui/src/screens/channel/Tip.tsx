// A card's or a field's tip: a small info mark whose text shows while it is hovered or focused,
// and which names the text as its description for screen readers.
import { Info } from "lucide-react";
import { type ReactNode, useId } from "react";
import { thProfile } from "../../i18n/thProfile";
import "./controls.css";

export function Tip({ children }: { children: ReactNode }) {
  const id = useId();
  return (
    <span className="ch-tip">
      <button
        type="button"
        className="ch-tip__mark"
        aria-label={thProfile.tip}
        aria-describedby={id}
      >
        <Info size={14} aria-hidden="true" />
      </button>
      <span role="tooltip" id={id} className="ch-tip__body">
        {children}
      </span>
    </span>
  );
}
