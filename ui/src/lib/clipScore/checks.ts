// The automatic checks of a clip (length, hook, picture changes, safe zones, loudness, music
// credit), each with a one-click fix where an edit request can make it; and the limits the app
// sets on the AI's marks: caps on stop and content, and the measured production score.
import type { OpName } from "../revise";
import { thRevise } from "../../i18n/thRevise";
import type { ClipFacts } from "./facts";

export type CheckStatus = "ok" | "warn" | "bad" | "info";
export const CHECK_SYMBOLS: Record<CheckStatus, string> = {
  ok: "✓",
  warn: "!",
  bad: "✗",
  info: "·",
};

export interface Fix {
  op: OpName;
  request: string;
}

export interface Check {
  id: "length" | "hook" | "still" | "safe" | "loudness" | "credit";
  status: CheckStatus;
  title: string;
  detail: string;
  fix?: Fix;
}

const C = thRevise.checks;
const SWEET_MIN = 30;
const SWEET_MAX = 45;
const REELS_MAX = 180;

const thNumber = (n: number) => n.toLocaleString("th-TH", { maximumFractionDigits: 1 });
const secText = (n: number) => C.sec(thNumber(Math.round(n * 10) / 10));

function minutesText(sec: number): string {
  const whole = Math.round(sec);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

export function clipChecks(facts: ClipFacts): Check[] {
  const checks: Check[] = [];
  const total = facts.totalSec;

  // Length.
  if (total > REELS_MAX) {
    checks.push({
      id: "length",
      status: "bad",
      title: C.tooLong(minutesText(total)),
      detail: C.limitsNote,
    });
  } else if (total < 15) {
    checks.push({
      id: "length",
      status: "warn",
      title: C.tooShort(secText(total)),
      detail: C.limitsNote,
    });
  } else if (total >= SWEET_MIN && total <= SWEET_MAX) {
    checks.push({
      id: "length",
      status: "ok",
      title: C.sweet(secText(total)),
      detail: C.limitsNote,
    });
  } else if (total < SWEET_MIN) {
    checks.push({
      id: "length",
      status: "ok",
      title: C.short(secText(total)),
      detail: C.limitsNote,
    });
  } else {
    checks.push({
      id: "length",
      status: total > 60 ? "warn" : "info",
      title: C.long(secText(total)),
      detail: C.limitsNote,
      fix: { op: facts.kind === "footage" ? "setTightness" : "editVoLine", request: C.shorter },
    });
  }

  // Hook.
  const issues: string[] = [];
  let hookFix: Fix | undefined;
  if (facts.introSec === null || facts.introSec > 0.5) {
    issues.push(C.introIssue);
    hookFix = { op: "setIntro", request: C.removeIntro };
  }
  if (!facts.hookText) {
    issues.push(C.noHookIssue);
    hookFix ??= { op: facts.coverTemplate ? "setCoverLines" : "setHookText", request: C.writeHook };
  }
  if (facts.hookSec > 6) issues.push(C.longOpenIssue(secText(facts.hookSec)));
  checks.push({
    id: "hook",
    status: issues.length > 0 ? "warn" : "ok",
    title: issues.length > 0 ? C.hookTitle : C.hookOk(secText(facts.hookSec)),
    detail:
      issues.length > 0
        ? issues.join(" · ")
        : facts.first3s
          ? C.heard(facts.first3s)
          : C.heardNothing,
    ...(hookFix ? { fix: hookFix } : {}),
  });

  // Still picture.
  if (facts.longestStill) {
    const still = facts.longestStill.sec;
    const status = still > 8 ? (facts.zoomScenes > 0 ? "warn" : "bad") : still > 5 ? "warn" : "ok";
    checks.push({
      id: "still",
      status,
      title: status === "ok" ? C.stillOk : C.still(secText(still)),
      detail: C.stillDetail(secText(still)),
    });
  }

  // Safe zones.
  const safe: string[] = [];
  let safeFix: Fix | undefined;
  let safeWarn = false;
  if (facts.ratio === "9:16") {
    if (facts.captionsUnderUi) {
      safe.push(C.captionsUnder);
      safeWarn = true;
    }
    if (facts.logoCorner === "br") {
      safe.push(C.logoUnder);
      safeWarn = true;
      safeFix = { op: "setLogo", request: C.removeLogo };
    } else if (facts.logoCorner === "bl") safe.push(C.logoLeft);
  } else {
    safe.push(C.otherRatio(facts.ratio));
    safeWarn = true;
  }
  if (!facts.subtitles.on && !safeFix) safeFix = { op: "setSubtitles", request: C.subtitlesOn };
  checks.push({
    id: "safe",
    status: safeWarn ? "warn" : "ok",
    title: C.safeTitle,
    detail: safe.length > 0 ? safe.join(" · ") : C.safeOk,
    ...(safeFix ? { fix: safeFix } : {}),
  });

  // Loudness: every render is normalised.
  checks.push({
    id: "loudness",
    status: facts.rendered ? "ok" : "info",
    title: facts.rendered ? C.loudOk : C.loudInfo,
    detail: C.loudDetail,
  });

  // Music credit.
  if (facts.music.cc) {
    const fine = facts.music.creditInRender || !facts.rendered;
    checks.push({
      id: "credit",
      status: fine ? "ok" : "warn",
      title: fine ? C.creditOk : C.creditMissing,
      detail: fine ? (facts.music.song ?? "") : C.creditFix,
    });
  } else {
    checks.push({
      id: "credit",
      status: "info",
      title: facts.music.song ? C.channelMusic : C.noMusic,
      detail: "",
    });
  }
  return checks;
}

// ---------------------------------------------------------------------------------------------
// Limits set by the app

export type Dimension = "stop" | "content" | "engage" | "production";
export const DIMENSIONS: readonly Dimension[] = ["stop", "content", "engage", "production"];

export interface Cap {
  max: number;
  why: string;
}

export interface ProductionIssue {
  text: string;
  penalty: number;
  cap?: number;
  fix?: Fix;
}

export interface MeasuredAudio {
  /** Integrated loudness of the render, null when unmeasured or silent. */
  lufs: number | null;
  noiseFloor?: number | null;
  flatFactor?: number | null;
}

export interface AppLimits {
  caps: Record<Exclude<Dimension, "production">, Cap[]>;
  production: { score: number; cap: Cap | null; issues: ProductionIssue[]; good: string[] };
}

/** Phrases with which an opening refers back to something the viewer never saw. */
export const BACK_REFERENCES: readonly string[] = [
  "อย่างที่บอก",
  "อย่างที่เล่า",
  "เมื่อกี้ที่พูด",
  "ที่พูดไปเมื่อกี้",
  "อย่างที่พูดไป",
  "ตามที่บอกไป",
  "ที่เล่าไปแล้ว",
  "ต่อจากคลิปที่แล้ว",
  "จากคลิปก่อน",
  "เมื่อกี้นี้",
  "as i said",
  "like i said",
  "as i mentioned",
  "as mentioned",
];

const compact = (text: string) => text.replace(/[\s"'“”‘’]/g, "").toLowerCase();

export function appLimits(facts: ClipFacts, audio?: MeasuredAudio | null): AppLimits {
  const P = thRevise.score.production;
  const K = thRevise.score.caps;
  const stop: Cap[] = [];
  if (facts.introSec === null) stop.push({ max: 5, why: K.unknownIntro });
  else if (facts.introSec > 1.5) stop.push({ max: 5, why: K.longIntro });
  if (facts.firstWordSec !== null && facts.firstWordSec > 2) stop.push({ max: 6, why: K.lateWord });
  const opening = compact(facts.first3s);
  if (BACK_REFERENCES.some((phrase) => opening.includes(compact(phrase)))) {
    stop.push({ max: 5, why: K.backReference });
  }
  const content: Cap[] = [];
  if (facts.endsMidSentence) content.push({ max: 5, why: K.midSentence });
  if (
    facts.coldOpen &&
    facts.coldOpenGapSec !== null &&
    facts.coldOpenGapSec < (facts.coldOpenMinGapSec ?? 10)
  ) {
    content.push({ max: 6, why: K.coldOpenSoon });
  }

  const issues: ProductionIssue[] = [];
  const good: string[] = [];
  if (facts.ratio !== "9:16") issues.push({ text: P.ratio, penalty: 3, cap: 6 });
  if (facts.size) {
    const shorter = Math.min(facts.size.width, facts.size.height);
    if (shorter < 720) issues.push({ text: P.lowRes, penalty: 3, cap: 6 });
    else if (shorter < 1080) issues.push({ text: P.below1080, penalty: 1 });
    else good.push(P.sharp);
  }
  if (audio) {
    const lufs = audio.lufs;
    if (lufs === null || lufs < -40) issues.push({ text: P.silent, penalty: 7, cap: 2 });
    else if (Math.abs(lufs - -14) > 3) {
      issues.push({ text: P.loudOff(lufs.toFixed(1)), penalty: 2, cap: 6 });
    } else good.push(P.loudGood(lufs.toFixed(1)));
    if (typeof audio.noiseFloor === "number" && audio.noiseFloor > -42) {
      issues.push({ text: P.noisy, penalty: 1.5 });
    }
    if (typeof audio.flatFactor === "number" && audio.flatFactor > 2) {
      issues.push({ text: P.clipping, penalty: 1.5 });
    }
  }
  if (facts.captionsUnderUi) issues.push({ text: P.captionsUnder, penalty: 2, cap: 6 });
  if (!facts.subtitles.on && facts.words > 0) {
    issues.push({
      text: P.noSubtitles,
      penalty: 2,
      cap: 7,
      fix: { op: "setSubtitles", request: thRevise.checks.subtitlesOn },
    });
  }
  if (facts.ratio === "9:16" && facts.logoCorner === "br") {
    issues.push({
      text: P.logoUnder,
      penalty: 1,
      cap: 8,
      fix: { op: "setLogo", request: thRevise.checks.removeLogo },
    });
  }
  const still = facts.longestStill?.sec ?? 0;
  if (still > 8) issues.push({ text: P.longStill, penalty: 2, cap: 6 });
  else if (still > 5) issues.push({ text: P.still, penalty: 1 });
  issues.sort((a, b) => (a.cap ?? 11) - (b.cap ?? 11) || b.penalty - a.penalty);

  const capped = issues.filter((i) => i.cap !== undefined);
  const lowest = capped.length > 0 ? Math.min(...capped.map((i) => i.cap!)) : null;
  const raw = 10 - issues.reduce((sum, i) => sum + i.penalty, 0);
  const score = Math.round(Math.min(lowest ?? 10, Math.max(1, Math.min(10, raw))) * 10) / 10;
  const lowestIssue = capped.find((i) => i.cap === lowest);
  return {
    caps: { stop, content, engage: [] },
    production: {
      score,
      cap: lowestIssue ? { max: lowest!, why: lowestIssue.text } : null,
      issues,
      good,
    },
  };
}

/** The watermark issue the AI may report: −3 and a cap of 5. */
export function withWatermark(limits: AppLimits): AppLimits {
  const issue: ProductionIssue = { text: thRevise.score.production.watermark, penalty: 3, cap: 5 };
  const issues = [...limits.production.issues, issue].sort(
    (a, b) => (a.cap ?? 11) - (b.cap ?? 11) || b.penalty - a.penalty,
  );
  const capped = issues.filter((i) => i.cap !== undefined);
  const lowest = Math.min(...capped.map((i) => i.cap!));
  const raw = 10 - issues.reduce((sum, i) => sum + i.penalty, 0);
  const score = Math.round(Math.min(lowest, Math.max(1, Math.min(10, raw))) * 10) / 10;
  const why = capped.find((i) => i.cap === lowest)!.text;
  return {
    ...limits,
    production: { ...limits.production, score, issues, cap: { max: lowest, why } },
  };
}
