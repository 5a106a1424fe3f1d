// A button that opens a list of actions. Opens with a click or ArrowDown, closes on a press
// outside, on Escape (focus back on the button) and after a choice unless the item keeps it
// open; arrows, Home and End move between the enabled items. The list is drawn above the page,
// next to its button, and follows it when the window resizes or scrolls.
import clsx from "clsx";
import { Check } from "lucide-react";
import {
  type CSSProperties,
  type KeyboardEvent as ReactKeyboardEvent,
  type ReactNode,
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
} from "react";
import { createPortal } from "react-dom";

export interface MenuItem {
  id: string;
  label: ReactNode;
  icon?: ReactNode;
  /** Shown as a check mark; the item becomes a checkbox item. */
  checked?: boolean;
  disabled?: boolean;
  title?: string;
  /** The menu stays open after this item is chosen. */
  keepOpen?: boolean;
  onSelect?: () => void;
}

export interface DropdownMenuProps {
  /** Accessible name of the button (and its tooltip). */
  label: string;
  /** What the button shows; the label when absent. */
  button?: ReactNode;
  buttonClassName?: string;
  items: readonly MenuItem[];
  align?: "start" | "end";
  className?: string;
}

const GAP = 4;

export function DropdownMenu({
  label,
  button,
  buttonClassName,
  items,
  align = "start",
  className,
}: DropdownMenuProps) {
  const [open, setOpen] = useState(false);
  const [position, setPosition] = useState<CSSProperties>({});
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const menuId = useId();

  const enabledItems = () =>
    [...(menuRef.current?.querySelectorAll<HTMLElement>("[data-menu-item]") ?? [])].filter(
      (element) => element.getAttribute("aria-disabled") !== "true",
    );

  // The first enabled item, or the list itself when every item is disabled: the keys that close
  // the menu (Escape, Tab) reach it only while the focus is inside.
  const focusInside = () => (enabledItems()[0] ?? menuRef.current)?.focus();

  const close = useCallback((refocus: boolean) => {
    setOpen(false);
    if (refocus) buttonRef.current?.focus();
  }, []);

  const place = useCallback(() => {
    const rect = buttonRef.current?.getBoundingClientRect();
    if (!rect) return;
    setPosition(
      align === "end"
        ? { top: rect.bottom + GAP, right: Math.max(0, window.innerWidth - rect.right) }
        : { top: rect.bottom + GAP, left: Math.max(0, rect.left) },
    );
  }, [align]);

  useLayoutEffect(() => {
    if (!open) return;
    place();
    focusInside();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    const onPress = (event: PointerEvent | MouseEvent) => {
      const target = event.target as Node | null;
      if (target && (menuRef.current?.contains(target) || buttonRef.current?.contains(target))) {
        return;
      }
      setOpen(false);
    };
    document.addEventListener("pointerdown", onPress);
    document.addEventListener("mousedown", onPress);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
      document.removeEventListener("pointerdown", onPress);
      document.removeEventListener("mousedown", onPress);
    };
  }, [open, place]);

  // An item that vanishes while the menu is open must not leave the focus nowhere.
  useEffect(() => {
    if (open && menuRef.current && !menuRef.current.contains(document.activeElement)) {
      focusInside();
    }
  }, [open, items]);

  const onMenuKey = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    const list = enabledItems();
    const at = list.indexOf(document.activeElement as HTMLElement);
    const move = (index: number) => {
      event.preventDefault();
      list[(index + list.length) % list.length]?.focus();
    };
    switch (event.key) {
      case "ArrowDown":
        return move(at + 1);
      case "ArrowUp":
        return move(at < 0 ? list.length - 1 : at - 1);
      case "Home":
        return move(0);
      case "End":
        return move(list.length - 1);
      case "Escape":
        event.preventDefault();
        event.stopPropagation();
        return close(true);
      case "Tab":
        return close(false);
    }
  };

  const choose = (item: MenuItem) => {
    if (item.disabled) return;
    item.onSelect?.();
    if (!item.keepOpen) close(true);
  };

  return (
    <span className={clsx("dd", className)}>
      <button
        ref={buttonRef}
        type="button"
        className={clsx("btn btn-ghost btn-sm", buttonClassName)}
        aria-label={label}
        title={label}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((was) => !was)}
        onKeyDown={(event) => {
          if (event.key === "ArrowDown" && !open) {
            event.preventDefault();
            setOpen(true);
          }
        }}
      >
        {button ?? label}
      </button>
      {open && typeof document !== "undefined"
        ? createPortal(
            <div
              ref={menuRef}
              id={menuId}
              role="menu"
              aria-label={label}
              tabIndex={-1}
              className={clsx("dd-menu", `dd-${align}`)}
              style={{ position: "fixed", ...position }}
              onKeyDown={onMenuKey}
            >
              {items.map((item) => (
                <button
                  key={item.id}
                  type="button"
                  data-menu-item=""
                  role={item.checked === undefined ? "menuitem" : "menuitemcheckbox"}
                  aria-checked={item.checked}
                  aria-disabled={item.disabled || undefined}
                  title={item.title}
                  tabIndex={-1}
                  className={clsx("dd-item", item.disabled && "is-disabled")}
                  onClick={() => choose(item)}
                >
                  <span className="dd-icon" aria-hidden="true">
                    {item.checked ? <Check size={16} /> : item.icon}
                  </span>
                  <span className="dd-label">{item.label}</span>
                </button>
              ))}
            </div>,
            document.body,
          )
        : null}
    </span>
  );
}
