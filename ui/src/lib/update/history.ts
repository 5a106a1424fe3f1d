// The release notes that come with the program, newest first, and how they are shown: only the
// versions up to the running one, dates in Thai or British English.
import { compareVersions, parseVersion } from "../../bridge/versions";

export interface Release {
  version: string;
  /** YYYY-MM-DD. */
  date: string;
  th: readonly string[];
  en?: readonly string[];
}

export const RELEASES: readonly Release[] = [
  {
    version: "0.1.45",
    date: "2025-06-02",
    th: [
      "หน้าแรกใหม่: ดูความพร้อมของ AI และเริ่มโปรเจกต์ได้ 3 แบบ",
      "อัปเดตแอปได้ในตัว พร้อมประวัติเวอร์ชัน",
      "เมนูช่วยเหลือ คู่มือแต่ละขั้น และแชทกับทีม",
    ],
    en: [
      "A new home screen: AI readiness at a glance and three ways to start a project",
      "In-app updates with a version history",
      "A help menu, a guide for every step and a chat with the team",
    ],
  },
  {
    version: "0.1.40",
    date: "2025-05-12",
    th: ["ตัดคลิปยาวเป็นคลิปสั้นหลายตัว", "เลือกเพลงและเสียงประกอบตามจังหวะ"],
    en: [
      "Cut a long video into several short clips",
      "Music and sound effects that follow the beat",
    ],
  },
  {
    version: "0.1.30",
    date: "2025-04-08",
    th: ["เสียงพากย์ AI ทีละฉาก", "ส่งออกไปโปรแกรมตัดต่อได้"],
    en: ["AI voice-over scene by scene", "Export to desktop video editors"],
  },
];

/**
 * The releases to show: comparable versions with Thai lines only, up to the running version
 * when it is known (every one otherwise), newest first.
 */
export function shownReleases(
  running: string | null,
  releases: readonly Release[] = RELEASES,
): Release[] {
  return releases
    .filter((release) => parseVersion(release.version) !== null && release.th.length > 0)
    .filter((release) => {
      if (!running) return true;
      const order = compareVersions(release.version, running);
      return order === null || order <= 0;
    })
    .sort((a, b) => compareVersions(b.version, a.version) ?? 0);
}

/** "2 มิ.ย. 2568" or "2 Jun 2025"; a bare date is local midnight. */
export function releaseDate(date: string, language: "th" | "en"): string {
  const bare = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  const when = bare
    ? new Date(Number(bare[1]), Number(bare[2]) - 1, Number(bare[3]))
    : new Date(date);
  if (Number.isNaN(when.getTime())) return date;
  return when.toLocaleDateString(language === "th" ? "th-TH" : "en-GB", {
    day: "numeric",
    month: "short",
    year: "numeric",
  });
}

/** The release's lines in the language: English when it has them, else Thai. */
export function releaseLines(release: Release, language: "th" | "en"): readonly string[] {
  return language === "en" && release.en && release.en.length > 0 ? release.en : release.th;
}
