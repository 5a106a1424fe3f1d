// Carrying out a plan's operations on the clip, in order: the clip's own records change here,
// and what needs more work (a re-cut, scene rewrites, new voice lines, a cold open, a song pick)
// is handed back to the caller.
import { moveLines, moveScene, removeScene } from "../cut";
import { setTransitionChoice, newZoomPoint, type ZoomRange } from "../motion";
import { tidyFinish } from "../finish/own";
import type { ClipFinish } from "../project/records";
import { clipPlacements, type Placement, type SoundRef } from "../sound";
import { clipKeywords, keywordText, popupSettings, type PopupKeyword } from "../popups";
import { validEmoji } from "../captions/emoji";
import type { Channel, Clip, DisplayScene } from "../project/types";
import { LIMITS, type ClipDigest, type DigestCue } from "./digest";
import { coverAccents, type EditOp, type OpOf } from "./ops";
import { cutToLimit } from "../thai/graphemes";

export interface ApplyContext {
  channel: Channel;
  digest: ClipDigest;
  /** The scenes' ranges on the output timeline (for zoom points and placements). */
  scenePlans: readonly {
    sceneId: string;
    outStart: number;
    outEnd: number;
    ranges: readonly ZoomRange[];
  }[];
  /** The pop-ups the clip shows when it stores none of its own. */
  shownKeywords?: readonly PopupKeyword[];
  /** The channel's sound-effect volume, 0–100. */
  sfxVolume: number;
  now?: number;
  random?: () => number;
}

export interface ApplyResult {
  clip: Clip;
  recut: boolean;
  reviseScenes: { sceneId: string; instruction: string }[];
  /** Voice-over scenes whose line changed and must be voiced again. */
  voiceLines: string[];
  coldOpen?: { on: boolean; sceneId?: string };
  musicMood?: string;
}

const WHICH_KIND: Record<string, DigestCue["kind"]> = {
  whooshes: "whoosh",
  pops: "pop",
  placed: "placed",
};

function targetCues(digest: ClipDigest, op: OpOf<"removeSfx"> | OpOf<"changeSfx">): DigestCue[] {
  if (op.which === "cue") return digest.cues.filter((c) => c.id === op.cueId);
  return digest.cues.filter((c) => !c.skipped && c.kind === WHICH_KIND[op.which]);
}

class ClipDraft {
  clip: Clip;
  finish: ClipFinish;
  readonly result: Omit<ApplyResult, "clip">;
  readonly #ctx: ApplyContext;
  #placements: Placement[];
  #keywords: PopupKeyword[] | null = null;

  constructor(clip: Clip, ctx: ApplyContext) {
    this.clip = { ...clip };
    this.finish = { ...clip.finish };
    this.#ctx = ctx;
    this.#placements = clipPlacements(clip.sfx);
    this.result = { recut: false, reviseScenes: [], voiceLines: [] };
  }

  get now(): number {
    return this.#ctx.now ?? Date.now();
  }

  skip(keys: readonly string[]): void {
    const skip = new Set(this.finish.sfxSkip);
    for (const key of keys) skip.add(key);
    this.finish.sfxSkip = [...skip].sort();
  }

  unskip(key: string): void {
    if (!this.finish.sfxSkip) return;
    this.finish.sfxSkip = this.finish.sfxSkip.filter((k) => k !== key);
  }

  removeSfx(op: OpOf<"removeSfx">): void {
    const cues = targetCues(this.#ctx.digest, op);
    const placed = new Set(cues.filter((c) => c.kind === "placed").map((c) => c.id));
    this.#placements = this.#placements.filter((p) => !placed.has(`placed:${p.id}`));
    this.skip(cues.filter((c) => c.kind !== "placed").map((c) => c.id));
  }

  changeSfx(op: OpOf<"changeSfx">): void {
    const ref: SoundRef = { kind: "builtin", sound: op.sound };
    for (const cue of targetCues(this.#ctx.digest, op)) {
      if (cue.kind === "placed") {
        this.#placements = this.#placements.map((p) =>
          `placed:${p.id}` === cue.id ? { ...p, ref } : p,
        );
      } else if (cue.kind === "whoosh" && cue.sceneId) {
        this.finish.cutSfx = { ...this.finish.cutSfx, [cue.sceneId]: ref };
        this.unskip(cue.id);
      } else {
        const plan =
          this.#ctx.scenePlans.find((s) => s.sceneId === cue.sceneId) ??
          this.#ctx.scenePlans.find((s) => cue.t >= s.outStart && cue.t < s.outEnd) ??
          this.#ctx.scenePlans[this.#ctx.scenePlans.length - 1];
        if (!plan) continue;
        const offset = Math.max(0, Math.round((cue.t - plan.outStart) * 1000) / 1000);
        this.#placements.push({
          id: `rv-${this.now.toString(36)}-${this.#placements.length}`,
          sceneId: plan.sceneId,
          anchor: { type: "offset", sec: offset },
          ref,
          volume: Math.round(Math.min(100, Math.max(0, this.#ctx.sfxVolume))),
        });
        this.skip([cue.id]);
      }
    }
  }

  mapScenes(change: (scene: DisplayScene) => DisplayScene): void {
    this.clip.scenes = (this.clip.scenes ?? []).map(change);
  }

  keywords(): PopupKeyword[] {
    this.#keywords ??= Array.isArray(this.clip.keywords)
      ? clipKeywords(this.clip.keywords)
      : [...(this.#ctx.shownKeywords ?? [])];
    return this.#keywords;
  }

  setKeywords(list: PopupKeyword[]): void {
    this.#keywords = list;
  }

  finishClip(): Clip {
    const clip = this.clip;
    const placements = this.#placements;
    if (placements.length > 0) clip.sfx = placements;
    else delete clip.sfx;
    if (this.#keywords !== null) clip.keywords = this.#keywords as Clip["keywords"];
    const finish = tidyFinish(this.finish);
    if (finish) clip.finish = finish;
    else delete clip.finish;
    delete clip.renders;
    if (clip.board && clip.postCaption) clip.postCaption = { ...clip.postCaption, stale: true };
    return clip;
  }
}

function applyOne(draft: ClipDraft, op: EditOp, ctx: ApplyContext): void {
  const clip = draft.clip;
  switch (op.op) {
    case "removeSfx":
      draft.removeSfx(op);
      return;
    case "changeSfx":
      draft.changeSfx(op);
      return;
    case "sfxOff":
      if (op.off) draft.finish.sfxOff = true;
      else delete draft.finish.sfxOff;
      return;
    case "setSfxDensity":
      draft.finish.sfxDensity = op.level;
      return;
    case "setTightness":
      draft.clip = { ...clip, tightness: { ...(clip.tightness ?? {}), level: op.level } };
      draft.result.recut = true;
      return;
    case "removeScene":
      if (clip.voiceover) {
        const scenes = clip.voiceover.scenes;
        if (scenes.length > 1) {
          draft.clip = {
            ...clip,
            voiceover: { ...clip.voiceover, scenes: scenes.filter((s) => s.id !== op.sceneId) },
            scenes: (clip.scenes ?? []).filter((s) => s.id !== op.sceneId),
          };
        }
      } else {
        draft.clip = removeScene(clip, op.sceneId, draft.now);
      }
      draft.result.recut = true;
      return;
    case "moveScene":
      draft.clip = moveVoiceoverScene(
        moveScene(clip, op.sceneId, { to: op.to - 1 }),
        op.sceneId,
        op.to,
      );
      draft.result.recut = true;
      return;
    case "moveLines":
      draft.clip = moveLines(clip, op.sceneId, op.lineIds, op.to - 1, draft.now);
      draft.result.recut = true;
      return;
    case "setCoverLines": {
      const accents = coverAccents(op);
      const cover: NonNullable<Clip["cover"]> = {
        line1: op.line1.trim(),
        line2: (op.line2 ?? "").trim(),
      };
      if (accents.length > 0) cover.accent = accents.join(", ");
      draft.clip = { ...clip, cover };
      return;
    }
    case "setHookText":
      draft.clip = { ...clip, hookText: op.text.trim() };
      return;
    case "setIntro":
      draft.finish.intro = op.on;
      return;
    case "setOutro":
      draft.finish.outro = op.on;
      return;
    case "setLogo":
      draft.finish.logo = op.on;
      return;
    case "setMusic":
      if (op.mode === "none") draft.clip = { ...clip, music: { mode: "none" } };
      else if (op.mode === "channel") {
        const next = { ...clip };
        delete next.music;
        draft.clip = next;
      } else draft.result.musicMood = cutToLimit((op.mood ?? "").trim(), LIMITS.moodMax);
      return;
    case "setSubtitles": {
      draft.clip = { ...clip, topUp: { ...(clip.topUp ?? {}), subtitles: op.on } };
      if (op.on) {
        draft.mapScenes((s) => ({ ...s, options: { ...s.options, subtitles: true } }));
        if (draft.clip.voiceover) {
          draft.clip.voiceover = {
            ...draft.clip.voiceover,
            scenes: draft.clip.voiceover.scenes.map((s) => {
              if (s.subtitles !== false) return s;
              const next = { ...s };
              delete next.subtitles;
              return next;
            }),
          };
        }
      }
      return;
    }
    case "setZoom":
      if (clip.board) draft.mapScenes((s) => ({ ...s, options: { ...s.options, zoom: op.on } }));
      return;
    case "addZoomPoint": {
      const plan = ctx.scenePlans.find((s) => s.sceneId === op.sceneId);
      if (!plan) return;
      const point = newZoomPoint(plan, op.at, op.kind, draft.now, ctx.random);
      if (!point) return;
      point.durationSec = Math.round(op.durationSec * 10) / 10;
      point.amount = Math.round(op.amount * 100) / 100;
      draft.mapScenes((s) =>
        s.id === op.sceneId
          ? {
              ...s,
              options: {
                ...s.options,
                zoomPoints: [
                  ...(Array.isArray(s.options.zoomPoints) ? s.options.zoomPoints : []),
                  point,
                ],
              },
            }
          : s,
      );
      return;
    }
    case "clearZoomPoints":
      draft.mapScenes((s) => {
        if (s.id !== op.sceneId) return s;
        const options = { ...s.options };
        delete options.zoomPoints;
        return { ...s, options };
      });
      return;
    case "setTransitions":
      if (op.style === "channel") delete draft.finish.transitions;
      else draft.finish.transitions = op.style;
      return;
    case "changeTransition":
      draft.finish = setTransitionChoice(draft.finish, op.sceneId, op.kind, true);
      return;
    case "editVoLine": {
      const text = op.text.trim();
      if (clip.voiceover) {
        draft.clip = {
          ...clip,
          voiceover: {
            ...clip.voiceover,
            scenes: clip.voiceover.scenes.map((s) => (s.id === op.sceneId ? { ...s, text } : s)),
          },
        };
      }
      draft.mapScenes((s) => (s.id === op.sceneId ? { ...s, text } : s));
      draft.result.voiceLines.push(op.sceneId);
      return;
    }
    case "reviseScene":
      draft.result.reviseScenes.push({ sceneId: op.sceneId, instruction: op.instruction });
      draft.result.recut = true;
      return;
    case "setColdOpen":
      draft.result.coldOpen =
        op.sceneId === undefined ? { on: op.on } : { on: op.on, sceneId: op.sceneId };
      draft.result.recut = true;
      return;
    case "setKeywordPopups": {
      const channelOn = popupSettings(ctx.channel.style.keywordPopup, undefined).enabled;
      const own = { ...draft.finish.keywordPopup };
      if (op.on === channelOn) delete own.enabled;
      else own.enabled = op.on;
      draft.finish.keywordPopup = own;
      return;
    }
    case "addKeyword": {
      if (!ctx.scenePlans.some((s) => s.sceneId === op.sceneId)) return;
      const text = keywordText(op.text || op.word);
      if (!text) return;
      const list = draft.keywords();
      draft.setKeywords([
        ...list,
        {
          id: `kw-r${draft.now.toString(36)}${list.length}`,
          sceneId: op.sceneId,
          offsetSec: 0,
          word: op.word.trim(),
          text,
          ai: true,
        },
      ]);
      return;
    }
    case "removeKeyword":
      draft.setKeywords(draft.keywords().filter((k) => k.id !== op.keywordId));
      return;
    case "setKeywordEmoji": {
      const emoji = op.emoji === "" ? null : validEmoji(op.emoji);
      if (emoji === undefined) return;
      draft.setKeywords(
        draft.keywords().map((k) => {
          if (k.id !== op.keywordId) return k;
          const next: PopupKeyword = { ...k, emoji };
          if (op.at) next.emojiAt = op.at;
          return next;
        }),
      );
      return;
    }
    case "unsupported":
      return;
  }
}

/** The voice-over's narration follows the display order after a move. */
function moveVoiceoverScene(clip: Clip, sceneId: string, to: number): Clip {
  if (!clip.voiceover) return clip;
  const scenes = [...clip.voiceover.scenes];
  const from = scenes.findIndex((s) => s.id === sceneId);
  if (from < 0) return clip;
  const [item] = scenes.splice(from, 1);
  scenes.splice(Math.min(Math.max(0, to - 1), scenes.length), 0, item!);
  return { ...clip, voiceover: { ...clip.voiceover, scenes } };
}

/** Applies the supported operations in order; the clip's renders are cleared. */
export function applyOps(clip: Clip, ops: readonly EditOp[], ctx: ApplyContext): ApplyResult {
  const draft = new ClipDraft(clip, ctx);
  for (const op of ops) applyOne(draft, op, ctx);
  return { ...draft.result, clip: draft.finishClip() };
}
