// The head of a screen (class `page-top`): an icon or lead element, a small eyebrow line, the
// title with an optional help tip, then the actions and a more-options menu at the far end.
import { Ellipsis } from "lucide-react";
import type { ReactNode } from "react";
import { DropdownMenu, type MenuItem } from "./DropdownMenu";

export const PAGE_HEADER_TEXTS = { more: "ตัวเลือกเพิ่มเติม" } as const;

export interface PageHeaderProps {
  icon?: ReactNode;
  lead?: ReactNode;
  eyebrow?: ReactNode;
  title: ReactNode;
  help?: ReactNode;
  actions?: ReactNode;
  menu?: readonly MenuItem[];
  menuLabel?: string;
}

export function PageHeader({
  icon,
  lead,
  eyebrow,
  title,
  help,
  actions,
  menu,
  menuLabel = PAGE_HEADER_TEXTS.more,
}: PageHeaderProps) {
  return (
    <header className="page-top">
      {lead ?? (icon ? <span className="page-top__icon">{icon}</span> : null)}
      <div className="page-top__titles">
        {eyebrow ? <div className="page-top__eyebrow">{eyebrow}</div> : null}
        <div className="page-top__title-row">
          <h1
            className="page-top__title"
            title={
              typeof title === "string" || typeof title === "number" ? String(title) : undefined
            }
          >
            {title}
          </h1>
          {help}
        </div>
      </div>
      {actions || (menu && menu.length > 0) ? (
        <div className="page-top__actions">
          {actions}
          {menu && menu.length > 0 ? (
            <DropdownMenu
              label={menuLabel}
              button={<Ellipsis size={18} aria-hidden="true" />}
              items={menu}
              align="end"
            />
          ) : null}
        </div>
      ) : null}
    </header>
  );
}
