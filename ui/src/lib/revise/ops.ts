// The fixed vocabulary of edit operations a request turns into: each operation's schema, its
// checks against the clip's digest (with the exact texts the AI gets back), the clean-up of a
// valid reply, the Thai line the creator reads, and what the plan will cost.
import {
  jsonTypeName,
  schema,
  type Checker,
  type Infer,
  type ParseResult,
  type RefineProblem,
} from "../ai";
import { BUILTIN_SOUNDS } from "../sound";
import { TRANSITION_KINDS } from "../motion";
import { validEmoji } from "../captions/emoji";
import { keywordText } from "../popups";
import { TIGHTNESS_LEVELS } from "../cut";
import { thEdit } from "../../i18n/thEdit";
import { thRevise } from "../../i18n/thRevise";
import { LIMITS, clockText, type ClipDigest, type CueKind } from "./digest";
import { isJsonRecord } from "../json/record";
import { ellipsize } from "../thai/graphemes";

const id = schema.id;
const text = (min: number, max: number, fit = false) => schema.string({ min, max, fit });
const on = () => schema.boolean();
const which = () => schema.oneOf(["whooshes", "pops", "placed", "cue"] as const);
const opt = schema.optional;

const OP_FIELDS = {
  removeSfx: { which: which(), cueId: opt(text(0, 80)) },
  changeSfx: {
    which: which(),
    cueId: opt(text(0, 80)),
    sound: schema.oneOf(BUILTIN_SOUNDS.map((s) => s.sound)),
  },
  sfxOff: { off: on() },
  setSfxDensity: { level: schema.oneOf(["low", "normal", "full"] as const) },
  setTightness: { level: schema.number({ int: true, min: 1, max: 5 }) },
  removeScene: { sceneId: id() },
  moveScene: { sceneId: id(), to: schema.number({ int: true, min: 1 }) },
  moveLines: {
    sceneId: id(),
    lineIds: schema.list(id(), { max: 60 }),
    to: schema.number({ int: true, min: 1 }),
  },
  setCoverLines: {
    line1: text(1, LIMITS.coverLineMax, true),
    line2: opt(text(0, LIMITS.coverLineMax, true)),
    accent: opt(schema.list(text(1, 30), { max: 5 })),
  },
  setHookText: { text: text(1, LIMITS.hookMax, true) },
  setIntro: { on: on() },
  setOutro: { on: on() },
  setLogo: { on: on() },
  setMusic: {
    mode: schema.oneOf(["none", "channel", "mood"] as const),
    mood: opt(text(0, LIMITS.moodMax, true)),
  },
  setSubtitles: { on: on() },
  setZoom: { on: on() },
  addZoomPoint: {
    sceneId: id(),
    at: schema.number({ min: 0, max: 600 }),
    durationSec: schema.number({ min: 0.3, max: 20 }),
    kind: schema.oneOf(["punch", "in", "out", "inout"] as const),
    amount: schema.number({ min: 1.1, max: 2.5 }),
  },
  clearZoomPoints: { sceneId: id() },
  setTransitions: { style: schema.oneOf(["off", "subtle", "energetic", "channel"] as const) },
  changeTransition: {
    sceneId: id(),
    kind: schema.oneOf([...TRANSITION_KINDS, "none"] as const),
  },
  editVoLine: { sceneId: id(), text: text(1, LIMITS.textMax) },
  reviseScene: { sceneId: id(), instruction: text(1, LIMITS.instructionMax, true) },
  setColdOpen: { on: on(), sceneId: opt(id()) },
  setKeywordPopups: { on: on() },
  addKeyword: { sceneId: id(), word: text(1, 60), text: text(0, 40, true) },
  removeKeyword: { keywordId: text(1, 80) },
  setKeywordEmoji: {
    keywordId: text(1, 80),
    emoji: text(0, 32),
    at: opt(schema.oneOf(["before", "after"] as const)),
  },
  unsupported: {
    request: text(1, LIMITS.reasonMax, true),
    reason: text(1, LIMITS.reasonMax, true),
  },
};

type Fields = typeof OP_FIELDS;
export type OpName = keyof Fields;
export const OP_NAMES = Object.keys(OP_FIELDS) as OpName[];

const OBJECTS = Object.fromEntries(
  OP_NAMES.map((name) => [name, schema.object(OP_FIELDS[name])]),
) as { [K in OpName]: Checker<Infer<ReturnType<typeof schema.object<Fields[K]>>>> };

export type EditOp = {
  [K in OpName]: { op: K } & Infer<(typeof OBJECTS)[K]>;
}[OpName];
export type OpOf<K extends OpName> = Extract<EditOp, { op: K }>;

/** Operations on footage clips only, and on voice-over clips only. */
export const FOOTAGE_ONLY: ReadonlySet<OpName> = new Set([
  "setTightness",
  "moveLines",
  "setZoom",
  "addZoomPoint",
  "clearZoomPoints",
  "reviseScene",
  "setColdOpen",
]);
export const VOICEOVER_ONLY: ReadonlySet<OpName> = new Set(["editVoLine"]);
/** Operations that re-cut the clip. */
export const RECUT_OPS: ReadonlySet<OpName> = new Set([
  "setTightness",
  "removeScene",
  "moveScene",
  "moveLines",
  "reviseScene",
  "setColdOpen",
]);

export function isOpName(value: unknown): value is OpName {
  return typeof value === "string" && Object.hasOwn(OP_FIELDS, value);
}

/** One operation: its `op` in the vocabulary, then that operation's fields. */
export const opChecker: Checker<EditOp> = {
  optional: false,
  parse(value, path = "$"): ParseResult<EditOp> {
    if (!isJsonRecord(value)) {
      return { ok: false, errors: [`${path}: expected object, got ${jsonTypeName(value)}`] };
    }
    const name = value.op;
    if (!isOpName(name)) {
      return {
        ok: false,
        errors: [
          `${path}.op: expected one of ${OP_NAMES.join(" | ")} (got ${JSON.stringify(name ?? null)}) — anything else is unsupported`,
        ],
      };
    }
    const result = OBJECTS[name].parse(value, path);
    return result.ok ? { ok: true, value: { op: name, ...result.value } as EditOp } : result;
  },
  describe: () =>
    OP_NAMES.map((name) => `{ op: "${name}"; ${OBJECTS[name].describe().slice(2)}`).join(" | "),
};

/** Who the digest's cue list answers to a `which`. */
const WHICH_KIND: Record<string, CueKind> = { whooshes: "whoosh", pops: "pop", placed: "placed" };

function sceneIndex(digest: ClipDigest, sceneId: string): number {
  return digest.scenes.findIndex((s) => s.id === sceneId);
}

const quoted = (value: string) => JSON.stringify(value);
const squash = (value: string) => value.replace(/\s+/g, "").toLowerCase();

/** The problems of one operation against the clip; paths start at `at` ("$.ops[2]"). */
export function opProblems(op: EditOp, digest: ClipDigest, at: string): string[] {
  const out: string[] = [];
  const problem = (path: string, text: string) => out.push(`${at}${path}: ${text}`);
  if (digest.kind === "voiceover" && FOOTAGE_ONLY.has(op.op)) {
    problem("", `${op.op} works on footage clips only — this is a voice-over clip`);
    return out;
  }
  if (digest.kind === "footage" && VOICEOVER_ONLY.has(op.op)) {
    problem("", `${op.op} works on voice-over clips only — use reviseScene for a footage clip`);
    return out;
  }
  const sceneOf = (sceneId: string) => {
    const index = sceneIndex(digest, sceneId);
    if (index < 0)
      problem(".sceneId", `unknown scene ${quoted(sceneId)} — copy an id from the scene list`);
    return index < 0 ? undefined : digest.scenes[index];
  };
  const coldOpen = digest.scenes.find((s) => s.coldOpenOf !== undefined);
  switch (op.op) {
    case "removeSfx":
    case "changeSfx": {
      const active = digest.cues.filter((c) => !c.skipped);
      if (op.which === "cue") {
        if (!op.cueId || !digest.cues.some((c) => c.id === op.cueId)) {
          problem(
            ".cueId",
            `unknown sound effect ${quoted(op.cueId ?? "")} — copy an id from the sound-effect list`,
          );
        }
      } else if (!active.some((c) => c.kind === WHICH_KIND[op.which])) {
        problem(".which", `the clip has no active ${WHICH_KIND[op.which]} sound effects`);
      }
      break;
    }
    case "setTightness":
      if (op.level === 5) {
        problem(
          ".level",
          "level 5 needs the separate AI trim — use 1–4, or reviseScene to drop sentences",
        );
      }
      break;
    case "removeScene":
      if (sceneOf(op.sceneId) && digest.scenes.length <= 1) {
        problem("", "the clip has only one scene — it cannot be removed");
      }
      break;
    case "moveScene":
      if (sceneOf(op.sceneId) && (op.to < 1 || op.to > digest.scenes.length)) {
        problem(".to", `position must be 1–${digest.scenes.length}`);
      }
      break;
    case "moveLines": {
      const scene = sceneOf(op.sceneId);
      if (!scene) break;
      if (scene.coldOpenOf !== undefined) {
        problem(".sceneId", `${quoted(op.sceneId)} is the cold open — use setColdOpen`);
        break;
      }
      if (op.lineIds.length === 0) {
        problem(".lineIds", "name at least one sentence id of that scene");
        break;
      }
      const own = new Set((scene.lines ?? []).map((l) => l.id));
      const foreign = op.lineIds.find((lineId) => !own.has(lineId));
      if (foreign !== undefined) {
        problem(
          ".lineIds",
          `${quoted(foreign)} is not a sentence of scene ${quoted(op.sceneId)} — copy ids from its lines`,
        );
        break;
      }
      const all = own.size > 0 && new Set(op.lineIds).size >= own.size;
      const highest = all ? digest.scenes.length : digest.scenes.length + 1;
      if (op.to < 1 || op.to > highest) problem(".to", `position must be 1–${highest}`);
      break;
    }
    case "setCoverLines":
      if (!digest.coverTemplate)
        problem("", "this channel has no cover template — use setHookText");
      break;
    case "setHookText":
      if (digest.coverTemplate) {
        problem("", "this channel uses a cover with two lines — use setCoverLines");
      }
      break;
    case "setMusic":
      if (op.mode === "mood" && !(op.mood ?? "").trim()) {
        problem(".mood", "say the mood in a few Thai words");
      }
      break;
    case "addZoomPoint": {
      const scene = sceneOf(op.sceneId);
      if (!scene) break;
      const limit = Math.max(0, scene.end - scene.start - 0.1);
      if (op.at > limit + 1e-9)
        problem(".at", `seconds from the scene start, 0–${limit.toFixed(1)}`);
      break;
    }
    case "clearZoomPoints": {
      const scene = sceneOf(op.sceneId);
      if (scene && !scene.zoomPoints) problem("", "that scene has no zoom points of its own");
      break;
    }
    case "changeTransition":
      if (sceneOf(op.sceneId) && !digest.transitions.some((t) => t.sceneId === op.sceneId)) {
        problem(
          ".sceneId",
          `${quoted(op.sceneId)} does not start at a scene change — copy an id from the scene-change list`,
        );
      }
      break;
    case "editVoLine":
    case "reviseScene":
      sceneOf(op.sceneId);
      break;
    case "setColdOpen":
      if (op.on && op.sceneId !== undefined) {
        const scene = sceneOf(op.sceneId);
        if (scene && scene.coldOpenOf !== undefined) {
          problem(
            ".sceneId",
            `${quoted(op.sceneId)} is the cold open itself — name the scene whose line should open the clip`,
          );
        }
      }
      if (!op.on && !coldOpen) problem("", "the clip has no cold open to turn off");
      break;
    case "addKeyword": {
      const scene = sceneOf(op.sceneId);
      if (!scene) break;
      const said = squash([scene.text, ...(scene.lines ?? []).map((l) => l.text)].join(" "));
      if (!said.includes(squash(op.word))) {
        problem(
          ".word",
          `${quoted(op.word)} is not said in scene ${quoted(op.sceneId)} — copy the word exactly from what that scene says`,
        );
      }
      if (!keywordText(op.text || op.word)) {
        problem(".text", "one short word or phrase (≤ 24 characters)");
      }
      break;
    }
    case "removeKeyword":
    case "setKeywordEmoji": {
      if (!digest.popups?.list.some((p) => p.id === op.keywordId)) {
        problem(
          ".keywordId",
          `unknown keyword pop-up ${quoted(op.keywordId)} — copy an id from the keyword list`,
        );
      }
      if (op.op === "setKeywordEmoji" && op.emoji !== "" && validEmoji(op.emoji) === undefined) {
        problem(".emoji", 'exactly one emoji (e.g. 🔥) or "" to take it out — never text');
      }
      break;
    }
    default:
      break;
  }
  return out;
}

/** The reply schema of the AI task, checked against the clip's digest. */
export function replySchema(digest: ClipDigest) {
  return schema.object({
    ops: schema.refine(
      schema.list(opChecker, { max: LIMITS.opsSchemaMax }),
      (ops): RefineProblem[] =>
        ops.flatMap((op, i) =>
          opProblems(op, digest, `[${i}]`).map((text) => {
            const colon = text.indexOf(": ");
            return { at: text.slice(0, colon), problem: text.slice(colon + 2) };
          }),
        ),
    ),
    reply: schema.string({ min: 1, max: LIMITS.replyMax, fit: true }),
  });
}

/** Identical operations once, the supported ones up to 12, then the unsupported ones. */
export function finalizeOps(ops: readonly EditOp[]): EditOp[] {
  const seen = new Set<string>();
  const unique = ops.filter((op) => {
    const key = JSON.stringify(op);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  const supported = unique.filter((op) => op.op !== "unsupported").slice(0, LIMITS.opsMax);
  return [...supported, ...unique.filter((op) => op.op === "unsupported")];
}

// ---------------------------------------------------------------------------------------------
// The plan as the creator reads it

const L = thRevise.lines;

function shortQuote(value: string, max = 60): string {
  return thRevise.quote(ellipsize(value.replace(/\s+/g, " ").trim(), max, max));
}

function sceneName(digest: ClipDigest, sceneId: string | undefined): string {
  const scene = digest.scenes.find((s) => s.id === sceneId);
  return scene ? thRevise.sceneName(scene.n, scene.beat) : thRevise.thisScene;
}

function soundLabel(sound: string): string {
  return (thEdit.sound.builtin as Record<string, string>)[sound] ?? sound;
}

function cuesText(digest: ClipDigest, op: OpOf<"removeSfx"> | OpOf<"changeSfx">): string {
  if (op.which === "cue") {
    const cue = digest.cues.find((c) => c.id === op.cueId);
    return L.oneCue(cue?.sound ?? op.cueId ?? "", clockText(cue?.t ?? 0));
  }
  const n = digest.cues.filter((c) => !c.skipped && c.kind === WHICH_KIND[op.which]).length;
  return L.groupCues[op.which]!(n);
}

/** One Thai line per operation. */
export function opLine(op: EditOp, digest: ClipDigest): string {
  switch (op.op) {
    case "removeSfx":
      return L.removeSfx(cuesText(digest, op));
    case "changeSfx":
      return L.changeSfx(cuesText(digest, op), soundLabel(op.sound));
    case "sfxOff":
      return op.off ? L.sfxOff : L.sfxOn;
    case "setSfxDensity":
      return L.density(
        thRevise.densities[digest.sfxDensity] ?? digest.sfxDensity,
        thRevise.densities[op.level] ?? op.level,
      );
    case "setTightness": {
      const from = digest.tightness?.level ?? 2;
      return L.tightness(from, op.level, TIGHTNESS_LEVELS[op.level - 1]?.name ?? "");
    }
    case "removeScene":
      return L.removeScene(sceneName(digest, op.sceneId));
    case "moveScene":
      return L.moveScene(sceneName(digest, op.sceneId), op.to);
    case "moveLines": {
      const scene = digest.scenes.find((s) => s.id === op.sceneId);
      const texts = op.lineIds
        .map((lineId) => scene?.lines?.find((l) => l.id === lineId)?.text ?? "")
        .filter(Boolean)
        .map((t) => shortQuote(t))
        .join(" ");
      return L.moveLines(
        op.lineIds.length,
        sceneName(digest, op.sceneId),
        texts,
        op.to === 1 ? L.toOpening : L.toPosition(op.to),
      );
    }
    case "setCoverLines": {
      const lines = [op.line1, op.line2 ?? ""].filter((l) => l.trim()).map((l) => shortQuote(l));
      const accents = coverAccents(op).join(", ");
      return L.cover(lines.join(" / "), accents);
    }
    case "setHookText":
      return L.hook(shortQuote(op.text));
    case "setIntro":
      return L.intro(op.on);
    case "setOutro":
      return L.outro(op.on);
    case "setLogo":
      return L.logo(op.on);
    case "setMusic":
      return op.mode === "none"
        ? L.musicNone
        : op.mode === "channel"
          ? L.musicChannel
          : L.musicMood(shortQuote(op.mood ?? ""));
    case "setSubtitles":
      return L.subtitles(op.on);
    case "setZoom":
      return L.zoom(op.on);
    case "addZoomPoint":
      return L.addZoomPoint(
        sceneName(digest, op.sceneId),
        thRevise.zoomKinds[op.kind] ?? op.kind,
        op.amount.toFixed(2),
        op.at.toFixed(1),
        op.durationSec.toFixed(1),
      );
    case "clearZoomPoints":
      return L.clearZoomPoints(sceneName(digest, op.sceneId));
    case "setTransitions":
      return op.style === "channel"
        ? L.transitionsChannel
        : op.style === "off"
          ? L.transitionsOff
          : L.transitionsStyle(thRevise.transitionStyles[op.style] ?? op.style);
    case "changeTransition": {
      const change = digest.transitions.find((t) => t.sceneId === op.sceneId);
      const time = clockText(change?.t ?? 0);
      const scene = sceneName(digest, op.sceneId);
      return op.kind === "none"
        ? L.transitionRemove(scene, time)
        : L.transitionChange(scene, time, thEdit.motion.transitions[op.kind].label);
    }
    case "editVoLine":
      return L.editVoLine(sceneName(digest, op.sceneId), shortQuote(op.text, 80));
    case "reviseScene":
      return L.reviseScene(sceneName(digest, op.sceneId), shortQuote(op.instruction));
    case "setKeywordPopups":
      return op.on ? L.popupsOn : L.popupsOff;
    case "addKeyword":
      return L.addKeyword(
        shortQuote(op.text || op.word),
        shortQuote(op.word),
        sceneName(digest, op.sceneId),
      );
    case "removeKeyword": {
      const popup = digest.popups?.list.find((p) => p.id === op.keywordId);
      return L.removeKeyword(shortQuote(popup?.text ?? op.keywordId), clockText(popup?.t ?? 0));
    }
    case "setKeywordEmoji": {
      const popup = digest.popups?.list.find((p) => p.id === op.keywordId);
      const label = shortQuote(popup?.text ?? op.keywordId);
      return op.emoji ? L.setEmoji(op.emoji, label, op.at) : L.removeEmoji(label);
    }
    case "setColdOpen": {
      if (!op.on) return L.coldOpenOff;
      const exists = digest.scenes.some((s) => s.coldOpenOf !== undefined);
      return L.coldOpenOn(exists, op.sceneId ? sceneName(digest, op.sceneId) : null);
    }
    case "unsupported":
      return L.unsupported(op.reason);
  }
}

/** Up to three accent words that occur in the cover's lines. */
export function coverAccents(op: OpOf<"setCoverLines">): string[] {
  const lines = `${op.line1} ${op.line2 ?? ""}`;
  return [...new Set(op.accent ?? [])]
    .filter((a) => a && lines.includes(a))
    .slice(0, LIMITS.accentMax);
}

export interface PlanCost {
  voLines: number;
  voChars: number;
  aiCalls: number;
  musicPick: boolean;
  recut: boolean;
}

export function planCost(ops: readonly EditOp[]): PlanCost {
  const voLines = ops.filter((op): op is OpOf<"editVoLine"> => op.op === "editVoLine");
  return {
    voLines: voLines.length,
    voChars: voLines.reduce((sum, op) => sum + [...op.text.trim()].length, 0),
    aiCalls: ops.filter((op) => op.op === "reviseScene").length,
    musicPick: ops.some((op) => op.op === "setMusic" && op.mode === "mood"),
    recut: ops.some((op) => RECUT_OPS.has(op.op)),
  };
}
