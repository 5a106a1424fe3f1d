// The shell's drag-and-drop events of the current web view, with the dropped files' native paths.
import { subscribe, currentWebviewLabel, type Unlisten } from "./events";

export interface PhysicalPosition {
  x: number;
  y: number;
}

export type DragDropEvent =
  | { type: "enter"; paths: string[]; position: PhysicalPosition }
  | { type: "over"; position: PhysicalPosition }
  | { type: "drop"; paths: string[]; position: PhysicalPosition }
  | { type: "leave" };

export const DRAG_EVENTS = {
  enter: "zorvik://drag-enter",
  over: "zorvik://drag-over",
  drop: "zorvik://drag-drop",
  leave: "zorvik://drag-leave",
} as const;

interface DragPayload {
  paths?: string[];
  position?: PhysicalPosition;
}

export function onDragDrop(handler: (event: DragDropEvent) => void): Unlisten {
  const target = currentWebviewLabel();
  const position = (payload: DragPayload | null) => payload?.position ?? { x: 0, y: 0 };
  const stops = [
    subscribe<DragPayload>(
      DRAG_EVENTS.enter,
      ({ payload }) =>
        handler({ type: "enter", paths: payload?.paths ?? [], position: position(payload) }),
      { target },
    ),
    subscribe<DragPayload>(
      DRAG_EVENTS.over,
      ({ payload }) => handler({ type: "over", position: position(payload) }),
      {
        target,
      },
    ),
    subscribe<DragPayload>(
      DRAG_EVENTS.drop,
      ({ payload }) =>
        handler({ type: "drop", paths: payload?.paths ?? [], position: position(payload) }),
      { target },
    ),
    subscribe(DRAG_EVENTS.leave, () => handler({ type: "leave" }), { target }),
  ];
  return () => stops.forEach((stop) => stop());
}

/** Whether a drop position in physical pixels falls inside an element's rectangle (CSS pixels). */
export function dropHits(
  position: PhysicalPosition,
  rect: { left: number; top: number; right: number; bottom: number },
  devicePixelRatio: number,
): boolean {
  const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  const x = position.x / ratio;
  const y = position.y / ratio;
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}
