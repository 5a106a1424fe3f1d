// The page's buttons: class `btn`, a variant and an optional small size. Given a route, the
// button is a link to it, so it opens like any link.
import clsx from "clsx";
import type { ButtonHTMLAttributes, MouseEvent, ReactNode } from "react";
import { Link } from "react-router";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger";

export interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "onClick"> {
  onClick?: (event: MouseEvent<HTMLElement>) => void;
  variant?: ButtonVariant;
  size?: "sm";
  /** A route: the button becomes a link to it. */
  to?: string;
  /** Replaces the history entry when it is a link. */
  replace?: boolean;
  icon?: ReactNode;
}

export function buttonClass(variant: ButtonVariant = "secondary", size?: "sm"): string {
  return clsx("btn", `btn-${variant}`, size && `btn-${size}`);
}

export function Button({
  variant = "secondary",
  size,
  to,
  replace,
  icon,
  className,
  children,
  type = "button",
  onClick,
  ...rest
}: ButtonProps) {
  const classes = clsx(buttonClass(variant, size), className);
  if (to !== undefined && !rest.disabled) {
    return (
      <Link
        to={to}
        replace={replace}
        className={classes}
        title={rest.title}
        aria-label={rest["aria-label"]}
        onClick={onClick}
      >
        {icon}
        {children}
      </Link>
    );
  }
  return (
    <button type={type} className={classes} onClick={onClick} {...rest}>
      {icon}
      {children}
    </button>
  );
}
