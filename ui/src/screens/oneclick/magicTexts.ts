// Texts of the one-click clip maker.
export const thMagic = {
  name: "Rorov Magic",
  summary: {
    heading: "Rorov Magic ทำอะไรให้บ้าง",
    lead: 'แก้ขั้นไหนก็ได้ แล้วกด "ตัดต่อใหม่"',
    close: "ปิด",
    edit: {
      stories: { text: "เปลี่ยน", title: "เปลี่ยนเรื่อง" },
      storyboard: { text: "แก้", title: "แก้ Storyboard" },
      media: { text: "เลือกเอง", title: "เลือกภาพ / B-roll เอง" },
      decorate: { text: "แก้", title: "แก้การตกแต่ง" },
    },
  },
} as const;
