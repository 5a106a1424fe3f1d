// The simulated AI of development (the developer switch `stubLlm`): every model call of the page
// is answered here with canned JSON for its task, built from the ids and texts of the request so
// that the page's checks accept it, and labelled "(AI จำลอง)". It streams 12 characters every
// 40 ms when the caller streams, and answers after 250 ms otherwise.
import { cancelledError } from "../../../bridge";
import type { ModelAnswer, ModelRequest, StreamCallbacks } from "../calls";
import { cutToLimit } from "../../thai/graphemes";

export const SIMULATED = "(AI จำลอง)";
const STREAM_CHUNK = 12;
const STREAM_STEP_MS = 40;
const WHOLE_DELAY_MS = 250;

/** The task named by the "## Task (<id>)" line of the system text. */
export function taskOf(system: string): string | undefined {
  return /^## Task \(([^)]+)\)/m.exec(system)?.[1];
}

const firstUser = (request: ModelRequest): string =>
  request.messages.find((message) => message.role === "user")?.content ?? "";

const all = (text: string, pattern: RegExp): RegExpExecArray[] => [...text.matchAll(pattern)];
const unique = <T>(values: readonly T[]): T[] => [...new Set(values)];

function phraseIds(text: string): string[] {
  return unique(all(text, /^\[([^\s\]]+#[\d.]+)\s/gm).map((m) => m[1]!));
}

function clipIds(text: string): string[] {
  return unique(all(text, /\[V ([^\]\s]+)\]/g).map((m) => m[1]!));
}

function sectionAfter(text: string, heading: string): string {
  const at = text.indexOf(heading);
  return at === -1 ? "" : text.slice(at + heading.length);
}

function chunk<T>(list: readonly T[], parts: number): T[][] {
  const out: T[][] = Array.from({ length: parts }, () => []);
  list.forEach((item, i) => out[Math.floor((i * parts) / list.length)]!.push(item));
  return out;
}

type Canned = (request: ModelRequest) => unknown;

const CANNED: Record<string, Canned> = {
  script(request) {
    const text = firstUser(request);
    const beats = all(text, /^- beatId "([^"]+)"/gm).map((m) => m[1]!);
    const title = `สคริปต์ตัวอย่าง ${SIMULATED}`;
    if (beats.length > 0) {
      return {
        title,
        hookType: "question",
        beats: beats.map((beatId, i) => ({
          beatId,
          text:
            i === 0
              ? `รู้ไหมว่าเรื่องนี้ทำได้ง่ายกว่าที่คิด ${SIMULATED}`
              : `ข้อความตัวอย่างช่วงที่ ${i + 1} ${SIMULATED}`,
          onScreenText: "",
          broll: "",
        })),
      };
    }
    return {
      title,
      hookType: "question",
      beats: [
        { kind: "hook", label: "เปิดเรื่อง", text: `รู้ไหมว่าเรื่องนี้ทำได้ง่ายกว่าที่คิด ${SIMULATED}` },
        { kind: "point", label: "เนื้อหา", text: `เนื้อหาตัวอย่าง ${SIMULATED}` },
        { kind: "closer", label: "ปิดท้าย", text: `ฝากกดติดตามด้วยนะ ${SIMULATED}` },
      ],
    };
  },
  "script-parse"(request) {
    const paste = sectionAfter(firstUser(request), "(data from the creator):\n");
    const parts = paste
      .split("\n")
      .map((line) => line.trim())
      .filter(Boolean)
      .map((say) => ({ say }));
    return { parts: parts.length > 0 ? parts : [{ say: paste.trim() || SIMULATED }] };
  },
  voiceover(request) {
    const text = firstUser(request);
    const sources = /^Visual sources: (.+)$/m.exec(text)?.[1]?.split(", ") ?? ["stock"];
    const lines = all(text, /^- "([^"]+)" · [^·]* · [^·]* · (.*)$/gm).map((m) => ({
      beatId: m[1]!,
      text: m[2]!.split(" · on screen: ")[0]!.split(" · picture idea: ")[0]!.slice(0, 400),
      query: "city life",
      visual: sources[0]!,
      highlights: [],
    }));
    return { lines };
  },
  "voiceover-annotate"(request) {
    const text = firstUser(request);
    const sources = /^Visual sources: (.+)$/m.exec(text)?.[1]?.split(", ") ?? ["stock"];
    const count = all(sectionAfter(text, "Lines:"), /^\d+\. /gm).length;
    return {
      lines: Array.from({ length: count }, (_, i) => ({
        line: i + 1,
        query: "city life",
        visual: sources[0]!,
        highlights: [],
      })),
    };
  },
  "voiceover-polish"(request) {
    return { text: sectionAfter(firstUser(request), "(data from the creator):\n") || SIMULATED };
  },
  storyboard(request) {
    const text = firstUser(request);
    const concept =
      sectionAfter(text, "Concept:").split(/\n(?:Picture-only clips:|Transcripts:)/)[0] ?? "";
    const scenes = all(concept, /^- (?!gap )(.+?) \(([^)]*)\): (.*)$/gm).map((m, i) => {
      const [material = "", rest = ""] = m[3]!.split(" · picture clips: ");
      const ids = material.startsWith("(")
        ? []
        : material.split(" — ")[0]!.split(", ").filter(Boolean);
      const visuals = all(rest, /([^\s,()]+) \((cutaway|main)\)/g).map((v) => ({
        clipId: v[1]!,
        mode: v[2]!,
      }));
      return {
        id: `sc${i + 1}`,
        beat: m[1]!,
        kind: m[2]!,
        keepPhraseIds: ids,
        captionHighlights: [],
        broll: [],
        ...(visuals.length > 0 ? { visuals } : {}),
        ...(i === 0 ? { onScreenText: cutToLimit(`เปิดเรื่อง ${SIMULATED}`, 24) } : {}),
      };
    });
    return { scenes, coldOpenPhraseIds: [] };
  },
  revise(request) {
    const json = sectionAfter(firstUser(request), "Current scene (JSON):\n").split("\n")[0] ?? "{}";
    let scene: Record<string, unknown> = {};
    try {
      scene = JSON.parse(json) as Record<string, unknown>;
    } catch {
      scene = {};
    }
    return { scene, reply: `แก้ฉากตามที่ขอแล้ว ${SIMULATED}` };
  },
  captions() {
    return {
      caption: `คลิปตัวอย่างจาก Zorvik ${SIMULATED}`,
      hashtags: ["#ตัวอย่าง", "#Zorvik", "#AIจำลอง"],
    };
  },
  footage(request) {
    const ids = (/^Clips: (.*)$/m.exec(firstUser(request))?.[1] ?? "").split(", ").filter(Boolean);
    return {
      clips: ids.map((sourceId) => ({
        sourceId,
        summary: `สรุปคลิปตัวอย่าง ${SIMULATED}`,
        bestTakePhraseIds: [],
        issues: [],
      })),
    };
  },
  describe(request) {
    const ids = all(sectionAfter(firstUser(request), "Clips:"), /^- ([^\s·]+) ·/gm).map(
      (m) => m[1]!,
    );
    return {
      clips: ids.map((id) => ({
        id,
        description: `ภาพประกอบตัวอย่าง ${SIMULATED}`,
        tags: ["ตัวอย่าง", "จำลอง"],
        shot: "other",
        usable: true,
      })),
    };
  },
  stories(request) {
    const text = firstUser(request);
    const ids = phraseIds(text);
    const clips = clipIds(text);
    const wanted = Number(
      /^Concepts wanted: (?:one per point, at most )?(\d+)/m.exec(text)?.[1] ?? 2,
    );
    const count = Math.max(2, Math.min(3, wanted));
    const kinds = ["ตามสคริปต์", "สั้นกระชับ", "เล่าเรื่อง"];
    const concepts = Array.from({ length: count }, (_, c) => {
      const mine = ids.length >= count ? chunk(ids, count)[c]! : ids;
      const parts = chunk(mine.length > 0 ? mine : [], Math.min(3, Math.max(1, mine.length)));
      const beatKinds = ["hook", "point", "closer"];
      const beats = parts.map((phraseIdsOfBeat, b) => ({
        label: ["HOOK", "เนื้อหา", "ปิดท้าย"][b]!,
        kind: beatKinds[b]!,
        phraseIds: phraseIdsOfBeat,
        ...(clips[b]
          ? { visuals: [{ clipId: clips[(b + c) % clips.length]!, mode: "cutaway" }] }
          : {}),
        note: `ช่วงตัวอย่าง ${SIMULATED}`,
      }));
      if (beats.length === 0 && clips.length > 0) {
        beats.push({
          label: "ภาพ",
          kind: "hook",
          phraseIds: [],
          visuals: [{ clipId: clips[c % clips.length]!, mode: "main" }],
          note: `ภาพตัวอย่าง ${SIMULATED}`,
        });
      }
      return {
        id: `s${c + 1}`,
        kind: kinds[c]!,
        title: `เรื่องตัวอย่าง ${c + 1} ${SIMULATED}`,
        shortTitle: `เรื่อง ${c + 1}`,
        beats,
        gaps: [],
      };
    });
    return { topics: [], concepts };
  },
  "footage-vo"(request) {
    const clips = clipIds(firstUser(request));
    const use = clips.length > 0 ? clips : ["none"];
    return {
      concepts: [0, 1].map((c) => ({
        id: `vo${c + 1}`,
        kind: c === 0 ? "เล่าขั้นตอน" : "ก่อน-หลัง",
        title: `เรื่องเล่าตัวอย่าง ${c + 1} ${SIMULATED}`,
        shortTitle: `เรื่อง ${c + 1}`,
        lines: Array.from({ length: Math.max(2, Math.min(6, use.length)) }, (_, i) => ({
          beat: i === 0 ? "HOOK" : "ขั้นตอน",
          text: `บรรยายภาพตัวอย่างช่วงที่ ${i + 1} ${SIMULATED}`,
          clipId: use[(i + c) % use.length]!,
        })),
      })),
    };
  },
  "script-montage"(request) {
    const text = firstUser(request);
    const sections = all(text, /^(S\d+) · /gm).map((m) => m[1]!);
    const clips = all(text, /\[V ([^\]\s]+)\][^\n]*?best ([\d.]+)–([\d.]+)s/g).map((m) => ({
      id: m[1]!,
      start: Number(m[2]),
      end: Number(m[3]),
    }));
    return {
      sections: sections.map((id, i) => ({
        id,
        shots:
          clips.length > 0
            ? [{ clipId: clips[i % clips.length]!.id, start: clips[i % clips.length]!.start }]
            : [],
      })),
    };
  },
  "highlights-scan"(request) {
    const text = firstUser(request);
    const lines = all(text, /^\[([^\s\]]+#[\d.]+) (\d+)\]/gm).map((m) => ({
      id: m[1]!,
      at: Number(m[2]),
    }));
    const length = /^Length: (\d+)–(\d+) s/m.exec(text);
    const min = Number(length?.[1] ?? 15);
    if (lines.length === 0) return { candidates: [] };
    const first = lines[0]!;
    const end = lines.find((line) => line.at - first.at >= min) ?? lines[lines.length - 1]!;
    return {
      candidates: [
        {
          startId: first.id,
          endId: end.id,
          title: `ช่วงเด็ดตัวอย่าง ${SIMULATED}`,
          hookLine: "",
          reason: `ช่วงตัวอย่าง ${SIMULATED}`,
          stop: 7,
          content: 7,
          engage: 6,
        },
      ],
    };
  },
  highlights(request) {
    const blocks = firstUser(request)
      .split(/\n(?=## )/)
      .filter((block) => block.startsWith("## "));
    return {
      highlights: blocks.map((block) => {
        const id = /^## ([^:]+):/.exec(block)![1]!;
        const segment = sectionAfter(block, "segment:\n").split("\nafter:")[0]!;
        const ids = all(segment, /^\[([^\s\]]+#[\d.]+) /gm).map((m) => m[1]!);
        return {
          id,
          startId: ids[0] ?? "",
          endId: ids[ids.length - 1] ?? "",
          title: `ช่วงเด็ดตัวอย่าง ${SIMULATED}`,
          hookLine: "",
          reason: `ช่วงตัวอย่าง ${SIMULATED}`,
          marks: { stop: 7, content: 7, engage: 6 },
        };
      }),
    };
  },
  "scene-find"(request) {
    const ids = phraseIds(firstUser(request)).slice(0, 2);
    return { phraseIds: ids, beat: "POINT", reason: `เจอช่วงตัวอย่างแล้วครับ ${SIMULATED}` };
  },
  hooks() {
    return {
      options: [
        { type: "question", text: "รู้ไหมว่าทำได้ง่ายกว่าที่คิด?" },
        { type: "bold", text: "เรื่องนี้สำคัญกว่าที่คิด" },
        { type: "story", text: "เมื่อวานลองทำแล้วได้ผลจริง" },
      ],
    };
  },
  "script-revise"() {
    return {
      text: `ข้อความที่แก้แล้ว ${SIMULATED}`,
      onScreenText: "",
      reply: `แก้ช่วงนี้ให้แล้วครับ ${SIMULATED}`,
    };
  },
  cards() {
    return { template: "title", title: `การ์ดตัวอย่าง ${SIMULATED}`, durationSec: 3, tone: "auto" };
  },
  "music-mood"() {
    return {
      mood: "สดใส สบาย ๆ",
      tempo: "medium",
      keywords: ["happy"],
      picks: [],
      reason: `เพลงตัวอย่าง ${SIMULATED}`,
    };
  },
  "broll-plan"(request) {
    const count = all(sectionAfter(firstUser(request), "Items:"), /^\d+\. line:/gm).length;
    return {
      items: Array.from({ length: count }, (_, i) => ({
        n: i + 1,
        entities: [],
        mustShow: "",
        specific: [],
        semi: ["city street"],
        generic: ["people walking"],
        own: "",
      })),
    };
  },
  "broll-check"(request) {
    const count = all(
      sectionAfter(firstUser(request), "Candidates:"),
      /^\d+\. (?:photo|video) /gm,
    ).length;
    return {
      verdicts: Array.from({ length: count }, (_, i) => ({
        n: i + 1,
        relevant: true,
        score: 7,
        shows: `จากชื่อภาพ: ภาพตัวอย่าง ${SIMULATED}`,
      })),
    };
  },
  dub(request) {
    // Every segment of the last ask once, short enough for any budget.
    const asked = request.messages.filter((m) => m.role === "user").at(-1)?.content ?? "";
    const ids = unique(all(asked, /^-? ?(s\d+)(?: ·|:)/gm).map((m) => m[1]!));
    return { segments: ids.map((id) => ({ id, text: `${id} ${SIMULATED}` })) };
  },
  trim: () => ({ drop: [], reply: `ตัดให้สั้นลงแล้ว ${SIMULATED}` }),
  smooth: () => ({ drop: [], reply: `ตัดให้ลื่นแล้ว ${SIMULATED}` }),
  "clip-revise": () => ({ ops: [], reply: `ปรับคลิปตามที่ขอแล้ว ${SIMULATED}` }),
  transitions: () => ({ suggestions: [] }),
  "keyword-popups": () => ({ keywords: [] }),
  "freeze-frames": () => ({ freezes: [] }),
  "post-review": () => ({
    problems: [],
    stop: { score: 7, evidence: [], reason: SIMULATED },
    content: { score: 7, evidence: [], reason: SIMULATED },
    engage: { score: 7, evidence: [], reason: SIMULATED },
    production: { evidence: [], reason: SIMULATED },
    risks: [],
    summary: `คลิปตัวอย่าง ${SIMULATED}`,
  }),
};

/** The canned JSON text of a request. */
export function simulatedText(request: ModelRequest): string {
  const task = taskOf(request.system ?? "");
  const canned = task ? CANNED[task] : undefined;
  const value = canned ? canned(request) : { reply: SIMULATED };
  return JSON.stringify(value);
}

function sleep(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) return reject(cancelledError());
    const timer = setTimeout(() => {
      signal?.removeEventListener("abort", onAbort);
      resolve();
    }, ms);
    const onAbort = () => {
      clearTimeout(timer);
      reject(cancelledError());
    };
    signal?.addEventListener("abort", onAbort, { once: true });
  });
}

/** Answers a model call as the simulated AI. */
export async function simulatedAnswer(
  request: ModelRequest,
  callbacks: StreamCallbacks = {},
): Promise<ModelAnswer> {
  const text = simulatedText(request);
  const { onText, onMode, signal } = callbacks;
  if (onText || onMode || signal) {
    onMode?.(true);
    const chars = Array.from(text);
    for (let at = STREAM_CHUNK; ; at += STREAM_CHUNK) {
      await sleep(STREAM_STEP_MS, signal);
      onText?.(chars.slice(0, Math.min(at, chars.length)).join(""));
      if (at >= chars.length) break;
    }
  } else {
    await sleep(WHOLE_DELAY_MS);
  }
  return {
    text,
    inputTokens: 0,
    outputTokens: 0,
    model: "dev-stub",
    provider: "dev-stub",
    stopReason: "end_turn",
    truncated: false,
  };
}
