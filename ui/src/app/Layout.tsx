// The frame around every screen. Wide windows: a side navigation (brand, the route's side bar,
// the account chip at its foot) beside `main#main.main`. Narrow windows (below 900 px): a top
// bar with a menu button that opens the side bar as a sheet, the route's bar (or the brand) and
// the account chip. The chip is the account screen's, handed in by the shell. The screen in
// `main` may still be loading its chunk: the frame is drawn meanwhile.
import { Menu } from "lucide-react";
import { type MouseEvent, type ReactNode, Suspense, useEffect, useState } from "react";
import { lazyChunk } from "../ui/lazyChunk";
import { useLocation } from "react-router";
import { useNarrow } from "./layout";
import { ScreenPending } from "./loading";
import { NAV } from "./vocabulary";

export const LAYOUT_TEXTS = {
  openMenu: "เปิดเมนู",
  mainMenu: "เมนูหลัก",
  settingsMenu: "เมนูตั้งค่า",
  projectMenu: "เมนูโปรเจกต์",
} as const;

export function Brand() {
  return (
    <span className="brand">
      <span className="brand__name">{NAV.appName}</span>
      <span className="brand__by">{NAV.byLine}</span>
    </span>
  );
}

export interface LayoutProps {
  /** Accessible name of the navigation ("เมนูหลัก", ...). */
  label: string;
  sidebar: ReactNode;
  /** The route's context bar: top of `main`, or the narrow top bar. */
  bar?: ReactNode;
  children?: ReactNode;
  /** The account chip of the side navigation (`side`) and of the narrow top bar (`bar`). */
  account(variant: "side" | "bar"): ReactNode;
}

// The sheet of the narrow layout loads once the layout is narrow, before its button is pressed.
const loadOverlayPanel = () => import("../ui/OverlayPanel");
const OverlayPanel = lazyChunk(() =>
  loadOverlayPanel().then((module) => ({ default: module.OverlayPanel })),
);

export function Layout({ label, sidebar, bar, children, account }: LayoutProps) {
  const narrow = useNarrow();
  const { pathname } = useLocation();
  const [sheetOpen, setSheetOpen] = useState(false);

  useEffect(() => setSheetOpen(false), [pathname]);
  useEffect(() => {
    if (narrow) loadOverlayPanel().catch(() => undefined);
  }, [narrow]);

  // Following a link inside the sheet closes it, also when the link leads to the same route.
  const closeOnLink = (event: MouseEvent<HTMLElement>) => {
    if ((event.target as Element).closest("a[href]")) setSheetOpen(false);
  };

  if (narrow) {
    return (
      <div className="app-frame is-narrow">
        <header className="top-bar">
          <button
            type="button"
            className="btn btn-ghost btn-sm"
            aria-label={LAYOUT_TEXTS.openMenu}
            title={LAYOUT_TEXTS.openMenu}
            aria-expanded={sheetOpen}
            onClick={() => setSheetOpen(true)}
          >
            <Menu size={20} aria-hidden="true" />
          </button>
          <div className="top-bar__context">{bar ?? <Brand />}</div>
          {account("bar")}
        </header>
        {sheetOpen ? (
          <Suspense fallback={null}>
            <OverlayPanel open onClose={() => setSheetOpen(false)} title={<Brand />} variant="nav">
              <nav aria-label={label} onClick={closeOnLink}>
                {sidebar}
              </nav>
            </OverlayPanel>
          </Suspense>
        ) : null}
        <main id="main" className="main">
          <Suspense fallback={<ScreenPending />}>{children}</Suspense>
        </main>
      </div>
    );
  }

  return (
    <div className="app-frame">
      <nav className="side-nav" aria-label={label}>
        <Brand />
        <div className="side-nav__body">{sidebar}</div>
        <div className="side-nav__foot">{account("side")}</div>
      </nav>
      <main id="main" className="main">
        {bar ? <div className="context-bar">{bar}</div> : null}
        <Suspense fallback={<ScreenPending />}>{children}</Suspense>
      </main>
    </div>
  );
}
