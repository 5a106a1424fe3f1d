// The Thai texts of the help system: the offline notice, the help menu of the navigation, the
// step help menu with its terms, and the info tooltip's button.

export const thHelp = {
  offline: {
    label: "เชื่อมต่อไม่ได้",
    title: "ตรวจอินเทอร์เน็ตแล้วลองอีกครั้ง หรือเปิดหน้าเดียวกันในเบราว์เซอร์",
    text: "เชื่อมต่อไม่ได้",
    retry: "ลองอีกครั้ง",
    browser: "เปิดในเบราว์เซอร์",
    close: "ปิด",
    closeMark: "✕",
  },
  menu: {
    title: "ช่วยเหลือ",
    chat: "แชทกับเรา",
    manual: "คู่มือการใช้งาน",
    version: (version: string) => `เวอร์ชัน ${version}`,
  },
  step: {
    button: "ช่วยเหลือขั้นนี้",
    coachAgain: "แนะนำขั้นนี้อีกครั้ง",
    manual: "คู่มือขั้นนี้",
    chat: "แชทกับเรา",
    whatIs: (name: string) => `${name} คืออะไร`,
  },
  tooltip: { label: "ข้อมูลเพิ่มเติม" },
  terms: {
    storyboard: {
      name: "Storyboard",
      text: "ลำดับฉากของคลิป: แต่ละฉากใช้ช่วงไหนของคลิป พูดอะไร ขึ้นจออะไร",
    },
    broll: { name: "B-roll", text: "ภาพประกอบที่แทรกทับตอนพูด ให้คลิปไม่น่าเบื่อ" },
    hook: { name: "Hook", text: "ประโยค 3 วินาทีแรกที่ทำให้คนหยุดดู" },
    keyword: {
      name: "คำเด่น",
      text: "Keyword pop-up: คำสำคัญตัวใหญ่เด้งขึ้นกลางจอตอนพูดถึง",
    },
  },
} as const;
