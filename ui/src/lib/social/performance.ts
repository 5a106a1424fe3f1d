// How a channel's posted clips performed, in a few Thai lines the channel keeps: built from the
// posts that have views, so the AI can see which hooks, lengths and topics worked.
import { sanitizePromptText } from "../ai/sanitize";
import type { Channel, Project } from "../project/types";
import { type Performance, storedPerformance } from "./performanceBlock";
import { clipPosts } from "./posts";

export { performanceBlock, storedPerformance, type Performance } from "./performanceBlock";

interface Row {
  title: string;
  hook: string;
  topic: string;
  platform: string;
  sec: number;
  views: number;
  engagement?: number;
  pct?: number;
  days: number;
}

const DAY_MS = 86_400_000;
const QUESTION = ["?", "？", "ไหม", "มั้ย", "หรือเปล่า", "ทำไม", "อย่างไร", "ยังไง"];
const n = (x: number) => Math.round(x).toLocaleString("th-TH");

function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

function rowsOf(projects: readonly Project[], now: number): Row[] {
  return projects.flatMap((project) =>
    project.clips.flatMap((clip) =>
      clipPosts(clip).flatMap((post) => {
        const last = post.stats?.at(-1);
        if (post.status !== "published" || post.gone || typeof last?.views !== "number") return [];
        const views = last.views;
        const engaged = (last.likes ?? 0) + (last.comments ?? 0) + (last.shares ?? 0);
        const row: Row = {
          title: sanitizePromptText(clip.title, 60),
          hook: sanitizePromptText(clip.hookText?.trim() || clip.cover?.line1 || "", 60),
          topic: sanitizePromptText(project.brief?.topic, 50),
          platform: post.platform === "tiktok" ? "TikTok" : "YouTube Shorts",
          sec: Math.round(post.durationSec ?? 0),
          views,
          days: Math.max(0, Math.floor((now - post.postedAt) / DAY_MS)),
        };
        if (views > 0) row.engagement = engaged / views;
        if (typeof last.avgViewPct === "number") row.pct = last.avgViewPct;
        return [row];
      }),
    ),
  );
}

function describe(row: Row): string {
  return [
    `"${row.title}"`,
    `${n(row.views)} วิว`,
    row.platform,
    `ยาว ${row.sec} วิ`,
    ...(row.hook ? [`Hook: "${row.hook}"`] : []),
    ...(row.topic ? [`เรื่อง: ${row.topic}`] : []),
    ...(row.pct !== undefined ? [`ดูเฉลี่ย ${Math.round(row.pct)}% ของคลิป`] : []),
    `โพสต์มา ${row.days} วัน`,
  ].join(" · ");
}

const lengthGroup = (sec: number) =>
  sec <= 30 ? "ไม่เกิน 30 วิ" : sec <= 60 ? "31–60 วิ" : "ยาวกว่า 60 วิ";

/** The summary lines of the channel's posts; none with fewer than two posts that have views. */
export function performanceLines(
  projects: readonly Project[],
  now: number,
): {
  lines: string[];
  posts: number;
} {
  const rows = rowsOf(projects, now);
  if (rows.length < 2) return { lines: [], posts: rows.length };
  const lines = [
    `คลิปที่โพสต์และมียอดแล้ว ${rows.length} คลิป · ยอดวิวกลาง ${n(median(rows.map((r) => r.views)))} วิว`,
  ];
  const byViews = [...rows].sort((a, b) => b.views - a.views);
  byViews.slice(0, 3).forEach((row, i) => lines.push(`อันดับ ${i + 1}: ${describe(row)}`));
  if (rows.length >= 4) lines.push(`วิวน้อยสุด: ${describe(byViews.at(-1)!)}`);

  const groups = new Map<string, number[]>();
  for (const row of rows)
    groups.set(lengthGroup(row.sec), [...(groups.get(lengthGroup(row.sec)) ?? []), row.views]);
  if (groups.size >= 2) {
    lines.push(
      "ยอดวิวกลางตามความยาว: " +
        [...groups]
          .map(([name, views]) => `${name} ${n(median(views))} วิว (${views.length} คลิป)`)
          .join(" · "),
    );
  }

  const hooked = rows.filter((r) => r.hook);
  if (hooked.length >= 2) {
    const isQuestion = (r: Row) => QUESTION.some((q) => r.hook.includes(q));
    const asked = hooked.filter(isQuestion).map((r) => r.views);
    const other = hooked.filter((r) => !isQuestion(r)).map((r) => r.views);
    if (asked.length && other.length) {
      lines.push(`Hook แบบคำถาม ยอดวิวกลาง ${n(median(asked))} · Hook แบบอื่น ${n(median(other))}`);
    }
  }

  const engaged = rows.filter((r) => r.engagement !== undefined && r.views >= 100);
  if (engaged.length >= 2) {
    const best = engaged.reduce((a, b) => (b.engagement! > a.engagement! ? b : a));
    lines.push(
      `คนกดถูกใจ/คอมเมนต์/แชร์ต่อวิวมากสุด: "${best.title}" (${(best.engagement! * 100).toFixed(1)}%)`,
    );
  }

  const watched = rows.filter((r) => r.pct !== undefined).map((r) => r.pct!);
  if (watched.length >= 2) {
    lines.push(
      `YouTube: คนดูเฉลี่ย ${Math.round(median(watched))}% ของคลิป (กลางจาก ${watched.length} คลิป)`,
    );
  }
  return { lines, posts: rows.length };
}

/**
 * The channel's summary after a refresh: rebuilt from its projects, kept as it was when fewer than
 * two posts have views; null when nothing changed.
 */
export function nextPerformance(
  channel: Channel,
  projects: readonly Project[],
  now: number,
): Performance | null {
  const { lines, posts } = performanceLines(
    projects.filter((p) => p.channelId === channel.id),
    now,
  );
  if (lines.length === 0) return null;
  const stored = storedPerformance(channel);
  if (stored && stored.lines.join("\n") === lines.join("\n") && stored.posts === posts) return null;
  return { lines, at: now, posts, enabled: stored?.enabled ?? true };
}
