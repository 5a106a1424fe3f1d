// The small question about usage data, a strip along the window's foot. While it shows, its
// height is the frame's --consent-space: the screens and whatever is fixed to the foot stand
// above it, so it covers none of their controls.
import { useLayoutEffect, useRef } from "react";
import "./consent.css";

export const CONSENT_TEXTS = {
  title: "ข้อมูลการใช้งาน",
  body: "ช่วยพัฒนา Zorvik ด้วยการส่งสถิติการใช้งาน (หน้าไหน กดอะไร สำเร็จหรือไม่) ผูกกับบัญชีแบบไม่ระบุชื่อ · ไม่ส่งชื่อโปรเจกต์ บท ไฟล์ หรือข้อความ",
  refuse: "ไม่อนุญาต",
  agree: "อนุญาต",
} as const;

const SPACE = "--consent-space";

export function ConsentDialog({ onAnswer }: { onAnswer: (agreed: boolean) => void }) {
  const strip = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    const element = strip.current;
    if (!element) return;
    const root = document.documentElement;
    const reserve = () => root.style.setProperty(SPACE, `${element.offsetHeight}px`);
    reserve();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(reserve) : null;
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      root.style.removeProperty(SPACE);
    };
  }, []);
  return (
    <section
      ref={strip}
      className="analytics-consent"
      role="dialog"
      aria-labelledby="analytics-consent-title"
      aria-describedby="analytics-consent-body"
    >
      <h2 id="analytics-consent-title" className="analytics-consent__title">
        {CONSENT_TEXTS.title}
      </h2>
      <p id="analytics-consent-body" className="analytics-consent__body">
        {CONSENT_TEXTS.body}
      </p>
      <div className="analytics-consent__actions">
        <button type="button" className="analytics-consent__refuse" onClick={() => onAnswer(false)}>
          {CONSENT_TEXTS.refuse}
        </button>
        <button type="button" className="analytics-consent__agree" onClick={() => onAnswer(true)}>
          {CONSENT_TEXTS.agree}
        </button>
      </div>
    </section>
  );
}
