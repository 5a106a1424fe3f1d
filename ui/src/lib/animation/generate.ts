// Making a scene's animation: the setup from the channel style, the AI's attempts (each reply
// checked, then rendered to catch the page's own errors, the problems fed back), the fallback page
// when no attempt is usable, the review of real frames that may fix what it sees, the render of
// a page edited by hand, and the scene visual the result becomes.
import {
  animationSnapshots,
  pageErrorsOf,
  renderAnimation,
  type AnimationVideo,
} from "../../bridge/animation";
import type { ModelAnswer, ModelRequest, StreamCallbacks } from "../../bridge/llm";
import { cancelledError, isErrorRecord, newJobId, normalizeError, pageError } from "../../bridge";
import type { ProgressEvent } from "../../bridge/jobs";
import { thAnim } from "../../i18n/thAnim";
import { channelContext } from "../ai/context";
import { aiModelCall } from "../ai/modelCall";
import { PROMPT_SET_VERSION } from "../ai/prompt";
import { sanitizePromptText } from "../ai/sanitize";
import { estimateInputTokens } from "../ai/cost";
import { confirmedBrandKit } from "../brandkit/kit";
import type { Channel, Clip, Project, Ratio } from "../project/types";
import { cardTheme } from "../style/cardTheme";
import { ratioFrame } from "../style/frames";
import { loadAnimationAssets, loadAnimationFaces, type FaceWanted } from "./assets";
import {
  type ConceptSheet,
  conceptLine,
  extractConcept,
  extractSet,
  withConcept,
  withSet,
  type Concept,
} from "./blocks";
import {
  allowCast,
  type AnimationSet,
  channelMascots,
  characterUse,
  continueSet,
  defaultSet,
  EMPTY_SET,
  type Mascot,
  resolveCast,
  type Who,
  type ChannelCast,
} from "./cast";
import { checkAnimationSource } from "./check";
import {
  animationDocument,
  type AnimationAssets,
  type AnimationLook,
  DEFAULT_ANIMATION_FPS,
  type FontFaceData,
  NO_ASSETS,
} from "./document";
import { kineticText } from "./examples";
import { animationSystem, animationUserPrompt, motionLead, type PromptInput } from "./prompt";
import {
  accentSeries,
  type AnimationPalette,
  type AnimationTheme,
  classicTheme,
  clampAnimationSec,
  type FrameSize,
  resolveAnimationTheme,
  safeZones,
  themePalette,
  withPresetLook,
} from "./theme";
import { isJsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

export const ANIMATION_PROMPT_ID = "animation";
export const ANIMATION_PROMPT_VERSION = 6;
export const ANIMATION_RENDERER_VERSION = 2;
export const ANIMATION_MAX_TOKENS = 20000;
export const ANIMATION_EXPECTED_OUTPUT = 5600;
export const ANIMATION_THINKING_FACTOR = 1.5;
export const ANIMATION_ROLE = "animation" as const;
export const ANIMATION_EFFORT = "medium";
export const REVIEW_AT = [0.35, 0.7, 0.97] as const;
export const ANIMATION_LABEL = thAnim.generate.label;
export const MAX_REFERENCE_IMAGES = 3;

export const ANIMATION_PROMPT_TAG = `${ANIMATION_PROMPT_ID}@${ANIMATION_PROMPT_VERSION}/${PROMPT_SET_VERSION}`;

export const TRUNCATED_REPLY = "the reply was cut off (too long) — make it shorter and complete";
export const RUNTIME_ERROR = "runtime error in your script: ";
export const SCRIPT_FAILED = "the script failed";

const T = thAnim.generate;

export interface AnimationContext {
  channel: Channel | null;
  project: Project | null;
  clip?: Clip | null;
}

export interface AnimationRequest {
  context: AnimationContext;
  line: string;
  before?: string;
  after?: string;
  beat?: string;
  durationSec: number;
  ratio: Ratio;
  projectDir: string;
  /** The previous animated scene's page (with its set block), for continuity. */
  previous?: string;
  clip?: { startSec: number; totalSec: number };
  recipe?: string;
  themeId?: string;
  free?: boolean;
  noTheme?: boolean;
  guidance?: string;
  images?: readonly string[];
  styleRef?: { name: string; source: string };
  neighbours?: readonly { label: string; concept: string }[];
  concept?: Concept;
  motionLead?: number;
}

export interface DraftMeta {
  attempts: number;
  promptVersion: string;
  model: string;
  inputTokens: number;
  outputTokens: number;
}

export interface AnimationDraft {
  /** The page fragment, without its concept and set blocks. */
  source: string;
  set: AnimationSet;
  concept: ConceptSheet | undefined;
  fallback: boolean;
  reason?: string;
  meta: DraftMeta;
  notes: string[];
}

/** The fragment as stored with its render: the concept and set blocks first. */
export function draftSource(draft: Pick<AnimationDraft, "source" | "set" | "concept">): string {
  return withConcept(withSet(draft.source, draft.set), draft.concept);
}

// ---------------------------------------------------------------------------------------------
// Setup

export interface AnimationSetup {
  frame: FrameSize;
  durationSec: number;
  theme: AnimationTheme;
  palette: AnimationPalette;
  accents: string[];
  headingFont: FaceWanted;
  bodyFont: FaceWanted;
  cast: ChannelCast;
  mascots: Mascot[];
  use: Who[];
  channelContext: string;
}

/** The look, theme and cast a request works with (nothing loaded yet). */
export function animationSetup(request: AnimationRequest): AnimationSetup {
  const channel = request.context.channel;
  const style = channel?.style;
  const stored = resolveAnimationTheme(style?.animationTheme);
  const theme =
    request.free && request.noTheme
      ? classicTheme()
      : request.themeId
        ? withPresetLook(stored, request.themeId)
        : stored;
  const card = style
    ? cardTheme(style, { channelName: channel?.name ?? "" })
    : cardTheme({} as Channel["style"], { channelName: "" });
  const headingFont = {
    font: theme.headingFont ?? card.heading.font,
    weight: theme.headingWeight ?? card.heading.weight,
  };
  const bodyFont = {
    font: theme.bodyFont ?? card.body.font,
    weight: theme.bodyWeight ?? card.body.weight,
  };
  const palette = themePalette(theme, card);
  const brandColours = (confirmedBrandKit(style?.brandKit)?.colors ?? []).map((c) => c.hex);
  const cast = resolveCast(style);
  const mascots = channelMascots(cast, style?.brandKit);
  const use = theme.characters ? characterUse(cast, mascots) : [];
  return {
    frame: ratioFrame(request.ratio),
    durationSec: clampAnimationSec(request.durationSec),
    theme,
    palette,
    accents: accentSeries(theme, palette, brandColours),
    headingFont,
    bodyFont,
    cast,
    mascots,
    use,
    channelContext: channelContext(channel, request.context.project, request.context.clip, {
      brand: true,
    }),
  };
}

/** The previous scene's set for continuity (only the kinds in use), or the theme's suggestion. */
export function setsFor(
  request: AnimationRequest,
  setup: AnimationSetup,
): { fixed?: AnimationSet; suggested?: AnimationSet } {
  if (request.previous) {
    const previous = extractSet(request.previous).value;
    if (previous) return { fixed: allowCast(previous, setup.use) };
  }
  if (!request.free && setup.theme.scene !== "none" && setup.use.includes("kit")) {
    return {
      suggested:
        setup.theme.scene === "meeting-room"
          ? defaultSet(setup.cast.kit, setup.frame)
          : { scene: setup.theme.scene, cast: [] },
    };
  }
  if (!request.free && setup.theme.scene !== "none") {
    return { suggested: { scene: setup.theme.scene, cast: [] } };
  }
  return {};
}

export interface PreparedPrompt {
  system: string;
  user: string;
  images: string[];
  sets: { fixed?: AnimationSet; suggested?: AnimationSet };
}

export function prepareAnimation(
  request: AnimationRequest,
  setup = animationSetup(request),
): PreparedPrompt {
  const sets = setsFor(request, setup);
  const images = (request.images ?? []).slice(0, MAX_REFERENCE_IMAGES);
  const input: PromptInput = {
    channelContext: setup.channelContext,
    theme: setup.theme,
    free: request.free === true,
    noTheme: request.noTheme === true,
    frame: setup.frame,
    ratio: request.ratio,
    durationSec: setup.durationSec,
    safe: safeZones(setup.frame),
    look: {
      palette: setup.palette,
      headingFont: setup.headingFont.font,
      bodyFont: setup.bodyFont.font,
    },
    use: setup.use,
    cast: setup.cast,
    mascots: setup.mascots,
    ...(sets.fixed ? { fixedSet: sets.fixed } : {}),
    ...(sets.suggested ? { suggestedSet: sets.suggested } : {}),
    line: request.line,
    ...(request.before ? { before: request.before } : {}),
    ...(request.after ? { after: request.after } : {}),
    ...(request.beat ? { beat: request.beat } : {}),
    ...(request.clip ? { clip: request.clip } : {}),
    ...(request.previous ? { previousSource: request.previous } : {}),
    ...(request.neighbours ? { neighbours: request.neighbours } : {}),
    ...(request.motionLead !== undefined ? { moves: motionLead(request.motionLead) } : {}),
    ...(request.concept ? { concept: request.concept } : {}),
    ...(request.recipe ? { recipe: request.recipe } : {}),
    ...(request.styleRef ? { styleRef: request.styleRef } : {}),
    ...(request.guidance ? { guidance: cutToLimit(request.guidance, 600) } : {}),
    imageCount: images.length,
  };
  return { system: animationSystem(input), user: animationUserPrompt(input), images, sets };
}

/** The expected size of one call: the prompt's input tokens and the usual output. */
export function estimateAnimation(request: AnimationRequest): {
  inputTokens: number;
  outputTokens: number;
} {
  const prompt = prepareAnimation(request);
  return {
    inputTokens: estimateInputTokens({
      system: prompt.system,
      messages: [{ role: "user", content: prompt.user }],
    }),
    outputTokens: Math.round(ANIMATION_EXPECTED_OUTPUT * ANIMATION_THINKING_FACTOR),
  };
}

// ---------------------------------------------------------------------------------------------
// Generation

export type LlmFn = (request: ModelRequest, callbacks?: StreamCallbacks) => Promise<ModelAnswer>;

/** What a candidate's render says: its video, or the page's errors for the next attempt. */
export type RuntimeCheck = (
  draft: AnimationDraft,
) => Promise<{ video?: AnimationVideo; errors: string[] }>;

export interface GenerateOptions {
  retries?: number;
  fallbackOnError?: boolean;
  onText?: (text: string, attempt: number) => void;
  onAttempt?: (attempt: number) => void;
  signal?: AbortSignal;
  llm?: LlmFn;
  runtimeCheck?: RuntimeCheck;
}

export interface Revision {
  /** The page being revised (with its set and concept blocks). */
  source: string;
  instruction: string;
}

export interface GenerateResult {
  draft: AnimationDraft;
  /** The render the runtime check made of the accepted candidate. */
  video?: AnimationVideo;
}

const aborted = (signal?: AbortSignal) => signal?.aborted === true;

function parsedDraft(
  source: string,
  meta: DraftMeta,
  notes: string[],
): { draft: AnimationDraft; problems: string[] } {
  const concept = extractConcept(source);
  const set = extractSet(concept.source);
  const problems = set.error ? [set.error] : [];
  return {
    draft: {
      source: set.source.trim(),
      set: set.value ?? EMPTY_SET,
      concept: concept.value,
      fallback: false,
      meta,
      notes,
    },
    problems,
  };
}

/** The page shown when the AI could not make a usable one: the line in moving words. */
export function fallbackDraft(
  line: string,
  reason: string,
  meta: DraftMeta,
  notes: string[],
): AnimationDraft {
  return {
    source: kineticText({ text: line.trim() === "" ? "…" : line }),
    set: EMPTY_SET,
    concept: undefined,
    fallback: true,
    reason,
    meta,
    notes,
  };
}

function revisionFallback(
  revision: Revision,
  reason: string,
  meta: DraftMeta,
  notes: string[],
): AnimationDraft {
  const { draft } = parsedDraft(revision.source, meta, notes);
  return { ...draft, reason };
}

/** The AI's page for a request (or a revision of one), after up to retries + 1 attempts. */
export async function generateAnimation(
  request: AnimationRequest,
  options: GenerateOptions = {},
  revision?: Revision,
  setup = animationSetup(request),
): Promise<GenerateResult> {
  const llm = options.llm ?? aiModelCall;
  const retries = options.retries ?? 2;
  const prompt = prepareAnimation(request, setup);
  let images = [...prompt.images];
  const notes: string[] = [];
  const meta: DraftMeta = {
    attempts: 0,
    promptVersion: ANIMATION_PROMPT_TAG,
    model: "",
    inputTokens: 0,
    outputTokens: 0,
  };
  const messages: ModelRequest["messages"] = [{ role: "user", content: prompt.user }];
  if (revision) {
    messages.push(
      { role: "assistant", content: "```html\n" + revision.source + "\n```" },
      {
        role: "user",
        content:
          'Revise the animation. The creator asks (in Thai): "' +
          sanitizePromptText(revision.instruction, 600) +
          '"\nKeep what works, keep the set and concept blocks, and return the whole revised fragment as one html block.',
      },
    );
  }
  const fallback = (reason: string): AnimationDraft => {
    if (revision) return revisionFallback(revision, reason, meta, notes);
    console.warn(`animation fallback: ${reason}`);
    return fallbackDraft(request.line, reason, meta, notes);
  };

  let problems: string[] = [];
  for (let attempt = 1; attempt <= retries + 1; attempt++) {
    if (aborted(options.signal)) throw cancelledError();
    meta.attempts = attempt;
    options.onAttempt?.(attempt);
    let answer: ModelAnswer;
    try {
      answer = await callWithPictures();
    } catch (error) {
      const record = isErrorRecord(error) ? normalizeError(error) : undefined;
      if (record?.code === "cancelled" || aborted(options.signal)) throw record ?? cancelledError();
      if (options.fallbackOnError) {
        return { draft: fallback(record?.message ?? T.callFailed) };
      }
      throw record ?? pageError("internal", T.callFailed);
    }
    meta.model = answer.model;
    meta.inputTokens += answer.inputTokens ?? 0;
    meta.outputTokens += answer.outputTokens ?? 0;
    if (answer.provider === "dev-stub") return { draft: fallback(T.stubReason) };

    const checked = checkAnimationSource(answer.text);
    const parsed = parsedDraft(checked.source, meta, notes);
    problems = [...checked.errors];
    if (answer.truncated) problems.push(TRUNCATED_REPLY);
    problems.push(...parsed.problems);
    let video: AnimationVideo | undefined;
    if (problems.length === 0 && options.runtimeCheck) {
      const run = await options.runtimeCheck(parsed.draft);
      if (aborted(options.signal)) throw cancelledError();
      problems = run.errors.map((e) => RUNTIME_ERROR + e);
      video = run.video;
    }
    if (problems.length === 0) return { draft: parsed.draft, ...(video ? { video } : {}) };
    messages.push(
      { role: "assistant", content: cutToLimit(answer.text, 70000) },
      {
        role: "user",
        content: [
          "Your animation could not be used. Problems:",
          ...problems.map((p) => `- ${p}`),
          "Fix them and return the whole corrected fragment as one html block.",
        ].join("\n"),
      },
    );
  }
  return { draft: fallback(problems.join("; ")) };

  async function callWithPictures(): Promise<ModelAnswer> {
    for (;;) {
      const call: ModelRequest = {
        system: prompt.system,
        messages: [...messages],
        role: ANIMATION_ROLE,
        maxTokens: ANIMATION_MAX_TOKENS,
        effort: ANIMATION_EFFORT,
        ...(images.length > 0 ? { images } : {}),
      };
      try {
        return await llm(call, {
          ...(options.onText
            ? { onText: (text: string) => options.onText!(text, meta.attempts) }
            : {}),
          ...(options.signal ? { signal: options.signal } : {}),
        });
      } catch (error) {
        // A model that cannot see pictures answers the same request without them, at once.
        if (isErrorRecord(error) && error.code === "no_vision" && images.length > 0) {
          images = [];
          notes.push(T.noVision);
          continue;
        }
        throw error;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Rendering and the whole make

export type RenderFn = typeof renderAnimation;
export type SnapshotsFn = typeof animationSnapshots;

export type Stage = "ai" | "render" | "review";

export interface MakeOptions {
  retries?: number;
  fallbackOnError?: boolean;
  review?: boolean;
  onStage?: (stage: Stage, pct: number, message: string) => void;
  onText?: (text: string, attempt: number) => void;
  signal?: AbortSignal;
  llm?: LlmFn;
  render?: RenderFn;
  snapshots?: SnapshotsFn;
  loadFaces?: (
    look: { heading: FaceWanted; body: FaceWanted },
    style: unknown,
  ) => Promise<FontFaceData[]>;
  loadAssets?: (style: unknown) => Promise<AnimationAssets>;
  /** Re-render even when a render of the same page exists. */
  force?: boolean;
}

export interface MakeResult {
  draft: AnimationDraft;
  video: AnimationVideo;
  reviewed?: "ok" | "fixed" | "kept";
}

interface Loaded {
  setup: AnimationSetup;
  look: AnimationLook;
  assets: AnimationAssets;
}

async function load(request: AnimationRequest, options: MakeOptions): Promise<Loaded> {
  const setup = animationSetup(request);
  const style = request.context.channel?.style;
  const loadFaces = options.loadFaces ?? ((look, s) => loadAnimationFaces(look, s as never));
  const loadAssets = options.loadAssets ?? ((s) => loadAnimationAssets(s as never));
  const [faces, assets] = await Promise.all([
    loadFaces({ heading: setup.headingFont, body: setup.bodyFont }, style).catch(() => []),
    setup.use.length > 0 ? loadAssets(style).catch(() => NO_ASSETS) : Promise.resolve(NO_ASSETS),
  ]);
  return {
    setup,
    look: {
      palette: setup.palette,
      headWeight: setup.headingFont.weight,
      bodyWeight: setup.bodyFont.weight,
      faces,
    },
    assets,
  };
}

function renderDraft(
  request: AnimationRequest,
  loaded: Loaded,
  draft: AnimationDraft,
  options: MakeOptions,
  onProgress?: (progress: ProgressEvent) => void,
): Promise<AnimationVideo> {
  const { setup } = loaded;
  const page = animationDocument({
    source: draft.source,
    frame: setup.frame,
    durationSec: setup.durationSec,
    fps: DEFAULT_ANIMATION_FPS,
    look: loaded.look,
    theme: setup.theme,
    accents: setup.accents,
    set: draft.set,
    assets: loaded.assets,
    ...(request.clip ? { clip: request.clip } : {}),
  });
  const render = options.render ?? renderAnimation;
  return render(
    request.projectDir,
    {
      key: page.key,
      document: page.document,
      source: draftSource(draft),
      width: setup.frame.width,
      height: setup.frame.height,
      fps: page.fps,
      durationSec: setup.durationSec,
      force: options.force === true,
    },
    newJobId("animation"),
    onProgress,
  );
}

/** Renders a candidate: its video, or its page's errors; any other failure is thrown. */
async function tryRender(
  request: AnimationRequest,
  loaded: Loaded,
  draft: AnimationDraft,
  options: MakeOptions,
  onProgress?: (progress: ProgressEvent) => void,
): Promise<{ video?: AnimationVideo; errors: string[] }> {
  try {
    return { video: await renderDraft(request, loaded, draft, options, onProgress), errors: [] };
  } catch (error) {
    if (isErrorRecord(error) && error.code === "page_error") {
      const errors = pageErrorsOf(error);
      return { errors: errors.length > 0 ? errors : [SCRIPT_FAILED] };
    }
    throw error;
  }
}

/** The drawn set a draft keeps: the previous scene's set with the new poses, only kinds in use. */
function finalSet(
  draft: AnimationDraft,
  sets: PreparedPrompt["sets"],
  use: readonly Who[],
): AnimationSet {
  const set = sets.fixed ? continueSet(sets.fixed, draft.set) : draft.set;
  return allowCast(set, use);
}

/** Makes a scene's animation: the AI's page, rendered, optionally reviewed on real frames. */
export async function makeAnimation(
  request: AnimationRequest,
  options: MakeOptions = {},
  revision?: Revision,
): Promise<MakeResult> {
  const stage = options.onStage ?? (() => {});
  const loaded = await load(request, options);
  if (aborted(options.signal)) throw cancelledError();
  const sets = setsFor(request, loaded.setup);
  let attempt = 1;
  const renderStage = (progress: ProgressEvent) =>
    stage("render", Math.round(progress.pct), progress.message || T.rendering);
  const generated = await generateAnimation(
    request,
    {
      ...(options.retries !== undefined ? { retries: options.retries } : {}),
      ...(options.fallbackOnError ? { fallbackOnError: true } : {}),
      ...(options.signal ? { signal: options.signal } : {}),
      ...(options.llm ? { llm: options.llm } : {}),
      onAttempt: (n) => {
        attempt = n;
        stage("ai", 0, T.writing + (n >= 2 ? T.revisionRound(n) : ""));
      },
      onText: (text, n) => {
        options.onText?.(text, n);
        const pct = Math.min(95, Math.round((text.length / 9000) * 100));
        stage(
          "ai",
          pct,
          T.writing + (attempt >= 2 ? T.revisionRound(attempt) : "") + T.written(text.length),
        );
      },
      runtimeCheck: async (draft) => {
        stage("render", 0, T.rendering);
        return tryRender(
          request,
          loaded,
          { ...draft, set: finalSet(draft, sets, loaded.setup.use) },
          options,
          renderStage,
        );
      },
    },
    revision,
    loaded.setup,
  );
  let draft: AnimationDraft = {
    ...generated.draft,
    set: finalSet(generated.draft, sets, loaded.setup.use),
  };
  let video = generated.video;
  if (!video) {
    if (aborted(options.signal)) throw cancelledError();
    stage("render", 0, T.rendering);
    video = await renderDraft(request, loaded, draft, options, renderStage);
  }
  if (!options.review || draft.fallback) return { draft, video };

  const reviewed = await reviewPass(request, loaded, draft, video, options, sets);
  if (reviewed.result === "fixed") {
    draft = reviewed.draft;
    video = reviewed.video;
  }
  return { draft, video, reviewed: reviewed.result };
}

// ---------------------------------------------------------------------------------------------
// Review

export type ReviewAnswer =
  { kind: "ok" } | { kind: "fix"; source: string } | { kind: "unusable"; errors: string[] };

/** The review's answer: OK, a fixed page, or a page that does not pass the check. */
export function parseReview(text: string): ReviewAnswer {
  const trimmed = text.trim();
  if (!trimmed.includes("```")) {
    if (/^(\*\*)?OK\b/i.test(trimmed) || trimmed.length < 400) return { kind: "ok" };
  }
  const checked = checkAnimationSource(trimmed);
  return checked.ok
    ? { kind: "fix", source: checked.source }
    : { kind: "unusable", errors: checked.errors };
}

const REVIEW_CHECKLIST = [
  "These are frames of the rendered animation at 35%, 70% and 97% of its length. Check them against this list:",
  "- Thai text cut off, overflowing its box or split across lines inside a word",
  "- text, cards or characters overlapping each other",
  "- text inside the reserved zones (top: the hook title; bottom: subtitles; the sides)",
  "- text too small or too low in contrast",
  "- empty or mostly blank frames, a small hero with big empty areas, a last frame that does not hold the main point",
  "- broken or missing elements",
  "- whether the picked concept reads at a glance",
  'If everything is fine answer just "OK". Otherwise return the whole fixed fragment as one html block (same rules as before).',
].join("\n");

async function reviewPass(
  request: AnimationRequest,
  loaded: Loaded,
  draft: AnimationDraft,
  video: AnimationVideo,
  options: MakeOptions,
  sets: PreparedPrompt["sets"],
): Promise<
  { result: "ok" | "kept" } | { result: "fixed"; draft: AnimationDraft; video: AnimationVideo }
> {
  const stage = options.onStage ?? (() => {});
  const llm = options.llm ?? aiModelCall;
  const snapshots = options.snapshots ?? animationSnapshots;
  try {
    stage("review", 0, T.reviewing);
    const duration = loaded.setup.durationSec;
    const times = REVIEW_AT.map((k) => Math.round(k * duration * 100) / 100);
    const pictures = (await snapshots(request.projectDir, video.relPath, times)).slice(
      0,
      MAX_REFERENCE_IMAGES,
    );
    if (aborted(options.signal)) throw cancelledError();
    const prompt = prepareAnimation(request, loaded.setup);
    const answer = await llm(
      {
        system: prompt.system,
        messages: [
          {
            role: "user",
            content:
              "The animation you made:\n```html\n" +
              draftSource(draft) +
              "\n```\n\n" +
              REVIEW_CHECKLIST,
          },
        ],
        role: ANIMATION_ROLE,
        maxTokens: ANIMATION_MAX_TOKENS,
        effort: ANIMATION_EFFORT,
        ...(pictures.length > 0 ? { images: pictures } : {}),
      },
      options.signal ? { signal: options.signal } : {},
    );
    const review = parseReview(answer.text);
    if (review.kind === "ok") return { result: "ok" };
    if (review.kind === "unusable") return { result: "kept" };
    const parsed = parsedDraft(review.source, draft.meta, draft.notes);
    if (parsed.problems.length > 0) return { result: "kept" };
    const fixed: AnimationDraft = {
      ...parsed.draft,
      set: finalSet(parsed.draft, sets, loaded.setup.use),
    };
    stage("render", 0, T.renderingFix);
    const run = await tryRender(request, loaded, fixed, options);
    if (!run.video) return { result: "kept" };
    return { result: "fixed", draft: fixed, video: run.video };
  } catch (error) {
    if ((isErrorRecord(error) && error.code === "cancelled") || aborted(options.signal))
      throw error;
    return { result: "kept" };
  }
}

// ---------------------------------------------------------------------------------------------
// A page made by hand

/** Renders a fragment without the AI (a page edited by hand, tweaks applied). */
export async function renderAnimationSource(
  request: AnimationRequest,
  fragment: string,
  options: MakeOptions = {},
): Promise<{ draft: AnimationDraft; video: AnimationVideo }> {
  const loaded = await load(request, options);
  const meta: DraftMeta = {
    attempts: 0,
    promptVersion: "manual",
    model: "",
    inputTokens: 0,
    outputTokens: 0,
  };
  const { draft } = parsedDraft(fragment, meta, []);
  if (aborted(options.signal)) throw cancelledError();
  const video = await renderDraft(request, loaded, draft, options, (progress) =>
    options.onStage?.("render", Math.round(progress.pct), progress.message || T.rendering),
  );
  return { draft, video };
}

// ---------------------------------------------------------------------------------------------
// The result as a scene's visual

// A type rather than an interface: the scene stores its picture as an open record.
export type AnimationVisual = {
  source: "animation";
  kind: "video";
  path: string;
  relPath: string;
  width: number;
  height: number;
  durationSec: number;
  label: string;
  key: string;
  data: {
    key: string;
    htmlRelPath: string;
    fallback?: true;
    fallbackReason?: string;
    model: string;
    concept: string;
    [extra: string]: unknown;
  };
};

export function animationVisual(
  draft: AnimationDraft,
  video: AnimationVideo,
  extras: Record<string, unknown> = {},
): AnimationVisual {
  return {
    source: "animation",
    kind: "video",
    path: video.path,
    relPath: video.relPath,
    width: video.width,
    height: video.height,
    durationSec: video.durationSec,
    label: ANIMATION_LABEL + (draft.fallback ? T.fallbackSuffix : ""),
    key: `animation-${video.key}`,
    data: {
      ...extras,
      key: video.key,
      htmlRelPath: video.htmlRelPath,
      ...(draft.fallback ? { fallback: true as const } : {}),
      ...(draft.fallback && draft.reason ? { fallbackReason: cutToLimit(draft.reason, 300) } : {}),
      model: draft.meta.model,
      concept: conceptLine(draft.concept),
    },
  };
}

export interface AnimationBrollAsset {
  path: string;
  relPath: string;
  kind: "local";
  size?: number;
  durationSec: number;
  label: string;
  animation: { key: string; htmlRelPath: string };
}

export function animationBrollAsset(
  draft: AnimationDraft,
  video: AnimationVideo,
): AnimationBrollAsset {
  return {
    path: video.path,
    relPath: video.relPath,
    kind: "local",
    size: video.size,
    durationSec: video.durationSec,
    label: ANIMATION_LABEL + (draft.fallback ? T.fallbackSuffix : ""),
    animation: { key: video.key, htmlRelPath: video.htmlRelPath },
  };
}

/** The render key and stored page of an animation visual or b-roll asset. */
export function animationRef(value: unknown): { key: string; htmlRelPath: string } | undefined {
  if (!isJsonRecord(value)) return undefined;
  const v = value;
  const inner = (v.animation ?? (v.source === "animation" ? v.data : undefined)) as
    Record<string, unknown> | undefined;
  if (!inner || typeof inner.key !== "string" || typeof inner.htmlRelPath !== "string")
    return undefined;
  return { key: inner.key, htmlRelPath: inner.htmlRelPath };
}
