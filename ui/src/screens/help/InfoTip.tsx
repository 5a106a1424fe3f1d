// The info tooltip: a small "i" button with a floating description. It opens on hover and on
// keyboard focus, stays open after a click until clicked again, and closes on blur, Escape or a
// press elsewhere; it follows its button when the window resizes or scrolls.
import { Info } from "lucide-react";
import { type ReactNode, useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { thHelp } from "../../i18n/thHelp";
import { placeTooltip } from "../../lib/help/placement";
import "../../lib/help/help.css";

type OpenedBy = "hover" | "focus" | "click";

export interface InfoTipProps {
  text: ReactNode;
  /** The button's accessible name (default "ข้อมูลเพิ่มเติม"). */
  label?: string;
  className?: string;
}

export function InfoTip({ text, label = thHelp.tooltip.label, className }: InfoTipProps) {
  const id = useId();
  const [opened, setOpened] = useState<OpenedBy | null>(null);
  const [place, setPlace] = useState<{ left: number; top: number; side: string } | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const bubble = useRef<HTMLDivElement>(null);
  const pressed = useRef(false);

  useLayoutEffect(() => {
    if (!opened) {
      setPlace(null);
      return;
    }
    const position = () => {
      const anchor = button.current?.getBoundingClientRect();
      const box = bubble.current?.getBoundingClientRect();
      if (!anchor || !box) return;
      // The button's own area (a dialog, else the main area) bounds the tip across, and the
      // error lines drawn at the time are left readable.
      const area = button.current?.closest('[role="dialog"], #main')?.getBoundingClientRect();
      const avoid = [...document.querySelectorAll('[role="alert"]')]
        .filter((line) => line.textContent?.trim())
        .map((line) => line.getBoundingClientRect())
        .filter((line) => line.width > 0 && line.height > 0);
      setPlace(
        placeTooltip(
          anchor,
          box.width,
          box.height,
          { width: window.innerWidth, height: window.innerHeight },
          { across: area ? { left: area.left, right: area.right } : undefined, avoid },
        ),
      );
    };
    position();
    window.addEventListener("resize", position);
    window.addEventListener("scroll", position, true);
    return () => {
      window.removeEventListener("resize", position);
      window.removeEventListener("scroll", position, true);
    };
  }, [opened]);

  useEffect(() => {
    if (!opened) return;
    // Taken before anything else sees it, and marked handled: an open tip inside a menu or a
    // dialog closes first, and the menu or dialog stays until the next Escape.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      setOpened(null);
    };
    const onPress = (event: PointerEvent) => {
      if (!button.current?.contains(event.target as Node)) setOpened(null);
    };
    document.addEventListener("keydown", onKey, true);
    document.addEventListener("pointerdown", onPress, true);
    return () => {
      document.removeEventListener("keydown", onKey, true);
      document.removeEventListener("pointerdown", onPress, true);
    };
  }, [opened]);

  return (
    <>
      <button
        ref={button}
        type="button"
        className={className ? `info-tip__button ${className}` : "info-tip__button"}
        aria-label={label}
        aria-expanded={opened !== null}
        aria-describedby={opened ? id : undefined}
        onPointerEnter={() => setOpened((now) => now ?? "hover")}
        onPointerLeave={() => {
          // A press dragged off the button never clicks (and where a press does not focus a
          // button, no focus follows it): the next focus is the keyboard's again.
          pressed.current = false;
          setOpened((now) => (now === "hover" ? null : now));
        }}
        onPointerDown={() => {
          pressed.current = true;
        }}
        onFocus={() => {
          // The focus that follows a mouse press is the click's, not the keyboard's.
          if (pressed.current) pressed.current = false;
          else setOpened((now) => now ?? "focus");
        }}
        onBlur={() => setOpened(null)}
        onClick={() => {
          pressed.current = false;
          setOpened((now) => (now === "click" ? null : "click"));
        }}
      >
        <Info size={14} aria-hidden="true" />
      </button>
      {opened && typeof document !== "undefined"
        ? createPortal(
            <div
              ref={bubble}
              id={id}
              role="tooltip"
              className="info-tip__bubble"
              data-side={place?.side}
              style={
                place
                  ? { left: place.left, top: place.top }
                  : { left: 0, top: 0, visibility: "hidden" }
              }
            >
              {text}
            </div>,
            document.body,
          )
        : null}
    </>
  );
}
