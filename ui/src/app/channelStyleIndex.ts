// The index of the channel style page: its sections, the cards in each, links that open a card
// and the search over them. Every screen that points at a channel setting links through here.

export const STYLE_SECTIONS = [
  { id: "general", label: "ทั่วไป" },
  { id: "brand", label: "แบรนด์ & CI" },
  { id: "text", label: "ตัวหนังสือ" },
  { id: "visual", label: "ภาพ" },
  { id: "sound", label: "เสียง" },
  { id: "content", label: "เนื้อหา & AI" },
  { id: "editing", label: "การตัดต่อ" },
  { id: "export", label: "ไฟล์ส่งออก" },
] as const;

export type StyleSection = (typeof STYLE_SECTIONS)[number]["id"];

export const DEFAULT_STYLE_SECTION: StyleSection = "general";

/** Sections that show the live preview phone beside their cards. */
export const PREVIEW_SECTIONS: readonly StyleSection[] = ["brand", "text", "visual"];

export interface StyleCard {
  id: string;
  section: StyleSection;
  title: string;
  words: string;
}

const card = (id: string, section: StyleSection, title: string, words: string): StyleCard => ({
  id,
  section,
  title,
  words,
});

export const STYLE_CARDS: readonly StyleCard[] = [
  card("identity", "general", "ชื่อและสีของช่อง", "ชื่อช่อง สีช่อง ลบช่อง ย้ายโปรเจกต์"),
  card(
    "profile",
    "general",
    "ช่องนี้คุยกับใคร",
    "เกี่ยวกับช่อง แบรนด์ กลุ่มคนดู audience น้ำเสียง tone คำที่ห้ามใช้ banned words",
  ),
  card("reference", "general", "เลียนแบบจากคลิปที่ชอบ", "reference คลิปอ้างอิง เลียนแบบ คลิปตัวอย่าง TikTok"),
  card(
    "brandkit",
    "brand",
    "Brand kit / CI",
    "CI brandbook โลโก้หลัก ฟอนต์แบรนด์ รหัสสี ดึงสี กฎแบรนด์ ตรวจตาม CI การ์ด",
  ),
  card(
    "brand",
    "brand",
    "แบรนด์ & โทนภาพ",
    "สีแบรนด์ โลโก้ ลายน้ำ watermark โทนสีภาพ color grade สดใส ภาพยนตร์",
  ),
  card("bumpers", "brand", "Intro / Outro", "intro outro end card การ์ดท้ายคลิป เปิดคลิป ปิดคลิป"),
  card("theme", "text", "ธีมสำเร็จรูป", "ธีม theme preset karaoke สไตล์ซับ"),
  card(
    "subtitle",
    "text",
    "ซับไตเติล",
    "ซับ subtitle caption ฟอนต์ซับ ฟอนต์ ขนาด สีตัวอักษร ขอบ เงา กล่องพื้น ตำแหน่ง ตัดบรรทัด บรรทัดเดียว ซับตรงคำพูด คำติดปาก ความหนาเส้นขอบ อัปโหลดฟอนต์ เน้นคำ",
  ),
  card("hook", "text", "Hook & ตัวหนังสือบนจอ", "hook ฮุก ฟอนต์หัวข้อ ฟอนต์ ลูกเล่น หรี่ภาพพื้นหลัง ความยาว hook"),
  card(
    "keywordPopup",
    "text",
    "คำเด่น (Keyword pop-up)",
    "คำเด่น keyword pop-up popup คำเด้ง คำสำคัญ ป้ายสี ตัวใหญ่กลางจอ สติกเกอร์ เสียงคำเด่น ป๊อป ความถี่",
  ),
  card("cover", "visual", "ปก & ข้อความเปิดคลิป", "ปก cover thumbnail ข้อความเปิดคลิป หน้าปก"),
  card(
    "animationTheme",
    "visual",
    "ธีมแอนิเมชันของช่อง",
    "แอนิเมชัน animation ธีม พื้นหลัง การ์ด หัวซีรีส์ แถบความคืบหน้า ห้องประชุม การ์ดข้อมูล กระดาษโน้ต ไดอะแกรม แดชบอร์ด ตัวอักษรเด้ง motion graphic",
  ),
  card(
    "animationCast",
    "visual",
    "ตัวละครของช่อง",
    "ตัวละคร มาสคอต mascot รูปหน้า สติกเกอร์ ตัดพื้นหลัง character ป้ายตำแหน่ง PM DEV แอนิเมชัน",
  ),
  card(
    "voice",
    "sound",
    "เสียงพากย์ AI",
    "เสียงพากย์ voice Gemini ElevenLabs ผู้ให้บริการเสียง สไตล์การพูด ความเร็วพูด พากย์ภาษาอื่น โคลนเสียง key",
  ),
  card(
    "music",
    "sound",
    "เพลง & เสียงประกอบ",
    "เพลง music Openverse Creative Commons ducking SFX เสียงประกอบ whoosh pop",
  ),
  card(
    "hookType",
    "content",
    "แบบ Hook",
    "hook ฮุก ประโยคเปิด เปิดคลิป คำถาม เจ็บจี๊ด ตัวเลข ผลลัพธ์ ฟันธง เล่าเรื่อง",
  ),
  card("master", "content", "Master prompt", "prompt คำสั่ง AI พรอมต์"),
  card("templates", "content", "เทมเพลตโครงเรื่อง", "template โครงเรื่อง โครงสร้าง ความยาว ช่วง beat"),
  card("learned", "content", "สิ่งที่ AI เรียนรู้จากการแก้ของคุณ", "กฎที่เรียนรู้ learned rules AI จำ"),
  card("cut", "editing", "กฎการตัดต่อ", "ความกระชับ ระดับการตัด ตัดคำติดปาก ช่วงเงียบ take พูดซ้ำ หัวเราะ"),
  card(
    "zoom",
    "editing",
    "Zoom & B-roll",
    "zoom ซูม B-roll บีโรล Matte Pexels ตัดคนออก ทรานสิชัน transition เปลี่ยนฉาก เอฟเฟกต์ ปัดภาพ แฟลช",
  ),
  card("stt", "editing", "วิธีถอดเสียงของช่องนี้", "ถอดเสียง transcription STT Whisper ElevenLabs"),
  card("vocab", "editing", "คำเฉพาะของช่อง", "คำศัพท์ คำเฉพาะ ชื่อคน แก้คำในซับ Whisper"),
  card(
    "export",
    "export",
    "ไฟล์วิดีโอ (ขนาด / เฟรมเรต / คุณภาพ)",
    "export ส่งออก ความละเอียด resolution 1080 4K เฟรมเรต fps คุณภาพ codec HEVC H.264",
  ),
];

const SECTION_LABEL = new Map<string, string>(STYLE_SECTIONS.map((s) => [s.id, s.label]));

export function isStyleSection(value: string | null | undefined): value is StyleSection {
  return value != null && SECTION_LABEL.has(value);
}

export function styleCard(id: string | null | undefined): StyleCard | undefined {
  return id ? STYLE_CARDS.find((c) => c.id === id) : undefined;
}

/** The section to show: the named card's, else the named section when it exists, else general. */
export function styleSectionFor(target: {
  section?: string | null;
  card?: string | null;
}): StyleSection {
  const named = styleCard(target.card);
  if (named) return named.section;
  return isStyleSection(target.section) ? target.section : DEFAULT_STYLE_SECTION;
}

/** `/channel/<id>/style?section=<section>[&card=<card>]`. */
export function channelStyleLink(
  channelId: string,
  target: { section?: string | null; card?: string | null } = {},
): string {
  const section = styleSectionFor(target);
  const base = `/channel/${encodeURIComponent(channelId)}/style?section=${section}`;
  return target.card ? `${base}&card=${encodeURIComponent(target.card)}` : base;
}

/** Element id of a card on the style page, for scrolling a linked card into view. */
export function styleCardElementId(cardId: string): string {
  return `ch-card-${cardId}`;
}

/** The query's terms: lower-cased, split at runs of white space. */
export function styleSearchTerms(query: string): string[] {
  const normalised = query.toLowerCase().replace(/\s+/g, " ").trim();
  return normalised === "" ? [] : normalised.split(" ");
}

/**
 * Cards whose title, search words and section label hold every term; those whose title alone
 * holds every term come first, each group in table order. No term gives no result.
 */
export function searchStyleCards(query: string): StyleCard[] {
  const terms = styleSearchTerms(query);
  if (terms.length === 0) return [];
  const inTitle: StyleCard[] = [];
  const elsewhere: StyleCard[] = [];
  for (const c of STYLE_CARDS) {
    const title = c.title.toLowerCase();
    const text = `${title} ${c.words.toLowerCase()} ${(SECTION_LABEL.get(c.section) ?? "").toLowerCase()}`;
    if (!terms.every((term) => text.includes(term))) continue;
    (terms.every((term) => title.includes(term)) ? inTitle : elsewhere).push(c);
  }
  return [...inTitle, ...elsewhere];
}
