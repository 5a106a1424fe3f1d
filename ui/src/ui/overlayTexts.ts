// The words of the page's panels and toasts, apart from the panel itself: the toast stack of the
// page's start shows them, while the panel loads with what opens one.
export const OVERLAY_TEXTS = { close: "ปิด" } as const;
