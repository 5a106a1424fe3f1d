// The small question about usage data, at the bottom right of the window.
import "./consent.css";

export const CONSENT_TEXTS = {
  title: "ข้อมูลการใช้งาน",
  body: "ช่วยพัฒนา Zorvik ด้วยการส่งสถิติการใช้งาน (หน้าไหน กดอะไร สำเร็จหรือไม่) ผูกกับบัญชีแบบไม่ระบุชื่อ · ไม่ส่งชื่อโปรเจกต์ บท ไฟล์ หรือข้อความ",
  refuse: "ไม่อนุญาต",
  agree: "อนุญาต",
} as const;

export function ConsentDialog({ onAnswer }: { onAnswer: (agreed: boolean) => void }) {
  return (
    <section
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
