// A card's or a field's tip: the page's info tooltip, whose bubble is placed beside its mark and
// kept inside the window (a tip near the right edge opens leftwards instead of running off it).
import type { ReactNode } from "react";
import { thProfile } from "../../i18n/thProfile";
import { InfoTip } from "../help/InfoTip";
import "./controls.css";

export function Tip({ children }: { children: ReactNode }) {
  return (
    <span className="ch-tip">
      <InfoTip text={children} label={thProfile.tip} className="ch-tip__mark" />
    </span>
  );
}
