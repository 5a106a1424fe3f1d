// Texts of the page's file helpers: picking, reading and looking at a picked file.
export const thFiles = {
  readFailed: "อ่านไฟล์ไม่ได้",
  appOnly: "ไฟล์นี้เปิดได้เฉพาะในแอป",
  notFound: "ไม่พบไฟล์",
  badImage: "เปิดรูปไม่ได้",
} as const;
