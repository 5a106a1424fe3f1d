// Shared controls of every screen.
export { Button, buttonClass, type ButtonProps, type ButtonVariant } from "./Button";
export { COLOR_SWATCHES, parseTypedColor, sameColor } from "./colors";
export { ColorSwatches, COLOR_TEXTS } from "./ColorSwatches";
export { DropdownMenu, type DropdownMenuProps, type MenuItem } from "./DropdownMenu";
export { focusableIn, focusAndSelect, trapTab } from "./focus";
export {
  avatarMetrics,
  DEFAULT_AVATAR_SIZE,
  InitialsAvatar,
  type MarkTone,
  Pill,
  StatusDot,
  ToggleChip,
} from "./marks";
export { isTopOverlay, pushOverlay } from "./overlayStack";
export {
  OVERLAY_TEXTS,
  OverlayPanel,
  type OverlayPanelProps,
  type OverlayVariant,
} from "./OverlayPanel";
export { PAGE_HEADER_TEXTS, PageHeader, type PageHeaderProps } from "./PageHeader";
export { lockScroll, scrollLockCount } from "./scrollLock";
export {
  REPEAT_AFTER_MS,
  REPEAT_EVERY_MS,
  TIME_FIELD_TEXTS,
  TimeField,
  type TimeFieldProps,
} from "./TimeField";
export { clampTime, formatTimeField, parseTimeField, roundTenth } from "./timeText";
export {
  currentToasts,
  DEFAULT_TOAST_MS,
  dismissToast,
  showToast,
  subscribeToasts,
  type Toast,
  type ToastTone,
} from "./toasts";
export { ToastStack } from "./ToastStack";
export { showTransientNotice } from "./transientNotice";
export { TRANSIENT_STATUS_MS, useTransientStatus } from "./useTransientStatus";
