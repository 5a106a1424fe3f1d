// The "?" beside a wizard step: a small menu with the step's term explained (with its info
// button, "<name> คืออะไร"), its hint again, its page of the manual and the chat with the team.
import { useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useLocation } from "react-router";
import { stepOfPath } from "../../app/paths";
import { thHelp } from "../../i18n/thHelp";
import { currentScreen, track } from "../../lib/analytics";
import { openChat, openHelp } from "../../lib/help/open";
import { coachMarkOf } from "../../lib/onboarding/coach";
import { askCoachMark } from "../../lib/onboarding/state";
import { placeStepMenu } from "../../lib/help/placement";
import { HELP_PAGES, helpPageUrl } from "../../lib/help/site";
import { InfoTip } from "./InfoTip";
import "../../lib/help/help.css";

const T = thHelp.step;

type TermKey = keyof typeof thHelp.terms;

/** The term each step explains. */
const STEP_TERMS: Partial<Record<string, TermKey>> = {
  story: "hook",
  storyboard: "storyboard",
  finish: "keyword",
};

export interface StepHelpMenuProps {
  /** The wizard step; the route's step when absent. */
  step?: string;
  /** A page of the help site; without one the menu shows on project step routes only. */
  page?: string;
}

export function StepHelpMenu({ step: given, page }: StepHelpMenuProps) {
  const { pathname } = useLocation();
  const step = given ?? stepOfPath(pathname) ?? undefined;
  const [open, setOpen] = useState(false);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const menuId = useId();

  const close = (focusButton: boolean) => {
    setOpen(false);
    if (focusButton) button.current?.focus();
  };

  useLayoutEffect(() => {
    if (!open) return;
    const position = () => {
      const box = button.current?.getBoundingClientRect();
      if (box) setPlace(placeStepMenu(box, window.innerWidth));
    };
    position();
    window.addEventListener("resize", position);
    window.addEventListener("scroll", position, true);
    return () => {
      window.removeEventListener("resize", position);
      window.removeEventListener("scroll", position, true);
    };
  }, [open]);

  useEffect(() => {
    if (!open) return;
    menu.current?.querySelector<HTMLElement>("[role=menuitem]")?.focus();
    const onPress = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!menu.current?.contains(target) && !button.current?.contains(target)) setOpen(false);
    };
    document.addEventListener("pointerdown", onPress, true);
    return () => document.removeEventListener("pointerdown", onPress, true);
  }, [open]);

  const onStepRoute = stepOfPath(pathname) !== null;
  if (!page && !onStepRoute) return null;

  const helpPage = page ?? (step && step in HELP_PAGES ? HELP_PAGES[step as keyof typeof HELP_PAGES] : undefined); // prettier-ignore
  const term = step ? STEP_TERMS[step] : undefined;

  const onMenuKey = (event: React.KeyboardEvent<HTMLDivElement>) => {
    const items = [...(menu.current?.querySelectorAll<HTMLElement>("[role=menuitem]") ?? [])];
    const index = items.indexOf(document.activeElement as HTMLElement);
    const go = (next: number) => {
      event.preventDefault();
      items[(next + items.length) % items.length]?.focus();
    };
    if (event.key === "ArrowDown") go(index + 1);
    else if (event.key === "ArrowUp") go(index - 1);
    else if (event.key === "Home") go(0);
    else if (event.key === "End") go(items.length - 1);
    else if (event.key === "Escape") {
      // An Escape the term's open tooltip took closes that tooltip alone.
      if (event.nativeEvent.defaultPrevented) return;
      event.preventDefault();
      event.stopPropagation();
      close(true);
    } else if (event.key === "Tab") close(false);
  };

  const choose = (action: () => void) => () => {
    close(true);
    action();
  };

  return (
    <>
      <button
        ref={button}
        type="button"
        className="btn btn-ghost btn-sm step-help__button"
        aria-label={T.button}
        title={T.button}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((now) => !now)}
      >
        ?
      </button>
      {open && typeof document !== "undefined"
        ? createPortal(
            <div
              ref={menu}
              id={menuId}
              role="menu"
              aria-label={T.button}
              className="step-help__menu"
              style={place ? { left: place.left, top: place.top } : { visibility: "hidden" }}
              onKeyDown={onMenuKey}
            >
              {term ? (
                <p className="step-help__term">
                  <strong>{thHelp.terms[term].name}</strong>
                  <InfoTip
                    text={thHelp.terms[term].text}
                    label={T.whatIs(thHelp.terms[term].name)}
                    className="step-help__term-tip"
                  />
                  {" · "}
                  {thHelp.terms[term].text}
                </p>
              ) : null}
              {step && coachMarkOf(step) ? (
                <button
                  type="button"
                  role="menuitem"
                  className="step-help__item"
                  onClick={choose(() => askCoachMark(step))}
                >
                  {T.coachAgain}
                </button>
              ) : null}
              <button
                type="button"
                role="menuitem"
                className="step-help__item"
                onClick={choose(() => {
                  track("help_open", { place: "step", screen: currentScreen() });
                  void openHelp(helpPageUrl(helpPage));
                })}
              >
                {T.manual}
              </button>
              <button
                type="button"
                role="menuitem"
                className="step-help__item"
                onClick={choose(() => {
                  track("chat_open", { screen: currentScreen() });
                  void openChat();
                })}
              >
                {T.chat}
              </button>
            </div>,
            document.body,
          )
        : null}
    </>
  );
}
