// Rendering a voice-over clip: its captions, branding, text cards for scenes without a picture,
// the edit list of the board and the back end's render, recorded as the size's render. The same
// pieces make the clip's timeline for the editor exports and its subtitle cues.
import type { ExportTimeline as BridgeTimeline } from "../bridge/commands.gen";
import { pageError } from "../bridge/errors";
import { filesEnsureDir, filesWritePng } from "../bridge/files";
import { pageFontDataUrl } from "../bridge/animation";
import { mediaRender } from "../bridge/media";
import { thEdit } from "../i18n/thEdit";
import { thVoiceover as T } from "../i18n/thVoiceover";
import { effectiveSettings } from "../lib/ai/effective";
import { renderCaptions } from "../lib/captions/render";
import { speedValue } from "../lib/dub/voices";
import {
  boardScenes,
  boardTimings,
  boardView,
  resolveVisuals,
  voiceoverCaptions,
  type ResolvedVisual,
  type VoScene,
} from "../lib/edl/voiceover";
import { assembleVoiceover } from "../lib/edl/voiceover";
import { reviewEdl, summarizeReview } from "../lib/edl";
import {
  cardOverlays,
  clipCards,
  drawTextCards,
  placeCards,
  renderCards,
  renderedCardFiles,
  sceneCards,
  sceneTextCardWords,
  type CardOverlay,
} from "../lib/cards";
import {
  captionBand,
  recordingScenes,
  renderDeviceFrames,
  screenFrameOf,
} from "../lib/finish/devices";
import { voiceoverExportTimeline } from "../lib/export";
import { finishKey, finishPlan } from "../lib/finish";
import { brandColorOf, decorAccent } from "../lib/finish/paint";
import { freezeSettings, freezesForEdl, renderFreezeCallouts } from "../lib/popups";
import type { Branding } from "../lib/edl";
import { BRAND_PREFIX, isBrandFont } from "../lib/fonts/catalogue";
import { exportFontData, shippedFontFiles, type BrandFontFile } from "../lib/fonts/loader";
import type { ExportFont } from "../lib/export/timeline";
import { BEAT_CUT_MUSIC } from "../lib/music/beatCut";
import { musicStatus, trackLabel } from "../lib/music/choice";
import {
  computeRenderKey,
  renderLength,
  outputPlan,
  renderOutputPath,
  renderSettingsKey,
  renderSummary,
} from "../lib/output";
import { editClip } from "../lib/project/clipEdit";
import type { Channel, Clip, Project, Ratio, RenderRecord } from "../lib/project/types";
import { captionLook, type CaptionLook } from "../lib/style";
import { cardTheme } from "../lib/style/cardTheme";
import { channelBrandFonts } from "../lib/fonts/brandFonts";
import { channelOf, type FlowHost, latestProject, projectFolder } from "./host";
import { colorAdjust, drawBranding } from "./renderDecor";
import { channelLuts, clipColor } from "../lib/finish/color";
import { renderedFile, startRenderJob, type RenderPending } from "./renderJob";
import { renderTarget, runningJobOf } from "./tracker";
import { voiceLengthTarget } from "./voiceoverRules";
import type { StaleVoices } from "./voiceover/voice";
import { isJsonRecord, type JsonRecord } from "../lib/json/record";

const PREPARED_PCT = 8;

const safeId = (id: string) => id.replace(/[^A-Za-z0-9_-]/gu, "_");

/** The text card's file under the project folder. */
export function textCardPath(clipId: string, frame: { width: number; height: number }, id: string) {
  return `render/${clipId}/vo/${frame.width}x${frame.height}/card_${safeId(id)}.png`;
}

/** A scene shows its own picture: anything but a card, or a card whose video was made. */
function cardShown(
  scene: VoScene,
  files: Readonly<Record<string, { path: string } | undefined>>,
): boolean {
  const v = scene.visual;
  if (!v) return false;
  if (v.kind !== "card") return true;
  const key = typeof v.key === "string" && v.key ? v.key : scene.id;
  return !!(files[key] ?? files[scene.id]);
}

interface RenderedCards {
  /** Card key → its video, for scenes shown as a card. */
  files: Record<string, { path: string; durationSec: number }>;
  /** The clip's cards laid over their scenes. */
  overlays: CardOverlay[];
  /** Cards that could not be made. */
  lost: number;
}

/**
 * The graphic cards of the clip, encoded into videos: scenes shown as a card and the cards laid
 * over scenes. With `encode` off nothing is drawn; the files the render made are found by their
 * content's name.
 */
async function voiceoverCards(input: {
  channel: Channel;
  clip: Clip;
  scenes: readonly VoScene[];
  spans: readonly { sceneId: string; start: number; end: number }[];
  totalSec: number;
  frame: { width: number; height: number };
  fps: number;
  projectDir: string | null;
  encode: boolean;
  isCancelled?: () => boolean;
  onProgress?: (done: number, total: number) => void;
}): Promise<RenderedCards> {
  const theme = cardTheme(input.channel.style, { channelName: input.channel.name });
  const own = sceneCards(input.scenes);
  const laid = placeCards(clipCards(input.clip.cards), input.spans, input.totalSec);
  const all = [...own, ...laid.map((t) => ({ id: t.card.id, spec: t.card.spec }))];
  let files: Record<string, string> = {};
  if (input.encode && all.length > 0) {
    files = await renderCards({
      theme,
      frame: input.frame,
      fps: input.fps,
      projectDir: input.projectDir,
      cards: all,
      brandFonts: channelBrandFonts(input.channel),
      ...(input.isCancelled ? { isCancelled: input.isCancelled } : {}),
      ...(input.onProgress ? { onProgress: input.onProgress } : {}),
    });
  } else {
    files = renderedCardFiles({
      theme,
      frame: input.frame,
      fps: input.fps,
      projectDir: input.projectDir,
      cards: all,
    });
  }
  const out: RenderedCards["files"] = {};
  for (const card of own) {
    const path = files[card.id];
    if (path) out[card.id] = { path, durationSec: card.spec.durationSec };
  }
  return {
    files: out,
    overlays: cardOverlays(laid, files),
    lost: all.filter((c) => !files[c.id]).length,
  };
}

export interface VoiceoverPieces {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  scenes: VoScene[];
  visuals: Record<string, ResolvedVisual>;
  missing: string[];
  textCards: Record<string, string>;
  speed: number;
}

/**
 * Scenes without a picture (or whose card could not be made) get their text card, drawn and
 * written (when a folder is given).
 */
async function textCards(
  clip: Clip,
  channel: Channel,
  scenes: readonly VoScene[],
  frame: { width: number; height: number },
  projectDir: string | null,
  draw: boolean,
  shown: (scene: VoScene) => boolean = (scene) => !!scene.visual,
): Promise<Record<string, string>> {
  const cards: Record<string, string> = {};
  const drawn: { id: string; words: string }[] = [];
  for (const scene of scenes) {
    if (shown(scene)) continue;
    cards[scene.id] = textCardPath(clip.id, frame, scene.id);
    drawn.push({ id: scene.id, words: sceneTextCardWords(clip.voiceover?.scenes, scene) });
  }
  if (draw && projectDir) {
    const look = {
      frame,
      brandColor: channel.style.brand?.color ?? "",
      theme: cardTheme(channel.style, { channelName: channel.name }),
      brandFonts: channelBrandFonts(channel),
    };
    await drawTextCards(drawn, look, async (id, canvas) => {
      await filesWritePng(projectDir, cards[id]!, canvas.toDataURL("image/png"));
    });
  }
  return cards;
}

export interface RenderDeps {
  /** Re-cuts a beat-cut clip; resolves when its job ended. */
  recut(projectId: string, clipId: string): Promise<void>;
  /** Whether the clip's beat cut was made for another song. */
  beatCutStale(project: Project, channel: Channel | null, clip: Clip): boolean;
  /** The clip's voices made for another text or settings (null: the voice cannot be told). */
  staleVoices(projectId: string, clipId: string): Promise<StaleVoices | null>;
  /** Voices these scenes again; false when it did not (its own job shows why). */
  revoice(projectId: string, clipId: string, sceneIds: string[]): Promise<boolean>;
}

/** The clip's music as the render plays it: a beat cut's song full, faded, never ducked. */
function musicOf(
  planMusic: { file: string; gain: number } | undefined,
  clip: Clip,
): { file: string; gain: number; fadeInMs?: number; fadeOutMs?: number } | undefined {
  if (!planMusic) return undefined;
  return clip.voiceover?.beatCut ? { ...planMusic, ...BEAT_CUT_MUSIC } : planMusic;
}

export async function renderVoiceover(
  host: FlowHost,
  projectId: string,
  clipId: string,
  ratio: Ratio,
  deps: RenderDeps,
): Promise<void> {
  const { board } = host;
  const target = renderTarget(clipId, ratio);
  if (runningJobOf(board.getView().jobs, projectId, "render", target)) return;
  const before = latestProject(host, projectId);
  const firstClip = before.clips.find((c) => c.id === clipId);
  if (firstClip && deps.beatCutStale(before, channelOf(host, before), firstClip)) {
    try {
      await deps.recut(projectId, clipId);
    } catch {
      throw pageError("beat_cut", T.render.recutFailed, { hint: T.render.recutHint });
    }
  }
  // A line whose voice was made for another text (a re-voice that never ended, a line edited
  // since) is voiced first: a render never puts an old voice under a new line.
  let voices = await deps.staleVoices(projectId, clipId);
  if (voices && voices.ids.length > 0) {
    const voiced = await deps.revoice(projectId, clipId, voices.ids);
    voices = await deps.staleVoices(projectId, clipId);
    const left = voices?.ids[0];
    if (!voiced || left !== undefined) {
      const board = latestProject(host, projectId).clips.find((c) => c.id === clipId)?.voiceover;
      const at = board ? boardScenes(board).findIndex((s) => s.id === left) : -1;
      throw pageError("invalid_request", thEdit.edl.staleVoice(at + 1 || 1));
    }
  }
  const project = latestProject(host, projectId);
  const clip = project.clips.find((c) => c.id === clipId);
  // Voice-over renders send no usage events of their own.
  const job = startRenderJob(host, {
    projectId,
    label: T.render.label(clip?.title ?? "", ratio),
    target,
    phase: "captions",
    status: T.render.status,
    usage: false,
  });
  const { jobId } = job;
  const following = board.follow(jobId, (progress) =>
    board.progress(jobId, {
      phase: progress.phase === "matte" ? "compose" : progress.phase,
      pct: PREPARED_PCT + ((100 - PREPARED_PCT) * progress.pct) / 100,
      message: progress.message,
    }),
  );
  try {
    if (!clip?.voiceover) throw pageError("not_found", T.notFound);
    const channel = channelOf(host, project);
    if (!channel) throw pageError("not_found", T.notFound);
    const dir = await projectFolder(host, projectId);
    board.throwIfCancelled(jobId);
    const plan = await outputPlan(project, channel, clip, ratio);
    const frame = { width: plan.output.width, height: plan.output.height };
    const settings = effectiveSettings(channel, project, clip);
    const speed = speedValue(settings.voiceSpeed.value);
    const voBoard = clip.voiceover;
    const scenes = boardScenes(voBoard);
    const timings = boardTimings(voBoard, speed);
    const total = timings.at(-1)?.end ?? 0;

    const spoken = voiceoverCaptions(voBoard, channel, ratio, settings.subtitles.value, speed);
    const look = captionLook(
      channel.style.subtitle,
      settings.theme.value,
      channel.style.brand?.color,
      frame,
    );
    const brandFonts = channelBrandFonts(channel);
    const captions = await renderCaptions({
      clipId,
      cues: spoken.cues,
      frame,
      pops: spoken.pops.map((p) => p.text),
      look,
      brandFonts,
      fps: plan.output.fps,
      projectDir: dir,
      isCancelled: () => board.isCancelled(jobId),
      onProgress: (done, all) =>
        board.progress(jobId, { pct: all > 0 ? (done / all) * PREPARED_PCT * 0.7 : 0 }),
    });
    board.throwIfCancelled(jobId);

    const finish = finishPlan({
      channel,
      clip,
      totalSec: total,
      scenes: boardView(voBoard, timings),
      words: spoken.words.map((w) => ({ text: w.text, start: w.start, end: w.end })),
      pops: spoken.pops.map((p) => ({ text: p.text, start: p.start, end: p.end })),
    });
    // The finish's branding and pop-ups, drawn as the footage render draws them.
    const { brand, popups } = await drawBranding({
      projectDir: dir,
      channel,
      clip,
      imageClipId: clipId,
      frame,
      fps: plan.output.fps,
      totalSec: total,
      finish,
      brandFonts,
      isCancelled: () => board.isCancelled(jobId),
    });
    const callouts = finish.freezes.length
      ? (
          await renderFreezeCallouts({
            projectDir: dir,
            clipId,
            frame,
            freezes: finish.freezes,
            accent: decorAccent(channel, finish),
            font: finish.hookFont.font,
            brandFonts,
          })
        ).files
      : {};
    board.throwIfCancelled(jobId);

    const spans = timings.map((t) => ({ sceneId: t.sceneId, start: t.start, end: t.end }));
    const graphics = await voiceoverCards({
      channel,
      clip,
      scenes,
      spans,
      totalSec: total,
      frame,
      fps: plan.output.fps,
      projectDir: dir,
      encode: true,
      isCancelled: () => board.isCancelled(jobId),
      onProgress: (done, all) =>
        board.progress(jobId, { pct: PREPARED_PCT * (0.7 + (0.2 * done) / Math.max(1, all)) }),
    });
    board.throwIfCancelled(jobId);
    const frames = await renderDeviceFrames({
      projectDir: dir,
      clipId,
      frame,
      scenes: recordingScenes(scenes),
      choice: screenFrameOf(clip, channel),
      color: brandColorOf(channel),
      font: finish.hookFont.font,
      captions: captionBand(look, frame, spoken.cues.length > 0),
    });

    const cards = await textCards(clip, channel, scenes, frame, dir, true, (scene) =>
      cardShown(scene, graphics.files),
    );
    const stills: Record<string, string> = {};
    for (const [id, rel] of Object.entries(cards)) stills[id] = `${dir}/${rel}`;
    const { visuals } = resolveVisuals(scenes, stills, graphics.files, { crop: true, frames });
    const music = musicOf(finish.music, clip);
    const color = colorAdjust(clipColor(clip.color), channelLuts(channel));
    const freezeLook = freezeSettings((channel.style as JsonRecord).freeze, clip.finish?.freeze);
    const branding: Branding = {
      overlays: [...brand.overlays, ...popups],
      sfx: finish.sfx,
      transitions: finish.transitions,
      voiceFx: finish.voiceFx,
      freezes: freezesForEdl(finish.freezes, freezeLook, callouts),
      ...(brand.intro ? { intro: brand.intro } : {}),
      ...(brand.outro ? { outro: brand.outro } : {}),
      ...(music ? { music } : {}),
      ...(finish.grade ? { grade: finish.grade } : {}),
      ...(color ? { color } : {}),
    };
    const { edl: assembled, looped } = assembleVoiceover({
      board: voBoard,
      ratio,
      visuals,
      ...(typeof voBoard.ambience === "number" ? { ambience: voBoard.ambience } : {}),
      cards: graphics.overlays,
      captions,
      branding,
      output: plan.output,
      fps: plan.output.fps,
      speed,
      ...(isJsonRecord(voBoard.montage) ? { montage: voBoard.montage as never } : {}),
      ...(voices ? { voiceKey: voices.keyOf } : {}),
    });
    // Held against the same length as the storyboard's voice length check, so a script the
    // board says is too long to cut stops here with the review's own words.
    const length = voiceLengthTarget(project, channel, clip);
    const { edl, report } = reviewEdl(
      assembled,
      length ? { ...length, kind: "voiceover" } : undefined,
    );
    if (report.blocking) {
      const issue = report.issues.find((i) => i.level === "error")!;
      throw pageError("quality", issue.message, { hint: thEdit.review.blockingHint });
    }
    board.progress(jobId, { pct: PREPARED_PCT });
    board.throwIfCancelled(jobId);

    await filesEnsureDir(dir, `render/${clipId}`);
    board.throwIfCancelled(jobId);
    const outPath = renderOutputPath(dir, clipId, ratio);
    const check = summarizeReview(report);
    const kept: RenderPending["record"] = {
      captions: spoken.cues.length,
      settingsKey: renderSettingsKey(plan.output),
      renderKey: computeRenderKey({ ratio, output: plan.output, channel, project, clip }),
      finishKey: finishKey(channel, clip),
    };
    if (check) kept.check = check;
    job.launching({ clipId, ratio, outPath, record: kept });
    const result = await mediaRender(dir, edl, outPath, { quality: "final" }, jobId);
    board.throwIfCancelled(jobId);

    const record: RenderRecord = {
      ...renderedFile(result, spoken.cues.length, renderSettingsKey(plan.output)),
      renderKey: kept.renderKey!,
      finishKey: kept.finishKey!,
    };
    if (check) record.check = check;
    const R = T.render;
    const voiced = scenes.filter((s) => s.voice && s.text.trim() && !s.selfVoice).length;
    const graphicCount = Object.keys(graphics.files).length + graphics.overlays.length;
    const track = musicStatus(channel, clip).track;
    const parts = [
      voBoard.beatCut ? R.shots(voBoard.beatCut.shots.length) : R.captions(spoken.cues.length),
      renderLength(result.duration),
      renderSummary(result, plan.output),
      ...plan.notes,
      voiced > 0 ? R.voiceLines(voiced) : "",
      Object.keys(cards).length > 0 ? R.textCards(Object.keys(cards).length) : "",
      graphicCount > 0 ? R.graphicCards(graphicCount) : "",
      finish.popups.length > 0 ? R.popups(finish.popups.length) : "",
      finish.freezes.length > 0 ? R.freezes(finish.freezes.length) : "",
      host.inShell && graphics.lost > 0 ? R.cardsLost(graphics.lost) : "",
      Object.keys(frames).length > 0 ? R.framed(Object.keys(frames).length) : "",
      looped.length > 0 ? R.looped(looped.length) : "",
      music && track ? R.music(trackLabel(track)) : "",
      ...brand.warnings,
      ...(voBoard.warnings ?? []),
    ];
    job.succeed(
      result,
      (p) =>
        editClip(p, clipId, (c) => ({ ...c, renders: { ...(c.renders ?? {}), [ratio]: record } })),
      parts,
    );
  } catch (thrown) {
    job.fail(thrown);
  } finally {
    following.stop();
  }
}

/** The subtitle cues of the clip's narration at a size. */
export function voiceoverSrtCues(project: Project, channel: Channel, clip: Clip, ratio: string) {
  if (!clip.voiceover) throw pageError("not_found", T.notFound);
  const settings = effectiveSettings(channel, project, clip);
  return voiceoverCaptions(
    clip.voiceover,
    channel,
    ratio,
    true,
    speedValue(settings.voiceSpeed.value),
  ).cues;
}

/**
 * The caption font for an editor to install: a brand font by its file, a library weight by its
 * data, a weight the page ships by its files (Thai and Latin). Without one the editor shows the
 * captions in a font of its own, which is no reason to stop the export.
 */
export async function captionExportFont(
  look: Pick<CaptionLook, "font" | "weight">,
  brandFonts: readonly BrandFontFile[],
  /** `caption`, or `hook` for the opening title's font. */
  id: "caption" | "hook" = "caption",
): Promise<ExportFont | null> {
  const { font, weight } = look;
  try {
    if (isBrandFont(font)) {
      const path = brandFonts.find((f) => f.id === font)?.path;
      return path ? { id, family: font.slice(BRAND_PREFIX.length), weight, path } : null;
    }
    const library = await exportFontData(font, weight);
    if (library) return { id, family: library.family, weight, data: [library.base64] };
    const shipped = await shippedFontFiles(font, weight);
    if (shipped && shipped.urls.length > 0) {
      const data = await Promise.all(
        shipped.urls
          .slice(0, 4)
          .map(async (url) => (await pageFontDataUrl(url)).replace(/^data:[^,]*,/u, "")),
      );
      return { id, family: shipped.family, weight, data };
    }
  } catch {
    // A font that cannot be read stays out of the export.
  }
  return null;
}

export interface VoiceoverTimelineInput {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: string;
  projectDir: string | null;
  target?: string;
  /** The key a voice of the voice set now has for a text: the editor never gets an old voice. */
  voiceKey?: (text: string) => string;
}

/**
 * The editor-export timeline of a voice-over clip. Scenes without a picture play their text
 * cards, which exist once the size was rendered.
 */
export async function voiceoverTimeline(
  input: VoiceoverTimelineInput,
): Promise<{ timeline: BridgeTimeline; notes: string[] }> {
  const { project, channel, clip, ratio } = input;
  if (!clip.voiceover) throw pageError("not_found", T.notFound);
  const plan = await outputPlan(project, channel, clip, ratio);
  const frame = { width: plan.output.width, height: plan.output.height };
  const settings = effectiveSettings(channel, project, clip);
  const speed = speedValue(settings.voiceSpeed.value);
  const scenes = boardScenes(clip.voiceover);
  const timings = boardTimings(clip.voiceover, speed);
  const rendered = !!clip.renders?.[ratio as Ratio];
  // The cards' videos are the render's own: found by their content, never drawn again here.
  const graphics = rendered
    ? await voiceoverCards({
        channel,
        clip,
        scenes,
        spans: timings.map((t) => ({ sceneId: t.sceneId, start: t.start, end: t.end })),
        totalSec: timings.at(-1)?.end ?? 0,
        frame,
        fps: plan.output.fps,
        projectDir: input.projectDir,
        encode: false,
      })
    : { files: {}, overlays: [], lost: 0 };
  const cards = await textCards(clip, channel, scenes, frame, input.projectDir, false, (scene) =>
    cardShown(scene, graphics.files),
  );
  if (Object.keys(cards).length > 0 && !rendered) {
    throw pageError("invalid_request", T.export.noPictures, { hint: T.export.noPicturesHint });
  }
  const stills: Record<string, string> = {};
  for (const [id, rel] of Object.entries(cards)) {
    stills[id] = input.projectDir ? `${input.projectDir}/${rel}` : rel;
  }
  const { visuals } = resolveVisuals(scenes, stills, graphics.files);
  const spoken = voiceoverCaptions(clip.voiceover, channel, ratio, settings.subtitles.value, speed);
  const look = captionLook(
    channel.style.subtitle,
    settings.theme.value,
    channel.style.brand?.color,
    frame,
  );
  const finish = finishPlan({
    channel,
    clip,
    totalSec: timings.at(-1)?.end ?? 0,
    scenes: boardView(clip.voiceover, timings),
    words: spoken.words.map((w) => ({ text: w.text, start: w.start, end: w.end })),
    pops: spoken.pops.map((p) => ({ text: p.text, start: p.start, end: p.end })),
  });
  const music = musicOf(finish.music, clip);
  // The XML format carries no styled text: its captions travel as the pictures of the render.
  const captionImages =
    input.target === "fcp7" && input.projectDir && spoken.cues.length > 0
      ? await renderCaptions({
          clipId: clip.id,
          cues: spoken.cues,
          frame,
          pops: spoken.pops.map((p) => p.text),
          look,
          brandFonts: channelBrandFonts(channel),
          fps: plan.output.fps,
          projectDir: input.projectDir,
        })
      : [];
  // Editors that style text get the caption font itself; the XML format got pictures instead.
  const font =
    input.target !== "fcp7" && spoken.cues.length > 0
      ? await captionExportFont(look, channelBrandFonts(channel))
      : null;
  const timeline = voiceoverExportTimeline({
    board: clip.voiceover,
    channel,
    ratio,
    visuals,
    cards: graphics.overlays,
    output: plan.output,
    projectDir: input.projectDir,
    cues: spoken.cues,
    pops: spoken.pops,
    look,
    ...(captionImages.length > 0 ? { captionImages } : {}),
    ...(font ? { fonts: [font] } : {}),
    clip,
    fixedFps: plan.fixedFps,
    ...(music ? { music } : {}),
    ...(input.voiceKey ? { voiceKey: input.voiceKey } : {}),
  });
  return { timeline, notes: [] };
}
