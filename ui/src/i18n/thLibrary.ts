// The Thai texts of the channel media library and of the footage step's library dialog. A
// catalogue of its own: only the screens that show library cards load it.

const quoted = (name: string) => `"${name}"`;
const what = (names: readonly string[]) =>
  names.length === 1 ? quoted(names[0]!) : `${names.length} ไฟล์`;

export const thLibrary = {
  kinds: { video: "วิดีโอ", image: "ภาพนิ่ง", audio: "เสียง" },
  sorts: {
    new: "ใหม่สุด",
    old: "เก่าสุด",
    name: "ชื่อ ก–ฮ",
    size: "ไฟล์ใหญ่สุด",
    length: "ยาวสุด",
  },
  sortLabel: "เรียงตาม",
  unsupported: "ไม่รองรับไฟล์ชนิดนี้ — คลังสื่อเก็บวิดีโอ รูป และเสียง",
  /** The fake back end's refusal of a name it cannot place, as the app's is worded. */
  fakeUnsupported: "ไม่รองรับไฟล์นี้",
  adding: (n: number, total: number, name: string) => `กำลังเพิ่ม ${n}/${total} · ${name}`,
  addFailed: "เพิ่มไฟล์ไม่สำเร็จ",
  actionFailed: "ทำไม่สำเร็จ ลองใหม่อีกครั้ง",
  failure: (name: string, message: string) => `${name}: ${message}`,
  addFailures: (n: number) => `เพิ่มไม่ได้ ${n} ไฟล์`,
  close: "ปิด",
  cancel: "ยกเลิก",
  eyebrow: (channel: string) => `คลังสื่อ · ${channel}`,
  title: "คลังสื่อของช่อง",
  add: "เพิ่มไฟล์",
  addDialog: "เพิ่มไฟล์เข้าคลังสื่อ",
  addFilter: "วิดีโอ รูป เสียง",
  dropStrip: "ลากไฟล์มาวางที่ไหนก็ได้ในหน้านี้เพื่อเพิ่ม · ไฟล์ต้นฉบับไม่ถูกแก้ ย้ายหรือลบต้นฉบับแล้วในคลังก็ยังอยู่",
  empty: {
    title: "คลังสื่อของช่องยังว่าง",
    line: "เก็บไฟล์ที่ใช้บ่อยของช่องนี้ไว้ที่เดียว แล้วหยิบไปใส่ทุกโปรเจกต์ได้ทันที ไม่ต้องหาไฟล์ในเครื่องใหม่ทุกครั้ง",
    first: "เพิ่มไฟล์แรก",
    orDrop: "หรือลากไฟล์มาวางตรงนี้",
    kinds: [
      ["วิดีโอ & ฟุตเทจ", "คลิปถ่ายร้าน B-roll ที่ใช้ซ้ำ ฉากเปิด–ปิด"],
      ["รูป & โลโก้", "โลโก้ เมนู รูปสินค้า ภาพหน้าจอ (รวม HEIC)"],
      ["เสียง & เพลง", "jingle เปิดคลิป เสียงพากย์ เสียงประกอบ"],
    ] as const,
    steps: [
      "เพิ่มไฟล์ที่ใช้บ่อยไว้ที่นี่",
      "ตั้งชื่อ ติดแท็ก ให้หาเจอเร็ว",
      'หยิบใส่โปรเจกต์ที่ขั้นฟุตเทจ → "จากคลังสื่อ"',
    ] as const,
    foot: "เก็บในเครื่องนี้ · ไม่จำกัดจำนวน · ย้ายหรือลบไฟล์ต้นฉบับแล้วในคลังก็ยังอยู่",
  },
  filterLabel: "ชนิดไฟล์",
  filterAll: (n: number) => `ทั้งหมด ${n}`,
  filterKind: (label: string, n: number) => `${label} ${n}`,
  search: "ค้นหาชื่อหรือแท็ก",
  summary: (n: number, size: string) => `${n} ไฟล์ · ${size}`,
  noMatch: "ไม่พบไฟล์ที่ตรงกับที่ค้นหา",
  selection: {
    count: (n: number) => `เลือกแล้ว ${n} ไฟล์`,
    all: (n: number) => `เลือกทั้งหมด ${n}`,
    none: "ไม่เลือกทั้งหมด",
    copy: "คัดลอกไปช่องอื่น",
    remove: "ลบ",
    clear: "ยกเลิกการเลือก",
    pick: (name: string) => `เลือก ${name}`,
  },
  card: {
    menu: (name: string) => `ตัวเลือกของ ${name}`,
    open: "เปิดดู",
    rename: "เปลี่ยนชื่อ / แท็ก",
    copy: "คัดลอกไปช่องอื่น…",
    remove: "ลบออกจากคลัง…",
    listen: (name: string) => `ฟัง ${name}`,
    stop: (name: string) => `หยุด ${name}`,
  },
  viewer: {
    previous: "ไฟล์ก่อนหน้า",
    next: "ไฟล์ถัดไป",
    position: (i: number, n: number) => `${i} / ${n}`,
    name: "ชื่อ",
    tags: "แท็ก",
    tagsHint: "คั่นแท็กด้วยจุลภาค ใช้ค้นหาในคลังได้",
    kind: "ชนิด",
    length: "ความยาว",
    size: "ขนาดไฟล์",
    added: "เพิ่มเมื่อ",
    copy: "คัดลอกไปช่องอื่น",
    remove: "ลบออกจากคลัง",
  },
  removeDialog: {
    title: "ลบออกจากคลัง?",
    line: (names: readonly string[]) =>
      `ลบ ${what(names)} ออกจากคลังสื่อของช่องนี้ · ไฟล์ต้นฉบับในเครื่องไม่ถูกลบ และโปรเจกต์ที่ใช้ไฟล์นี้ไปแล้วจะหาไฟล์ไม่เจอ`,
    confirm: "ลบ",
    busy: "กำลังลบ…",
  },
  copyDialog: {
    title: (names: readonly string[]) => `คัดลอก ${what(names)} ไปช่องอื่น`,
    target: "ไปช่อง",
    noOther: "ยังไม่มีช่องอื่น สร้างช่องใหม่ก่อนแล้วค่อยคัดลอก",
    confirm: "คัดลอก",
    busy: "กำลังคัดลอก…",
    done: (channel: string, n: number) => `คัดลอกไปช่อง "${channel}" แล้ว ${n} ไฟล์`,
  },
  music: {
    title: "เพลงของช่อง",
    where: "อยู่ที่สไตล์ของช่อง → เสียง",
    yours: "เพลงของคุณ",
    manage: "จัดการเพลงของช่อง",
  },
  /** The footage step's dialog that adds library files to the project. */
  pick: {
    title: "เพิ่มจากคลังสื่อ",
    chosen: (n: number) => `เลือกแล้ว ${n} ไฟล์`,
    hint: "แตะการ์ดเพื่อเลือก เลือกได้หลายไฟล์",
    add: (n: number) => `เพิ่มเข้าโปรเจกต์ ${n} ไฟล์`,
    empty: 'คลังสื่อของช่องนี้ยังว่าง เพิ่มไฟล์ได้ที่เมนู "คลังสื่อ" ของช่อง',
  },
} as const;
