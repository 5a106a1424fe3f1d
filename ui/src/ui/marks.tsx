// Small marks that sit beside titles and in lists: a status dot, a pill, an initials avatar and
// a toggle chip.
import clsx from "clsx";
import type { ButtonHTMLAttributes, ReactNode } from "react";

export type MarkTone = "cyan" | "green" | "amber" | "red" | "blue" | "purple" | "plain";

export function StatusDot({
  tone = "cyan",
  pulse = false,
  label,
}: {
  tone?: MarkTone;
  pulse?: boolean;
  /** Read out instead of the colour. */
  label?: string;
}) {
  return (
    <span
      className={clsx("status-dot", `tone-${tone}`, pulse && "is-pulsing")}
      role={label ? "img" : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
    />
  );
}

export function Pill({
  tone = "plain",
  live = false,
  title,
  children,
}: {
  tone?: MarkTone;
  /** Announces its changes (role `status`). */
  live?: boolean;
  title?: string;
  children: ReactNode;
}) {
  return (
    <span className={clsx("pill", `tone-${tone}`)} role={live ? "status" : undefined} title={title}>
      {children}
    </span>
  );
}

export const DEFAULT_AVATAR_SIZE = 30;

/** Corner radius and font size of an initials avatar of `size` pixels. */
export function avatarMetrics(size: number): { radius: number; fontSize: number } {
  return {
    radius: size >= 44 ? 14 : 9,
    fontSize: size >= 44 ? 16 : size < 30 ? 10 : 12,
  };
}

export function InitialsAvatar({
  initials,
  colors,
  size = DEFAULT_AVATAR_SIZE,
  glow = false,
  label,
}: {
  initials: string;
  /** The channel's two colours, as "#RRGGBB". */
  colors: readonly [string, string];
  size?: number;
  glow?: boolean;
  label?: string;
}) {
  const { radius, fontSize } = avatarMetrics(size);
  return (
    <span
      className="initials-avatar"
      role={label ? "img" : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
      style={{
        width: size,
        height: size,
        borderRadius: radius,
        fontSize,
        background: `linear-gradient(135deg, ${colors[0]}, ${colors[1]})`,
        boxShadow: glow ? `0 4px 14px ${colors[1]}40` : undefined,
      }}
    >
      {initials}
    </span>
  );
}

export function ToggleChip({
  pressed,
  className,
  children,
  type = "button",
  ...rest
}: ButtonHTMLAttributes<HTMLButtonElement> & { pressed: boolean }) {
  return (
    <button
      type={type}
      className={clsx("toggle-chip", pressed && "is-on", className)}
      aria-pressed={pressed}
      {...rest}
    >
      {children}
    </button>
  );
}
