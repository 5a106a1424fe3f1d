// The texts of the in-app update: the notice and history dialogs, the settings card and the
// navigation's version label. Thai is the interface's language; the English table has the same
// keys. A catalogue of its own, loaded with the update dialogs and the settings.

const th = {
  version: "เวอร์ชัน",
  updateAvailableDot: "มีเวอร์ชันใหม่",
  devDisabled: "โหมดพัฒนา ปิดการอัปเดต",
  checkNow: "เช็คอัปเดต",
  checking: "กำลังเช็คอัปเดต",
  upToDate: "ใช้เวอร์ชันล่าสุดแล้ว",
  available: (version: string) => `มีเวอร์ชันใหม่ ${version}`,
  updateNow: "อัปเดตเลย",
  later: "ไว้ทีหลัง",
  close: "ปิด",
  whatsNew: "มีอะไรใหม่",
  downloading: "กำลังดาวน์โหลดอัปเดต",
  installing: "กำลังติดตั้ง",
  ready: "ติดตั้งเสร็จแล้ว เปิดแอปใหม่เพื่อใช้เวอร์ชันใหม่",
  restart: "เปิดแอปใหม่",
  restartHint: "ระหว่างติดตั้ง แอปจะปิดแล้วเปิดใหม่เอง บันทึกงานที่ค้างไว้ก่อน",
  checkFailed: "เช็คอัปเดตไม่สำเร็จ ตรวจการเชื่อมต่ออินเทอร์เน็ตแล้วลองอีกครั้ง",
  installFailed:
    "ติดตั้งอัปเดตไม่สำเร็จ กดลองอีกครั้ง หรือดาวน์โหลดตัวติดตั้งล่าสุดจาก zorvik.app แล้วติดตั้งทับได้เลย งานที่บันทึกไว้ไม่หาย",
  retry: "ลองอีกครั้ง",
  forcedTitle: "ต้องอัปเดตก่อนใช้งานต่อ",
  forcedBody: (minimum: string) =>
    `เวอร์ชันที่ใช้อยู่เก่ากว่า ${minimum} ซึ่งเป็นเวอร์ชันต่ำสุดที่ยังใช้งานได้ กดอัปเดตเพื่อใช้งานต่อ`,
  dialogTitle: "อัปเดต Zorvik",
  current: "เวอร์ชันที่ใช้อยู่",
  latest: "เวอร์ชันล่าสุด",
  lastChecked: "เช็คล่าสุด",
  autoNote: "เช็คอัปเดตเองทุก 30 นาที จะไม่ติดตั้งจนกว่าคุณจะกดอัปเดต",
  historyTitle: "ประวัติเวอร์ชัน",
  historyEmpty: "ยังไม่มีข้อมูลเวอร์ชัน",
  thisVersion: "เวอร์ชันนี้",
  settingsTitle: "อัปเดตแอป",
  fullHistory: "ดูประวัติทั้งหมด",
  neverChecked: "ยังไม่ได้เช็คอัปเดต",
};

export type UpdateTexts = typeof th;

const en: UpdateTexts = {
  version: "Version",
  updateAvailableDot: "New version",
  devDisabled: "Development mode: updates are off",
  checkNow: "Check for updates",
  checking: "Checking for updates",
  upToDate: "You are on the latest version",
  available: (version) => `New version ${version}`,
  updateNow: "Update now",
  later: "Later",
  close: "Close",
  whatsNew: "What's new",
  downloading: "Downloading the update",
  installing: "Installing",
  ready: "Installed. Restart the app to use the new version",
  restart: "Restart",
  restartHint: "The app closes and opens again while installing; save any open work first",
  checkFailed: "Could not check for updates. Check your internet connection and try again",
  installFailed:
    "The update could not be installed. Try again, or download the latest installer from zorvik.app and install it over this one; your saved work stays",
  retry: "Try again",
  forcedTitle: "Update required",
  forcedBody: (minimum) =>
    `This version is older than ${minimum}, the oldest version still supported. Update to keep working`,
  dialogTitle: "Update Zorvik",
  current: "Current version",
  latest: "Latest version",
  lastChecked: "Last checked",
  autoNote: "Checks for updates every 30 minutes and installs nothing until you choose to update",
  historyTitle: "Version history",
  historyEmpty: "No version information yet",
  thisVersion: "This version",
  settingsTitle: "App updates",
  fullHistory: "Full history",
  neverChecked: "Not checked for updates yet",
};

export const UPDATE_TEXTS: Record<"th" | "en", UpdateTexts> = { th, en };
