// A panel over the page: a side drawer (default), a centred modal or the navigation sheet.
// While open it holds the page still, keeps the keyboard inside itself, closes on Escape when
// it is the topmost panel and on a press on its backdrop, and gives the focus back on closing.
import clsx from "clsx";
import { X } from "lucide-react";
import { type ReactNode, type RefObject, useEffect, useId, useRef } from "react";
import { createPortal } from "react-dom";
import { focusAndSelect, focusableIn, trapTab } from "./focus";
import { isTopOverlay, pushOverlay } from "./overlayStack";
import { OVERLAY_TEXTS } from "./overlayTexts";
import { lockScroll } from "./scrollLock";

export type OverlayVariant = "drawer" | "modal" | "nav";

export { OVERLAY_TEXTS };

export interface OverlayPanelProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  description?: ReactNode;
  variant?: OverlayVariant;
  /** Width of the panel (a number is pixels). */
  width?: number | string;
  footer?: ReactNode;
  /** Receives the focus on opening; else the body's first focusable element. */
  initialFocus?: RefObject<HTMLElement | null>;
  /** Whether the head shows its close button (default true). */
  closeButton?: boolean;
  className?: string;
  children?: ReactNode;
}

export function OverlayPanel({ open, ...rest }: OverlayPanelProps) {
  if (!open || typeof document === "undefined") return null;
  return createPortal(<OpenPanel {...rest} />, document.body);
}

function OpenPanel({
  onClose,
  title,
  description,
  variant = "drawer",
  width,
  footer,
  initialFocus,
  closeButton = true,
  className,
  children,
}: Omit<OverlayPanelProps, "open">) {
  const titleId = useId();
  const descriptionId = useId();
  const panelRef = useRef<HTMLDivElement>(null);
  const bodyRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const unlock = lockScroll();
    const entry = pushOverlay();
    const target =
      initialFocus?.current ?? (bodyRef.current && focusableIn(bodyRef.current)[0]) ?? null;
    if (target) focusAndSelect(target);
    else panelRef.current?.focus();

    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented || !isTopOverlay(entry.id)) return;
      event.preventDefault();
      closeRef.current();
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      entry.remove();
      unlock();
      if (previous?.isConnected) previous.focus();
    };
    // Once per opening: a new `initialFocus` object on a later draw does not move the focus.
  }, []);

  return (
    <div className={clsx("ov-root", `ov-${variant}`)}>
      <div className="ov-backdrop" aria-hidden="true" onMouseDown={() => closeRef.current()} />
      <div
        ref={panelRef}
        className={clsx("ov-panel", className)}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={description ? descriptionId : undefined}
        tabIndex={-1}
        style={width === undefined ? undefined : { width }}
        onKeyDown={(event) => {
          if (panelRef.current) trapTab(event.nativeEvent, panelRef.current);
        }}
      >
        <header className="ov-head">
          <div className="ov-titles">
            <h2 id={titleId} className="ov-title">
              {title}
            </h2>
            {description ? (
              <p id={descriptionId} className="ov-description">
                {description}
              </p>
            ) : null}
          </div>
          {closeButton ? (
            <button
              type="button"
              className="btn btn-ghost btn-sm ov-close"
              aria-label={OVERLAY_TEXTS.close}
              title={OVERLAY_TEXTS.close}
              onClick={() => closeRef.current()}
            >
              <X size={18} aria-hidden="true" />
            </button>
          ) : null}
        </header>
        <div ref={bodyRef} className="ov-body">
          {children}
        </div>
        {footer ? <footer className="ov-footer">{footer}</footer> : null}
      </div>
    </div>
  );
}
