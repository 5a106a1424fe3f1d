// Catches a screen that throws while drawing: shows a failure screen instead of a blank page and
// reports the error. A new `resetKey` (the shell passes the path) draws the children again.
import { TriangleAlert } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";

export const BOUNDARY_TEXTS = {
  title: "หน้านี้มีปัญหา แสดงผลไม่ได้",
  body: "งานที่บันทึกไว้ไม่หาย ลองโหลดใหม่ หรือกลับไปหน้าแรก",
  reload: "โหลดใหม่",
  home: "กลับหน้าแรก",
} as const;

export interface ErrorBoundaryProps {
  resetKey: string;
  /** Receives every caught error with its component stack. */
  onError: (error: unknown, componentStack: string | undefined) => void;
  children?: ReactNode;
}

interface BoundaryState {
  failed: boolean;
  key: string;
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, BoundaryState> {
  state: BoundaryState = { failed: false, key: this.props.resetKey };

  static getDerivedStateFromProps(
    props: ErrorBoundaryProps,
    state: BoundaryState,
  ): Partial<BoundaryState> | null {
    return props.resetKey === state.key ? null : { failed: false, key: props.resetKey };
  }

  static getDerivedStateFromError(): Partial<BoundaryState> {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    this.props.onError(error, info.componentStack ?? undefined);
  }

  render() {
    return this.state.failed ? <FailureScreen /> : this.props.children;
  }
}

export function FailureScreen() {
  return (
    <main id="main" className="main failure-screen">
      <div className="failure-screen__box" role="alert">
        <TriangleAlert size={40} aria-hidden="true" className="failure-screen__icon" />
        <h1>{BOUNDARY_TEXTS.title}</h1>
        <p>{BOUNDARY_TEXTS.body}</p>
        <div className="failure-screen__actions">
          <button
            type="button"
            className="btn btn-primary"
            onClick={() => window.location.reload()}
          >
            {BOUNDARY_TEXTS.reload}
          </button>
          <a className="btn btn-secondary" href="#/">
            {BOUNDARY_TEXTS.home}
          </a>
        </div>
      </div>
    </main>
  );
}
