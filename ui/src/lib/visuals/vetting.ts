// House rules for stock pictures: no watermarks, no real faces or press photos unless the line
// names that person, no logos unless the line names that brand. They run before any AI check
// so that a blocked picture never costs a model call.
import type { PlanEntity } from "./ladder";

export type VetReject = "watermark" | "person" | "press" | "brand";

export const VET_REJECT_LABELS: Readonly<Record<VetReject, string>> = {
  watermark: "ไม่ใช้: มีลายน้ำ",
  person: "ไม่ใช้: เห็นหน้าคนจริง",
  press: "ไม่ใช้: ภาพข่าว/ภาพทางการ",
  brand: "ไม่ใช้: มีโลโก้/แบรนด์",
};

export const TEXT_HEAVY_NOTE = "อาจมีตัวหนังสือเยอะ";

export interface VetSubject {
  title?: string;
  tags?: readonly string[];
  author?: string;
  site?: string;
  provider?: string;
}

export interface VetResult {
  reject?: VetReject;
  /** Points taken off the picture's technical score (0 when none). */
  cost: number;
  notes: string[];
}

const OPEN_CATALOGUES = new Set(["wikimedia", "openverse"]);

const WATERMARK =
  /\b(watermark(?:ed)?|shutterstock|getty ?images|gettyimages|istock(?:photo)?|adobe ?stock|alamy|dreamstime|depositphotos|123rf|bigstock|pond5|storyblocks|envato|canstock|agefotostock|stock ?photo watermark)\b/iu;

const PORTRAIT =
  /\b(portraits?|selfies?|headshots?|mugshots?|head and shoulders|close-up of (?:a )?(?:man|woman|face))\b/iu;

// Category tags of open catalogues that group real people.
const PEOPLE_GROUPS =
  /\b(living people|people of|people from|people in|men of|women of|men in|women in|politicians?|actors?|actresses|singers?|musicians|rappers|athletes|footballers|sportspeople|celebrities|businesspeople|businessmen|businesswomen|entrepreneurs|presidents of|prime ministers|ministers of|members of|royalty|nobility|youtubers|influencers)\b/iu;

const PERSONALITY_RESTRICTION = /\bpersonality[ -]?(?:rights?|restrictions?)\b/iu;

const GOVERNMENT =
  /(\.gov\b|\.mil\b|\bgovernment\b|\bministry\b|\bwhite house\b|\bdepartment of\b|\bu\.?s\.? army\b|\barmy\b|\bnavy\b|\bair force\b|\bmarines?\b|\bpolice\b|\bparliament\b|\bcongress\b|\bsenate\b|\bembassy\b|\bofficial photo\b|\bstate department\b|\bdod\b|\bnasa\b|\bfema\b|\bunited nations\b)/iu;

const PEOPLE_WORDS =
  /\b(people|person|persons|man|men|woman|women|boy|girl|child(?:ren)?|kids?|crowd|president|minister|secretary|senator|governor|mayor|officials?|officers?|soldiers?|troops|delegation|leaders?|ambassador|staff|team|family|students?|workers?|volunteers?|visitors?|portrait|face)\b/iu;

const PRESS_WORDS =
  /\b(press|news|conference|briefing|summit|meeting|ceremony|visit|visits|speech|speaks|rally|protest|election|campaign|signing|swearing|inauguration|hearing|interview|parade|funeral|award)\b/iu;

const BRAND_MARKS =
  /\b(logos?|logotype|wordmarks?|trademarks?|emblems?|insignias?|insignia|coats? of arms|seal of|official seal|great seal|brand ?marks?|crest of)\b/iu;

const TEXT_HEAVY =
  /\b(documents?|screenshots?|screen ?shots?|posters?|infographics?|newspapers?|letters?|certificates?|diplomas?|menus?|page ?\d*|pages|text|typography|quote|quotes|signs?|signage|banners?|flyers?|brochures?|manuscripts?|receipts?|spreadsheets?|charts?|diagrams?)\b/iu;

// Words that often start or fill a descriptive title and are never part of a personal name.
const NOT_NAME_WORDS = new Set(
  (
    "the a an of and in on at with for from by to near over under view views city town village " +
    "street road bridge river lake sea beach mountain hill park garden forest tree trees flower " +
    "flowers house home building tower church temple palace castle museum station airport market " +
    "shop store cafe coffee restaurant food drink office school university hospital hotel farm " +
    "field sky sunset sunrise night day morning evening winter summer spring autumn rain snow " +
    "map flag logo car cars train bus boat ship plane bike aerial panorama interior exterior " +
    "north south east west old new great little big small upper lower central national royal " +
    "public main grand saint st island bay valley desert canyon falls waterfall lighthouse harbor " +
    "harbour port square plaza avenue lane hall center centre library stadium arena gate wall " +
    "water fire light dark black white red blue green yellow gold golden silver abstract background " +
    "texture pattern close up closeup detail macro top side front back inside outside laptop phone " +
    "computer desk table chair book books paper money cash card hands hand cup glass bottle " +
    "bangkok thailand thai chiang mai phuket pattaya japan tokyo china paris london york wat doi " +
    "khao koh ko phra soi mount mt model lake beach coast"
  ).split(" "),
);

const NAME_PARTICLES = new Set(["de", "da", "van", "von", "der", "bin", "al", "le", "la", "di"]);

/** Strips what open catalogues wrap around a title: "File:", an extension, "(cropped)", years. */
function bareTitle(title: string): string {
  return title
    .replace(/^file:/iu, "")
    .replace(/\.(jpe?g|png|gif|tiff?|webp|svg|webm|ogv|mp4)$/iu, "")
    .replace(/\([^)]*\)/gu, " ")
    .replace(/[_]+/gu, " ")
    .replace(/\b\d+\b/gu, " ")
    .replace(/[,;:–—-]+\s*$/u, "")
    .replace(/\s+/gu, " ")
    .trim();
}

/** A title that is just a personal name: two to four capitalised words, none an ordinary noun. */
export function looksLikePersonName(title: string): boolean {
  const words = bareTitle(title)
    .split(" ")
    .filter((word) => word !== "");
  const nameWords = words.filter((word) => !NAME_PARTICLES.has(word.toLowerCase()));
  if (nameWords.length < 2 || nameWords.length > 4 || words.length > 5) return false;
  return nameWords.every(
    (word) =>
      /^\p{Lu}[\p{L}'’.-]*\p{Ll}[\p{L}'’.-]*$|^\p{Lu}\.$/u.test(word) &&
      !NOT_NAME_WORDS.has(word.toLowerCase().replace(/[.'’]/gu, "")),
  );
}

/** Every word of the name occurs in the text (case ignored). */
function names(text: string, name: string): boolean {
  const haystack = ` ${text.toLowerCase().replace(/[^\p{L}\p{N}]+/gu, " ")} `;
  const words = name
    .toLowerCase()
    .split(/[^\p{L}\p{N}]+/u)
    .filter((word) => word !== "");
  return words.length > 0 && words.every((word) => haystack.includes(` ${word} `));
}

const PERSON_TYPES = new Set(["person", "other"]);
const BRAND_TYPES = new Set(["brand", "product", "model", "org", "other"]);

/** Applies the house rules to one stock result for a line with these named things. */
export function vetStockResult(
  subject: VetSubject,
  entities: readonly PlanEntity[] = [],
): VetResult {
  const title = subject.title ?? "";
  const tags = (subject.tags ?? []).join(" · ");
  const source = `${subject.author ?? ""} · ${subject.site ?? ""}`;
  const text = `${title} · ${tags}`;
  const all = `${text} · ${source}`;
  const notes: string[] = [];
  let cost = 0;

  if (WATERMARK.test(all)) return { reject: "watermark", cost: 0, notes };

  const personNamed = entities.some(
    (entity) => PERSON_TYPES.has(entity.type) && names(text, entity.name),
  );
  if (!personNamed) {
    const open = OPEN_CATALOGUES.has(subject.provider ?? "");
    if (looksLikePersonName(title) || PORTRAIT.test(text) || (open && PEOPLE_GROUPS.test(tags))) {
      return { reject: "person", cost: 0, notes };
    }
    if (open && PERSONALITY_RESTRICTION.test(all)) return { reject: "person", cost: 0, notes };
    const people = PEOPLE_WORDS.test(text);
    if (GOVERNMENT.test(all)) {
      if (people || PRESS_WORDS.test(text)) return { reject: "press", cost: 0, notes };
      cost += 3;
    } else if (open && people) {
      cost += 2;
    }
  }

  const brandNamed = entities.some(
    (entity) => BRAND_TYPES.has(entity.type) && names(text, entity.name),
  );
  if (!brandNamed && BRAND_MARKS.test(text)) return { reject: "brand", cost: 0, notes };

  if (TEXT_HEAVY.test(text)) {
    cost += 3;
    notes.push(TEXT_HEAVY_NOTE);
  }
  return { cost, notes };
}

/** "ไม่ใช้ N ภาพ (reason n · reason n)" for the pictures set aside, or "" when none. */
export function rejectedSummary(rejects: readonly VetReject[]): string {
  if (rejects.length === 0) return "";
  const counts = new Map<VetReject, number>();
  for (const reason of rejects) counts.set(reason, (counts.get(reason) ?? 0) + 1);
  const parts = [...counts].map(
    ([reason, count]) => `${VET_REJECT_LABELS[reason].replace(/^ไม่ใช้: /u, "")} ${count}`,
  );
  return `ไม่ใช้ ${rejects.length} ภาพ (${parts.join(" · ")})`;
}
