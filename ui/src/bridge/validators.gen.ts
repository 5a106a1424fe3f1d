// GENERATED from the back end's command table and the types its handlers register (core's
// record table) by tools/command_typings, beside commands.gen.ts: do not edit. Regenerate with
//   cmake --build build --target command_typings
//
// A validator per record, each way it travels, with exactly the table's fields: a key the back end
// may leave out is optional, one it writes as null is nullable, whole numbers are checked as such,
// and records nest as they are written; keys beyond the table pass through. `replyValidators`
// holds every command's reply validator, with which the bridge's `invoke` checks each reply. Only
// zod and types are imported, so the fake back end may use it without leading back to the
// connection.
import type * as T from "./commands.gen";
import { z } from "./zod";

const whole = z.refine<number>(Number.isInteger, "expected a whole number");
const integer = () => z.number().check(whole);
const natural = () => z.number().check(whole, z.nonnegative());

export const systemInfoValidator = (): z.ZodMiniType<T.SystemInfo> =>
  z.looseObject({
    projectsDir: z.string(),
    gpus: z.array(z.string()),
    matteGpu: z.string(),
    whisperGpu: z.boolean(),
  });

export const pickOptionsValidator = (): z.ZodMiniType<T.PickOptions> =>
  z.looseObject({
    kind: z.optional(z.string()),
    title: z.optional(z.nullable(z.string())),
    multiple: z.optional(z.boolean()),
    directory: z.optional(z.boolean()),
    filters: z.optional(z.array(pickFilterValidator())),
    defaultPath: z.optional(z.nullable(z.string())),
    owner: z.optional(z.nullable(integer())),
  });

export const pickFilterValidator = (): z.ZodMiniType<T.PickFilter> =>
  z.looseObject({
    name: z.optional(z.string()),
    extensions: z.optional(z.array(z.string())),
  });

export const storeInfoValidator = (): z.ZodMiniType<T.StoreInfo> =>
  z.looseObject({
    root: z.string(),
    envelopeVersion: natural(),
  });

export const projectListValidator = (): z.ZodMiniType<T.ProjectList> =>
  z.looseObject({
    projects: z.array(projectEntryValidator()),
    errors: z.array(projectLoadErrorValidator()),
  });

export const projectEntryValidator = (): z.ZodMiniType<T.ProjectEntry> =>
  z.looseObject({
    id: z.string(),
    dir: z.string(),
    schemaVersion: natural(),
    savedAt: natural(),
    data: z.unknown(),
  });

export const projectLoadErrorValidator = (): z.ZodMiniType<T.ProjectLoadError> =>
  z.looseObject({
    id: z.string(),
    message: z.string(),
  });

export const projectSaveReplyValidator = (): z.ZodMiniType<T.ProjectSaveReply> =>
  z.looseObject({
    id: z.string(),
    dir: z.string(),
    savedAt: natural(),
  });

export const channelsDocumentValidator = (): z.ZodMiniType<T.ChannelsDocument> =>
  z.looseObject({
    schemaVersion: natural(),
    savedAt: natural(),
    data: z.unknown(),
  });

export const projectDeleteReportValidator = (): z.ZodMiniType<T.ProjectDeleteReport> =>
  z.looseObject({
    deleted: z.boolean(),
    freedBytes: natural(),
    files: natural(),
    cancelledJobs: natural(),
    sharedRemoved: z.array(z.string()),
    sharedKept: natural(),
    leftovers: z.array(z.string()),
  });

export const trashInfoValidator = (): z.ZodMiniType<T.TrashInfo> =>
  z.looseObject({
    bytes: natural(),
    entries: natural(),
    freedBytes: natural(),
    leftovers: z.array(z.string()),
    kept: z.array(keptFolderValidator()),
  });

export const keptFolderValidator = (): z.ZodMiniType<T.KeptFolder> =>
  z.looseObject({
    path: z.string(),
    reason: z.string(),
  });

export const storageInfoValidator = (): z.ZodMiniType<T.StorageInfo> =>
  z.looseObject({
    root: z.string(),
    isDefault: z.boolean(),
    defaultRoot: z.string(),
    exists: z.boolean(),
    freeBytes: z.nullable(natural()),
    projects: natural(),
  });

export const storagePlanValidator = (): z.ZodMiniType<T.StoragePlan> =>
  z.looseObject({
    target: z.string(),
    projects: natural(),
    files: natural(),
    bytes: natural(),
    sameVolume: z.boolean(),
    freeBytes: z.nullable(natural()),
    neededBytes: natural(),
    enoughSpace: z.boolean(),
  });

export const storageMoveReportValidator = (): z.ZodMiniType<T.StorageMoveReport> =>
  z.looseObject({
    root: z.string(),
    projects: natural(),
    bytes: natural(),
    leftovers: z.array(z.string()),
  });

export const devFlagsValidator = (): z.ZodMiniType<T.DevFlags> =>
  z.looseObject({
    fixtures: z.boolean(),
    stubLlm: z.boolean(),
  });

export const runningJobValidator = (): z.ZodMiniType<T.RunningJob> =>
  z.looseObject({
    jobId: z.string(),
    phase: z.nullable(z.string()),
    pct: z.number(),
  });

export const snapWordValidator = (): z.ZodMiniType<T.SnapWord> =>
  z.looseObject({
    text: z.string(),
    start: z.number(),
    end: z.number(),
    type: z.string(),
    speaker: z.optional(z.nullable(z.string())),
  });

export const snapOptionsValidator = (): z.ZodMiniType<T.SnapOptions> =>
  z.looseObject({
    leadMs: z.optional(z.number()),
    tailMs: z.optional(z.number()),
    sourceDuration: z.optional(z.nullable(z.number())),
  });

export const snappedRangeValidator = (): z.ZodMiniType<T.SnappedRange> =>
  z.looseObject({
    start: z.number(),
    end: z.number(),
  });

export const libraryItemValidator = (): z.ZodMiniType<T.LibraryItem> =>
  z.looseObject({
    path: z.string(),
    fileName: z.string(),
    size: natural(),
    kind: z.string(),
  });

export const linkSourceValidator = (): z.ZodMiniType<T.LinkSource> =>
  z.looseObject({
    path: z.string(),
    fileName: z.string(),
    id: z.string(),
    title: z.string(),
    duration: z.number(),
    uploader: z.nullable(z.string()),
    extractor: z.string(),
    webpageUrl: z.string(),
    license: z.nullable(z.string()),
    size: natural(),
    cached: z.boolean(),
  });

export const linkImportStatusValidator = (): z.ZodMiniType<T.LinkImportStatus> =>
  z.looseObject({
    supported: z.boolean(),
    toolInstalled: z.boolean(),
    toolVersion: z.string(),
    toolSizeMb: natural(),
    toolLicense: z.string(),
  });

export const audioStatsValidator = (): z.ZodMiniType<T.AudioStats> =>
  z.looseObject({
    lufs: z.nullable(z.number()),
    truePeak: z.nullable(z.number()),
    noiseFloor: z.nullable(z.number()),
    flatFactor: z.nullable(z.number()),
  });

export const sourceCheckValidator = (): z.ZodMiniType<T.SourceCheck> =>
  z.looseObject({
    hash: z.string(),
    path: z.string(),
    status: z.enum(["ok", "missing", "changed"]),
    media: z.optional(sourceEntryValidator()),
  });

export const sourceEntryValidator = (): z.ZodMiniType<T.SourceEntry> =>
  z.looseObject({
    hash: z.string(),
    path: z.string(),
    originalPath: z.string(),
    dir: z.string(),
    info: mediaInfoValidator(),
    poster: z.nullable(z.string()),
    filmstrip: z.array(z.string()),
    audioWav: z.nullable(z.string()),
    transcribed: z.boolean(),
    cached: z.boolean(),
  });

export const mediaInfoValidator = (): z.ZodMiniType<T.MediaInfo> =>
  z.looseObject({
    path: z.string(),
    duration: z.number(),
    width: natural(),
    height: natural(),
    codedWidth: natural(),
    codedHeight: natural(),
    sar: z.array(natural()),
    rotation: natural(),
    orientation: z.enum(["portrait", "landscape", "square"]),
    fps: z.number(),
    hasVideo: z.boolean(),
    hasAudio: z.boolean(),
    videoCodec: z.nullable(z.string()),
    audioCodec: z.nullable(z.string()),
    pixFmt: z.nullable(z.string()),
    colorTransfer: z.nullable(z.string()),
    colorSpace: z.nullable(z.string()),
    colorRange: z.nullable(z.string()),
    hdr: z.boolean(),
    audioSampleRate: z.nullable(natural()),
    audioChannels: z.nullable(natural()),
    formatName: z.nullable(z.string()),
    size: natural(),
    bitRate: z.nullable(natural()),
  });

export const engineInfoValidator = (): z.ZodMiniType<T.EngineInfo> =>
  z.looseObject({
    ffmpeg: z.nullable(toolLocationValidator()),
    ffprobe: z.nullable(toolLocationValidator()),
    version: z.nullable(z.string()),
    hasZscale: z.boolean(),
    hasLibx264: z.boolean(),
    hasLibx265: z.boolean(),
  });

export const toolLocationValidator = (): z.ZodMiniType<T.ToolLocation> =>
  z.looseObject({
    path: z.string(),
    source: z.enum(["env", "sidecar", "path"]),
  });

export const importItemValidator = (): z.ZodMiniType<T.ImportItem> =>
  z.looseObject({
    path: z.string(),
    ok: z.boolean(),
    media: z.optional(sourceEntryValidator()),
    error: z.optional(appErrorValidator()),
  });

export const appErrorValidator = (): z.ZodMiniType<T.AppError> =>
  z.looseObject({
    code: z.string(),
    message: z.string(),
    detail: z.optional(z.string()),
    hint: z.optional(z.string()),
    reason: z.optional(z.string()),
  });

export const proxyReplyValidator = (): z.ZodMiniType<T.ProxyReply> =>
  z.looseObject({
    path: z.string(),
    tier: z.enum(["quick", "full"]),
    cached: z.boolean(),
    width: natural(),
    height: natural(),
    hwaccel: z.nullable(z.string()),
    elapsedSec: z.number(),
    size: natural(),
  });

export const proxyUsageValidator = (): z.ZodMiniType<T.ProxyUsage> =>
  z.looseObject({
    files: natural(),
    bytes: natural(),
    capBytes: natural(),
  });

export const speechEnergyValidator = (): z.ZodMiniType<T.SpeechEnergy> =>
  z.looseObject({
    version: natural(),
    hash: z.string(),
    hopSec: z.number(),
    frames: natural(),
    db: z.string(),
    zcr: z.string(),
  });

export const visualScanValidator = (): z.ZodMiniType<T.VisualScan> =>
  z.looseObject({
    version: natural(),
    hash: z.string(),
    durationSec: z.number(),
    input: z.string(),
    samples: z.array(visualSampleValidator()),
  });

export const visualSampleValidator = (): z.ZodMiniType<T.VisualSample> =>
  z.looseObject({
    t: z.number(),
    motion: z.number(),
    blur: z.optional(z.number()),
  });

export const srtCueValidator = (): z.ZodMiniType<T.SrtCue> =>
  z.looseObject({
    start: z.number(),
    end: z.number(),
    text: z.string(),
  });

export const transcriptValidator = (): z.ZodMiniType<T.Transcript> =>
  z.looseObject({
    words: z.array(transcriptWordValidator()),
    language: z.nullable(z.string()),
    duration: z.number(),
    text: z.string(),
    model: z.string(),
    chunks: natural(),
    prompt: z.optional(z.string()),
  });

export const transcriptWordValidator = (): z.ZodMiniType<T.TranscriptWord> =>
  z.looseObject({
    text: z.string(),
    start: z.number(),
    end: z.number(),
    type: z.string(),
    speaker: z.nullable(z.string()),
  });

export const sttStatusValidator = (): z.ZodMiniType<T.SttStatus> =>
  z.looseObject({
    engine: z.string(),
    effective: z.nullable(z.string()),
    hasElevenlabsKey: z.boolean(),
    selectedModel: z.nullable(z.string()),
    model: z.nullable(z.string()),
    models: z.array(sttModelStatusValidator()),
    packs: z.array(sttPackStatusValidator()),
    gpu: sttGpuStatusValidator(),
    binaryOk: z.boolean(),
    binarySource: z.nullable(z.string()),
    whisperCpp: z.string(),
    whisperReady: z.boolean(),
    threads: natural(),
    modelsDir: z.string(),
    freeMb: z.nullable(natural()),
    lastRun: z.nullable(sttRunStatsValidator()),
  });

export const sttModelStatusValidator = (): z.ZodMiniType<T.SttModelStatus> =>
  z.looseObject({
    id: z.string(),
    name: z.string(),
    note: z.string(),
    sizeMb: natural(),
    installed: z.boolean(),
    recommended: z.boolean(),
    downloading: z.boolean(),
    partialMb: natural(),
  });

export const sttPackStatusValidator = (): z.ZodMiniType<T.SttPackStatus> =>
  z.looseObject({
    id: z.string(),
    name: z.string(),
    note: z.string(),
    sizeMb: natural(),
    installedSizeMb: natural(),
    installed: z.boolean(),
    gpu: z.boolean(),
    downloading: z.boolean(),
  });

export const sttGpuStatusValidator = (): z.ZodMiniType<T.SttGpuStatus> =>
  z.looseObject({
    available: z.boolean(),
    kind: z.nullable(z.string()),
    name: z.nullable(z.string()),
    enabled: z.boolean(),
    active: z.boolean(),
    needsPack: z.boolean(),
  });

export const sttRunStatsValidator = (): z.ZodMiniType<T.SttRunStats> =>
  z.looseObject({
    model: z.string(),
    audioSecs: z.number(),
    wallSecs: z.number(),
    speed: z.number(),
    backend: z.nullable(z.string()),
    threads: natural(),
    engineSource: z.string(),
  });

export const edlValidator = (): z.ZodMiniType<T.Edl> =>
  z.looseObject({
    version: natural(),
    sources: z.record(z.string(), z.string()),
    ranges: z.array(rangeValidator()),
    overlays: z.optional(z.array(overlayValidator())),
    output: outputSpecValidator(),
    audio: z.optional(audioSpecValidator()),
    intro: z.optional(z.nullable(bumperValidator())),
    outro: z.optional(z.nullable(bumperValidator())),
    music: z.optional(z.nullable(musicValidator())),
    sfx: z.optional(z.array(sfxValidator())),
    dub: z.optional(z.nullable(dubValidator())),
    voice: z.optional(z.array(voiceClipValidator())),
    transitions: z.optional(z.array(transitionValidator())),
    freezes: z.optional(z.array(freezeValidator())),
    voiceFx: z.optional(z.array(voiceFxValidator())),
    stabilize: z.optional(z.array(z.string())),
  });

export const rangeValidator = (): z.ZodMiniType<T.Range> =>
  z.looseObject({
    source: z.string(),
    start: z.number(),
    end: z.number(),
    mute: z.optional(z.boolean()),
    gain: z.optional(z.nullable(z.number())),
    motion: z.optional(
      z.nullable(z.enum(["zoom-in", "zoom-out", "pan-left", "pan-right", "pan-up", "pan-down"])),
    ),
    focus: z.optional(z.nullable(focusValidator())),
    motionZoom: z.optional(z.nullable(z.number())),
    zoom: z.optional(z.nullable(rangeZoomValidator())),
    crop: z.optional(z.nullable(pxRectValidator())),
    frame: z.optional(z.nullable(rangeFrameValidator())),
  });

export const focusValidator = (): z.ZodMiniType<T.Focus> =>
  z.looseObject({
    x: z.number(),
    y: z.number(),
  });

export const rangeZoomValidator = (): z.ZodMiniType<T.RangeZoom> =>
  z.looseObject({
    keys: z.array(zoomKeyValidator()),
    x: z.optional(z.nullable(z.number())),
    y: z.optional(z.nullable(z.number())),
  });

export const zoomKeyValidator = (): z.ZodMiniType<T.ZoomKey> =>
  z.looseObject({
    t: z.number(),
    z: z.number(),
    linear: z.optional(z.boolean()),
    x: z.optional(z.nullable(z.number())),
    y: z.optional(z.nullable(z.number())),
  });

export const pxRectValidator = (): z.ZodMiniType<T.PxRect> =>
  z.looseObject({
    x: z.number(),
    y: z.number(),
    w: z.number(),
    h: z.number(),
  });

export const rangeFrameValidator = (): z.ZodMiniType<T.RangeFrame> =>
  z.looseObject({
    image: z.string(),
    screen: pxRectValidator(),
  });

export const overlayValidator = (): z.ZodMiniType<T.Overlay> =>
  z.looseObject({
    file: z.string(),
    startInOutput: z.number(),
    duration: z.number(),
    kind: z.enum(["caption", "broll", "hook", "logo", "keyword"]),
    x: z.optional(z.nullable(integer())),
    y: z.optional(z.nullable(integer())),
    w: z.optional(z.nullable(natural())),
    h: z.optional(z.nullable(natural())),
    matteOf: z.optional(z.nullable(matteRefValidator())),
    zoom: z.optional(z.nullable(z.number())),
    fileStart: z.optional(z.nullable(z.number())),
    bubble: z.optional(z.nullable(faceBubbleValidator())),
    speed: z.optional(z.nullable(z.enum(["slow", "ramp", "fast"]))),
  });

export const matteRefValidator = (): z.ZodMiniType<T.MatteRef> =>
  z.looseObject({
    source: z.string(),
    start: z.number(),
    end: z.number(),
  });

export const faceBubbleValidator = (): z.ZodMiniType<T.FaceBubble> =>
  z.looseObject({
    corner: z.optional(z.enum(["top-left", "top-right", "bottom-left", "bottom-right"])),
    shape: z.optional(z.enum(["circle", "rounded"])),
    size: z.optional(z.nullable(z.number())),
    focus: z.optional(z.nullable(focusValidator())),
  });

export const outputSpecValidator = (): z.ZodMiniType<T.OutputSpec> =>
  z.looseObject({
    width: natural(),
    height: natural(),
    fps: z.number(),
    fit: z.optional(z.enum(["crop-center", "blur-pad", "fit"])),
    grade: z.optional(z.nullable(z.string())),
    color: z.optional(z.nullable(colorAdjustValidator())),
    quality: z.optional(z.nullable(z.enum(["small", "standard", "high"]))),
    codec: z.optional(z.nullable(z.enum(["h264", "hevc"]))),
  });

export const colorAdjustValidator = (): z.ZodMiniType<T.ColorAdjust> =>
  z.looseObject({
    brightness: z.optional(z.number()),
    contrast: z.optional(z.number()),
    saturation: z.optional(z.number()),
    temperature: z.optional(z.number()),
    sharpness: z.optional(z.number()),
    film: z.optional(z.boolean()),
    look: z.optional(z.nullable(z.string())),
    lutFile: z.optional(z.nullable(z.string())),
    strength: z.optional(z.nullable(z.number())),
    vignette: z.optional(z.boolean()),
    grain: z.optional(z.boolean()),
  });

export const audioSpecValidator = (): z.ZodMiniType<T.AudioSpec> =>
  z.looseObject({
    fadeMs: z.optional(z.number()),
    loudnorm: z.optional(z.boolean()),
  });

export const bumperValidator = (): z.ZodMiniType<T.Bumper> =>
  z.looseObject({
    file: z.string(),
    duration: z.optional(z.nullable(z.number())),
  });

export const musicValidator = (): z.ZodMiniType<T.Music> =>
  z.looseObject({
    file: z.string(),
    gain: z.number(),
    duckGain: z.optional(z.nullable(z.number())),
    speech: z.optional(z.array(timeSpanValidator())),
    fadeInMs: z.optional(z.number()),
    fadeOutMs: z.optional(z.number()),
    underBumpers: z.optional(z.boolean()),
  });

export const timeSpanValidator = (): z.ZodMiniType<T.TimeSpan> =>
  z.looseObject({
    start: z.number(),
    end: z.number(),
  });

export const sfxValidator = (): z.ZodMiniType<T.Sfx> =>
  z.looseObject({
    sound: z.enum([
      "whoosh",
      "pop",
      "swoosh",
      "click",
      "ding",
      "chime",
      "buzz",
      "boom",
      "riser",
      "typing",
      "shutter",
      "coin",
      "file",
    ]),
    file: z.optional(z.nullable(z.string())),
    at: z.array(z.number()),
    gain: z.number(),
    gains: z.optional(z.nullable(z.array(z.number()))),
    maxSec: z.optional(z.nullable(z.number())),
  });

export const dubValidator = (): z.ZodMiniType<T.Dub> =>
  z.looseObject({
    file: z.string(),
    originalGain: z.optional(z.number()),
  });

export const voiceClipValidator = (): z.ZodMiniType<T.VoiceClip> =>
  z.looseObject({
    file: z.string(),
    at: z.number(),
    gain: z.optional(z.number()),
  });

export const transitionValidator = (): z.ZodMiniType<T.Transition> =>
  z.looseObject({
    at: z.number(),
    kind: z.enum([
      "punch",
      "whip",
      "flash",
      "dip",
      "shake",
      "blur",
      "fade",
      "slide",
      "spin",
      "zoom",
      "glitch",
      "leak",
      "burn",
      "zoomblur",
      "fadeblack",
      "fadewhite",
    ]),
    strength: z.optional(z.enum(["subtle", "strong"])),
  });

export const freezeValidator = (): z.ZodMiniType<T.Freeze> =>
  z.looseObject({
    at: z.number(),
    duration: z.number(),
    image: z.optional(z.nullable(z.string())),
    focus: z.optional(z.nullable(focusValidator())),
    punch: z.optional(z.boolean()),
    flash: z.optional(z.boolean()),
  });

export const voiceFxValidator = (): z.ZodMiniType<T.VoiceFx> =>
  z.looseObject({
    start: z.number(),
    end: z.number(),
    effect: z.enum([
      "echo",
      "hall",
      "phone",
      "megaphone",
      "chipmunk",
      "deep",
      "robot",
      "whisper",
      "underwater",
    ]),
  });

export const cutawaySpanValidator = (): z.ZodMiniType<T.CutawaySpan> =>
  z.looseObject({
    source: z.string(),
    start: z.number(),
    end: z.number(),
  });

export const lookImportValidator = (): z.ZodMiniType<T.LookImport> =>
  z.looseObject({
    id: z.string(),
    name: z.string(),
    path: z.string(),
    size: natural(),
    preview: lookPreviewValidator(),
  });

export const lookPreviewValidator = (): z.ZodMiniType<T.LookPreview> =>
  z.looseObject({
    table: z.array(z.array(z.number())),
    matrix: z.array(z.number()),
  });

export const colorSampleAtValidator = (): z.ZodMiniType<T.ColorSampleAt> =>
  z.looseObject({
    path: z.string(),
    at: z.number(),
  });

export const colorSampleReplyValidator = (): z.ZodMiniType<T.ColorSampleReply> =>
  z.looseObject({
    brightness: z.number(),
    contrast: z.number(),
    saturation: z.number(),
    warmth: z.number(),
    frames: natural(),
  });

export const renderOptionsValidator = (): z.ZodMiniType<T.RenderOptions> =>
  z.looseObject({
    quality: z.optional(z.nullable(z.enum(["draft", "preview", "final"]))),
    keepTemp: z.optional(z.boolean()),
  });

export const renderResultValidator = (): z.ZodMiniType<T.RenderResult> =>
  z.looseObject({
    outPath: z.string(),
    duration: z.number(),
    expectedDuration: z.number(),
    introDuration: z.number(),
    width: natural(),
    height: natural(),
    size: natural(),
    fps: z.number(),
    bitRate: natural(),
    videoCodec: z.string(),
  });

export const stabilizeResultValidator = (): z.ZodMiniType<T.StabilizeResult> =>
  z.looseObject({
    apply: z.boolean(),
    shake: z.number(),
    zoom: z.number(),
    full: z.boolean(),
    cached: z.boolean(),
  });

export const timelineWordValidator = (): z.ZodMiniType<T.TimelineWord> =>
  z.looseObject({
    text: z.string(),
    start: z.number(),
    end: z.number(),
    type: z.string(),
    speaker: z.nullable(z.string()),
    source: z.string(),
    rangeIndex: natural(),
  });

export const modelSettingsValidator = (): z.ZodMiniType<T.ModelSettings> =>
  z.looseObject({
    active: z.enum(["rorov", "anthropic", "openai", "gemini", "local-claude", "local-codex"]),
    sources: z.record(z.string(), sourceModelsValidator()),
  });

export const sourceModelsValidator = (): z.ZodMiniType<T.SourceModels> =>
  z.looseObject({
    main: z.string(),
    fast: z.string(),
    reason: z.string(),
    reasonEffort: z.enum(["medium", "high", "xhigh"]),
    animation: z.string(),
    same: z.boolean(),
    defaultMain: z.string(),
    defaultFast: z.string(),
    defaultReason: z.string(),
    defaultAnimation: z.string(),
  });

export const aiStatusValidator = (): z.ZodMiniType<T.AiStatus> =>
  z.looseObject({
    mode: z.enum(["rorov", "custom", "local"]),
    modeChosen: z.boolean(),
    brain: z.enum(["anthropic", "openai", "gemini", "elevenlabs", "pexels", "pixabay"]),
    providers: z.array(providerStatusValidator()),
    rorov: rorovAvailabilityValidator(),
    customReady: z.boolean(),
    localBrain: z.enum(["claude", "codex"]),
    localModels: localModelsValidator(),
  });

export const providerStatusValidator = (): z.ZodMiniType<T.ProviderStatus> =>
  z.looseObject({
    id: z.enum(["anthropic", "openai", "gemini", "elevenlabs", "pexels", "pixabay"]),
    label: z.string(),
    role: z.enum(["brain", "voice", "broll"]),
    hasKey: z.boolean(),
    keyHint: z.nullable(z.string()),
    optional: z.boolean(),
    keyName: z.string(),
    model: z.nullable(z.string()),
  });

export const rorovAvailabilityValidator = (): z.ZodMiniType<T.RorovAvailability> =>
  z.looseObject({
    available: z.boolean(),
    signedIn: z.boolean(),
  });

export const localModelsValidator = (): z.ZodMiniType<T.LocalModels> =>
  z.looseObject({
    claude: z.string(),
    codex: z.string(),
  });

export const installResultValidator = (): z.ZodMiniType<T.InstallResult> =>
  z.looseObject({
    ok: z.boolean(),
    code: z.string(),
    message: z.string(),
    version: z.nullable(z.string()),
  });

export const localSetupStatusValidator = (): z.ZodMiniType<T.LocalSetupStatus> =>
  z.looseObject({
    tool: z.enum(["claude", "codex"]),
    os: z.string(),
    status: localToolStatusValidator(),
    node: nodeInfoValidator(),
    methods: z.array(installMethodInfoValidator()),
    loginCommand: z.string(),
    installing: z.boolean(),
    nodeDownloadUrl: z.string(),
    installExit: z.nullable(integer()),
    installHint: z.nullable(z.string()),
    installLogTail: z.nullable(z.string()),
  });

export const localToolStatusValidator = (): z.ZodMiniType<T.LocalToolStatus> =>
  z.looseObject({
    installed: z.boolean(),
    version: z.nullable(z.string()),
    loggedIn: z.boolean(),
    authMethod: z.nullable(z.string()),
    path: z.nullable(z.string()),
    loginCommand: z.string(),
    installUrl: z.string(),
    note: z.nullable(z.string()),
  });

export const nodeInfoValidator = (): z.ZodMiniType<T.NodeInfo> =>
  z.looseObject({
    found: z.boolean(),
    version: z.nullable(z.string()),
    ok: z.boolean(),
    npmFound: z.boolean(),
  });

export const installMethodInfoValidator = (): z.ZodMiniType<T.InstallMethodInfo> =>
  z.looseObject({
    method: z.enum(["native", "npm"]),
    manual: z.string(),
    shell: z.string(),
    needsNode: z.boolean(),
  });

export const localStatusValidator = (): z.ZodMiniType<T.LocalStatus> =>
  z.looseObject({
    claude: localToolStatusValidator(),
    codex: localToolStatusValidator(),
  });

export const localTestResultValidator = (): z.ZodMiniType<T.LocalTestResult> =>
  z.looseObject({
    ok: z.boolean(),
    code: z.string(),
    message: z.string(),
    ms: natural(),
  });

export const keyTestResultValidator = (): z.ZodMiniType<T.KeyTestResult> =>
  z.looseObject({
    ok: z.boolean(),
    code: z.string(),
    message: z.string(),
  });

export const agentRequestValidator = (): z.ZodMiniType<T.AgentRequest> =>
  z.looseObject({
    system: z.optional(z.string()),
    messages: z.array(agentMessageValidator()),
    tools: z.optional(z.array(agentToolValidator())),
    maxTokens: z.optional(z.nullable(natural())),
  });

export const agentMessageValidator = (): z.ZodMiniType<T.AgentMessage> =>
  z.looseObject({
    role: z.optional(z.nullable(z.enum(["user", "assistant"]))),
    text: z.optional(z.string()),
    toolResults: z.optional(z.array(toolResultValidator())),
    images: z.optional(z.array(z.string())),
    toolCalls: z.optional(z.array(toolCallInputValidator())),
    raw: z.optional(z.unknown()),
    rawProvider: z.optional(z.nullable(z.string())),
  });

export const toolResultValidator = (): z.ZodMiniType<T.ToolResult> =>
  z.looseObject({
    id: z.string(),
    name: z.string(),
    content: z.string(),
    isError: z.optional(z.boolean()),
  });

export const toolCallInputValidator = (): z.ZodMiniType<T.ToolCallInput> =>
  z.looseObject({
    id: z.string(),
    name: z.string(),
    args: z.unknown(),
  });

export const agentToolValidator = (): z.ZodMiniType<T.AgentTool> =>
  z.looseObject({
    name: z.string(),
    description: z.string(),
    inputSchema: z.unknown(),
  });

export const agentReplyValidator = (): z.ZodMiniType<T.AgentReply> =>
  z.looseObject({
    text: z.string(),
    toolCalls: z.array(toolCallValidator()),
    raw: z.unknown(),
    provider: z.string(),
    model: z.string(),
    stopReason: z.nullable(z.string()),
    truncated: z.boolean(),
    inputTokens: z.nullable(natural()),
    outputTokens: z.nullable(natural()),
  });

export const toolCallValidator = (): z.ZodMiniType<T.ToolCall> =>
  z.looseObject({
    id: z.string(),
    name: z.string(),
    args: z.unknown(),
  });

export const llmRequestValidator = (): z.ZodMiniType<T.LlmRequest> =>
  z.looseObject({
    system: z.optional(z.nullable(z.string())),
    messages: z.array(llmMessageValidator()),
    maxTokens: z.optional(z.nullable(natural())),
    json: z.optional(z.boolean()),
    model: z.optional(z.nullable(z.string())),
    role: z.optional(z.nullable(z.enum(["main", "fast", "reason", "animation"]))),
    effort: z.optional(z.nullable(z.string())),
    cache: z.optional(z.nullable(z.boolean())),
    maxMc: z.optional(z.nullable(natural())),
    images: z.optional(z.array(z.string())),
  });

export const llmMessageValidator = (): z.ZodMiniType<T.LlmMessage> =>
  z.looseObject({
    role: z.enum(["user", "assistant"]),
    content: z.string(),
  });

export const llmResultValidator = (): z.ZodMiniType<T.LlmResult> =>
  z.looseObject({
    text: z.string(),
    provider: z.string(),
    model: z.string(),
    inputTokens: z.nullable(natural()),
    outputTokens: z.nullable(natural()),
    stopReason: z.nullable(z.string()),
    truncated: z.boolean(),
    chargedMc: z.nullable(natural()),
    budgetLeftMc: z.nullable(natural()),
  });

export const rorovEndpointsValidator = (): z.ZodMiniType<T.RorovEndpoints> =>
  z.looseObject({
    effective: resolvedEndpointsValidator(),
    saved: savedEndpointsValidator(),
    defaultAccountApi: z.string(),
    defaultRelay: z.string(),
  });

export const resolvedEndpointsValidator = (): z.ZodMiniType<T.ResolvedEndpoints> =>
  z.looseObject({
    accountApi: z.string(),
    relay: z.string(),
    accountApiSource: z.enum(["default", "settings", "env"]),
    relaySource: z.enum(["default", "settings", "env"]),
  });

export const savedEndpointsValidator = (): z.ZodMiniType<T.SavedEndpoints> =>
  z.looseObject({
    accountApi: z.optional(z.string()),
    relay: z.optional(z.string()),
  });

export const rorovReportValidator = (): z.ZodMiniType<T.RorovReport> =>
  z.looseObject({
    sent: z.boolean(),
    reason: z.string(),
  });

export const rorovAccountStatusValidator = (): z.ZodMiniType<T.RorovAccountStatus> =>
  z.looseObject({
    signedIn: z.boolean(),
    account: z.nullable(z.string()),
    email: z.nullable(z.string()),
    name: z.nullable(z.string()),
    hasPicture: z.boolean(),
    machineOk: z.boolean(),
    device: z.enum(["ready", "enrolling", "none", "failed"]),
    pellacor: z.nullable(rorovRelayAccountValidator()),
    endpoints: rorovEndpointsInUseValidator(),
    error: z.nullable(rorovStatusErrorValidator()),
    devLogin: z.boolean(),
  });

export const rorovRelayAccountValidator = (): z.ZodMiniType<T.RorovRelayAccount> =>
  z.looseObject({
    availableMc: natural(),
    today: rorovTodayUsageValidator(),
  });

export const rorovTodayUsageValidator = (): z.ZodMiniType<T.RorovTodayUsage> =>
  z.looseObject({
    usedMc: natural(),
    reservedMc: natural(),
    remainingMc: natural(),
    capMc: natural(),
    resetAt: z.nullable(z.string()),
  });

export const rorovEndpointsInUseValidator = (): z.ZodMiniType<T.RorovEndpointsInUse> =>
  z.looseObject({
    accountApi: z.string(),
    relay: z.string(),
    accountApiSource: z.string(),
    relaySource: z.string(),
  });

export const rorovStatusErrorValidator = (): z.ZodMiniType<T.RorovStatusError> =>
  z.looseObject({
    code: z.string(),
    message: z.string(),
  });

export const rorovDevicesValidator = (): z.ZodMiniType<T.RorovDevices> =>
  z.looseObject({
    limit: natural(),
    devices: z.array(rorovDeviceValidator()),
  });

export const rorovDeviceValidator = (): z.ZodMiniType<T.RorovDevice> =>
  z.looseObject({
    id: z.string(),
    name: z.string(),
    lastUsedAt: z.nullable(z.string()),
    current: z.boolean(),
  });

export const rorovSignInPollValidator = (): z.ZodMiniType<T.RorovSignInPoll> =>
  z.looseObject({
    state: z.enum(["pending", "done", "failed", "expired"]),
    message: z.nullable(z.string()),
    status: z.nullable(rorovAccountStatusValidator()),
  });

export const rorovSignInStartValidator = (): z.ZodMiniType<T.RorovSignInStart> =>
  z.looseObject({
    login: z.string(),
    url: z.string(),
    expiresAt: z.nullable(natural()),
    opened: z.boolean(),
  });

export const usageCountsValidator = (): z.ZodMiniType<T.UsageCounts> =>
  z.looseObject({
    channels: z.optional(z.nullable(integer())),
    projects: z.optional(z.nullable(integer())),
    clips: z.optional(z.nullable(integer())),
    rendersTotal: z.optional(z.nullable(integer())),
    sampleRenders: z.optional(z.nullable(integer())),
    lastEditAt: z.optional(z.nullable(z.string())),
  });

export const exportTimelineValidator = (): z.ZodMiniType<T.ExportTimeline> =>
  z.looseObject({
    name: z.string(),
    width: natural(),
    height: natural(),
    fps: z.number(),
    fixedFps: z.optional(z.boolean()),
    fit: z.optional(z.enum(["crop-center", "blur-pad", "fit"])),
    sources: z.record(z.string(), z.string()),
    video: z.array(mainClipValidator()),
    broll: z.optional(z.array(brollClipValidator())),
    audio: z.optional(z.array(audioClipValidator())),
    captions: z.optional(z.array(captionValidator())),
    captionStyle: z.optional(z.nullable(captionStyleValidator())),
    intro: z.optional(z.nullable(exportBumperValidator())),
    outro: z.optional(z.nullable(exportBumperValidator())),
    hook: z.optional(z.nullable(hookTextValidator())),
    logo: z.optional(z.nullable(logoImageValidator())),
    sfx: z.optional(z.array(sfxHitsValidator())),
    mainVolume: z.optional(z.nullable(z.number())),
    captionLang: z.optional(z.nullable(z.string())),
    cover: z.optional(z.nullable(z.string())),
    fonts: z.optional(z.array(exportFontValidator())),
    music: z.optional(z.nullable(musicValidator())),
    transitions: z.optional(z.array(transitionMarkValidator())),
    freezes: z.optional(z.array(freezeMarkValidator())),
    keywords: z.optional(z.array(stillClipValidator())),
  });

export const mainClipValidator = (): z.ZodMiniType<T.MainClip> =>
  z.looseObject({
    source: z.string(),
    start: z.number(),
    end: z.number(),
    muted: z.optional(z.boolean()),
    zoom: z.optional(z.nullable(rangeZoomValidator())),
    motion: z.optional(z.nullable(mainMotionValidator())),
  });

export const mainMotionValidator = (): z.ZodMiniType<T.MainMotion> =>
  z.looseObject({
    kind: z.optional(
      z.nullable(z.enum(["zoom-in", "zoom-out", "pan-left", "pan-right", "pan-up", "pan-down"])),
    ),
    zoom: z.optional(z.nullable(z.number())),
    focus: z.optional(z.nullable(focusValidator())),
  });

export const brollClipValidator = (): z.ZodMiniType<T.BrollClip> =>
  z.looseObject({
    path: z.string(),
    at: z.number(),
    duration: z.number(),
    sourceStart: z.optional(z.number()),
    cutaway: z.optional(z.nullable(cutawayValidator())),
    zoom: z.optional(z.nullable(z.number())),
  });

export const cutawayValidator = (): z.ZodMiniType<T.Cutaway> =>
  z.looseObject({
    source: z.string(),
    start: z.number(),
    end: z.number(),
  });

export const audioClipValidator = (): z.ZodMiniType<T.AudioClip> =>
  z.looseObject({
    path: z.string(),
    at: z.number(),
    duration: z.number(),
    sourceStart: z.optional(z.number()),
    role: z.enum(["voice", "music", "sfx"]),
    volume: z.optional(z.number()),
  });

export const captionValidator = (): z.ZodMiniType<T.Caption> =>
  z.looseObject({
    start: z.number(),
    end: z.number(),
    text: z.string(),
    pops: z.optional(z.array(z.string())),
    image: z.optional(z.nullable(z.string())),
  });

export const captionStyleValidator = (): z.ZodMiniType<T.CaptionStyle> =>
  z.looseObject({
    color: z.optional(z.string()),
    outlineColor: z.optional(z.string()),
    outline: z.optional(z.enum(["none", "stroke", "shadow", "box"])),
    boxColor: z.optional(z.string()),
    sizePx: z.optional(z.number()),
    position: z.optional(z.enum(["top", "middle", "bottom"])),
    font: z.optional(z.nullable(z.string())),
    weight: z.optional(z.nullable(natural())),
    accent: z.optional(z.nullable(z.string())),
    fontId: z.optional(z.nullable(z.string())),
    strokePct: z.optional(z.nullable(z.number())),
  });

export const exportBumperValidator = (): z.ZodMiniType<T.ExportBumper> =>
  z.looseObject({
    path: z.string(),
    duration: z.optional(z.nullable(z.number())),
  });

export const hookTextValidator = (): z.ZodMiniType<T.HookText> =>
  z.looseObject({
    text: z.string(),
    start: z.optional(z.number()),
    duration: z.number(),
    image: z.optional(z.nullable(z.string())),
    accentWord: z.optional(z.nullable(z.string())),
    accent: z.optional(z.nullable(z.string())),
    sizePx: z.optional(z.nullable(z.number())),
    font: z.optional(z.nullable(z.string())),
    weight: z.optional(z.nullable(natural())),
    fontId: z.optional(z.nullable(z.string())),
  });

export const logoImageValidator = (): z.ZodMiniType<T.LogoImage> =>
  z.looseObject({
    path: z.string(),
    x: z.optional(integer()),
    y: z.optional(integer()),
    fullFrame: z.optional(z.boolean()),
  });

export const sfxHitsValidator = (): z.ZodMiniType<T.SfxHits> =>
  z.looseObject({
    sound: z.enum([
      "whoosh",
      "pop",
      "swoosh",
      "click",
      "ding",
      "chime",
      "buzz",
      "boom",
      "riser",
      "typing",
      "shutter",
      "coin",
      "file",
    ]),
    file: z.optional(z.nullable(z.string())),
    at: z.array(z.number()),
    gain: z.optional(z.number()),
    gains: z.optional(z.nullable(z.array(z.number()))),
    maxSec: z.optional(z.nullable(z.number())),
  });

export const exportFontValidator = (): z.ZodMiniType<T.ExportFont> =>
  z.looseObject({
    id: z.string(),
    family: z.string(),
    weight: z.optional(natural()),
    data: z.optional(z.array(z.string())),
    path: z.optional(z.nullable(z.string())),
  });

export const transitionMarkValidator = (): z.ZodMiniType<T.TransitionMark> =>
  z.looseObject({
    at: z.number(),
    kind: z.string(),
    label: z.optional(z.string()),
  });

export const freezeMarkValidator = (): z.ZodMiniType<T.FreezeMark> =>
  z.looseObject({
    at: z.number(),
    duration: z.number(),
    text: z.optional(z.string()),
  });

export const stillClipValidator = (): z.ZodMiniType<T.StillClip> =>
  z.looseObject({
    path: z.string(),
    at: z.number(),
    duration: z.number(),
  });

export const capcutExportResultValidator = (): z.ZodMiniType<T.CapcutExportResult> =>
  z.looseObject({
    draftDir: z.string(),
    draftName: z.string(),
    version: z.nullable(z.string()),
    warnings: z.array(z.string()),
  });

export const capcutInfoValidator = (): z.ZodMiniType<T.CapcutInfo> =>
  z.looseObject({
    draftsDir: z.nullable(z.string()),
    draftsDirExists: z.boolean(),
    version: z.nullable(z.string()),
    scan: draftScanValidator(),
    warnings: z.array(z.string()),
  });

export const draftScanValidator = (): z.ZodMiniType<T.DraftScan> =>
  z.looseObject({
    drafts: natural(),
    plain: natural(),
    encrypted: natural(),
  });

export const nleExportResultValidator = (): z.ZodMiniType<T.NleExportResult> =>
  z.looseObject({
    files: z.array(z.string()),
    fps: z.string(),
    dropFrame: z.boolean(),
    warnings: z.array(z.string()),
    assetsDir: z.nullable(z.string()),
  });

export const brollResultInputValidator = (): z.ZodMiniType<T.BrollResultInput> =>
  z.looseObject({
    id: z.string(),
    provider: z.string(),
    previewUrl: z.string(),
    thumbUrl: z.string(),
    width: natural(),
    height: natural(),
    durationSec: z.number(),
    author: z.string(),
    authorUrl: z.string(),
    license: z.string(),
    pageUrl: z.string(),
    files: z.array(videoFileInputValidator()),
    kind: z.optional(z.enum(["video", "image"])),
    title: z.optional(z.string()),
    tags: z.optional(z.array(z.string())),
    licenseUrl: z.optional(z.string()),
    shareAlike: z.optional(z.boolean()),
    site: z.optional(z.string()),
  });

export const videoFileInputValidator = (): z.ZodMiniType<T.VideoFileInput> =>
  z.looseObject({
    link: z.string(),
    width: natural(),
    height: natural(),
    fps: z.optional(z.nullable(z.number())),
    quality: z.optional(z.nullable(z.string())),
    fileType: z.string(),
  });

export const brollCreditsReplyValidator = (): z.ZodMiniType<T.BrollCreditsReply> =>
  z.looseObject({
    items: z.array(creditValidator()),
    lines: z.array(z.string()),
  });

export const creditValidator = (): z.ZodMiniType<T.Credit> =>
  z.looseObject({
    provider: z.string(),
    id: z.string(),
    file: z.string(),
    author: z.string(),
    authorUrl: z.string(),
    pageUrl: z.string(),
    license: z.string(),
    downloadedAt: natural(),
    kind: z.enum(["video", "image"]),
    title: z.string(),
    licenseUrl: z.string(),
    shareAlike: z.boolean(),
    site: z.string(),
    motionFile: z.optional(z.string()),
  });

export const outputSizeValidator = (): z.ZodMiniType<T.OutputSize> =>
  z.looseObject({
    width: natural(),
    height: natural(),
  });

export const brollDownloadReplyValidator = (): z.ZodMiniType<T.BrollDownloadReply> =>
  z.looseObject({
    path: z.string(),
    relPath: z.string(),
    width: natural(),
    height: natural(),
    durationSec: z.number(),
    videoCodec: z.nullable(z.string()),
    size: natural(),
    cached: z.boolean(),
    credit: creditValidator(),
    kind: z.enum(["video", "image"]),
    imagePath: z.optional(z.string()),
    imageRelPath: z.optional(z.string()),
  });

export const searchQueryValidator = (): z.ZodMiniType<T.SearchQuery> =>
  z.looseObject({
    query: z.string(),
    orientation: z.optional(z.enum(["portrait", "landscape", "square", "any"])),
    minDurationSec: z.optional(z.number()),
    page: z.optional(natural()),
    perPage: z.optional(natural()),
    kind: z.optional(z.enum(["video", "image"])),
    source: z.optional(z.string()),
    style: z.optional(z.enum(["real", "animation", "vector", "illustration"])),
  });

export const searchPageValidator = (): z.ZodMiniType<T.SearchPage> =>
  z.looseObject({
    provider: z.string(),
    results: z.array(brollResultValidator()),
    page: natural(),
    perPage: natural(),
    totalResults: natural(),
    hasNext: z.boolean(),
    rateLimitRemaining: z.nullable(natural()),
    attribution: attributionValidator(),
    cached: z.boolean(),
  });

export const brollResultValidator = (): z.ZodMiniType<T.BrollResult> =>
  z.looseObject({
    id: z.string(),
    provider: z.string(),
    previewUrl: z.string(),
    thumbUrl: z.string(),
    width: natural(),
    height: natural(),
    durationSec: z.number(),
    author: z.string(),
    authorUrl: z.string(),
    license: z.string(),
    pageUrl: z.string(),
    files: z.array(videoFileValidator()),
    kind: z.enum(["video", "image"]),
    title: z.string(),
    tags: z.array(z.string()),
    licenseUrl: z.string(),
    shareAlike: z.boolean(),
    site: z.string(),
  });

export const videoFileValidator = (): z.ZodMiniType<T.VideoFile> =>
  z.looseObject({
    link: z.string(),
    width: natural(),
    height: natural(),
    fps: z.nullable(z.number()),
    quality: z.nullable(z.string()),
    fileType: z.string(),
  });

export const attributionValidator = (): z.ZodMiniType<T.Attribution> =>
  z.looseObject({
    text: z.string(),
    url: z.string(),
  });

export const bundledSoundValidator = (): z.ZodMiniType<T.BundledSound> =>
  z.looseObject({
    id: z.string(),
    path: z.string(),
    nameTh: z.string(),
    nameEn: z.string(),
    category: z.string(),
    license: z.string(),
    source: z.string(),
    durationSec: z.optional(z.number()),
  });

export const localSfxSettingsValidator = (): z.ZodMiniType<T.LocalSfxSettings> =>
  z.looseObject({
    folders: z.array(z.string()),
    overrides: z.record(z.string(), z.unknown()),
    aiVoice: z.boolean(),
  });

export const localSfxSettingsInputValidator = (): z.ZodMiniType<T.LocalSfxSettingsInput> =>
  z.looseObject({
    folders: z.optional(z.array(z.string())),
    overrides: z.optional(z.record(z.string(), z.unknown())),
    aiVoice: z.optional(z.boolean()),
  });

export const musicResultInputValidator = (): z.ZodMiniType<T.MusicResultInput> =>
  z.looseObject({
    id: z.string(),
    title: z.string(),
    creator: z.string(),
    creatorUrl: z.string(),
    license: z.string(),
    licenseVersion: z.string(),
    licenseLabel: z.string(),
    licenseUrl: z.string(),
    landingUrl: z.string(),
    audioUrl: z.string(),
    source: z.string(),
    sourceLabel: z.string(),
    durationSec: z.optional(z.nullable(z.number())),
    fileType: z.string(),
    shareAlike: z.boolean(),
    instrumental: z.optional(z.nullable(z.boolean())),
    tags: z.optional(z.array(z.string())),
    kind: z.optional(z.enum(["music", "sfx"])),
  });

export const addedTrackValidator = (): z.ZodMiniType<T.AddedTrack> =>
  z.looseObject({
    path: z.string(),
    file: z.string(),
    durationSec: z.nullable(z.number()),
    size: natural(),
    cached: z.boolean(),
    licenseChanged: z.boolean(),
    credit: musicCreditValidator(),
  });

export const musicCreditValidator = (): z.ZodMiniType<T.MusicCredit> =>
  z.looseObject({
    provider: z.string(),
    id: z.string(),
    title: z.string(),
    creator: z.string(),
    creatorUrl: z.string(),
    license: z.string(),
    licenseVersion: z.string(),
    licenseLabel: z.string(),
    licenseUrl: z.string(),
    landingUrl: z.string(),
    source: z.string(),
    sourceLabel: z.string(),
    shareAlike: z.boolean(),
    line: z.string(),
    attribution: z.string(),
    downloadedAt: natural(),
  });

export const beatGridValidator = (): z.ZodMiniType<T.BeatGrid> =>
  z.looseObject({
    bpm: z.number(),
    beats: z.array(z.number()),
    strength: z.array(z.number()),
    durationSec: z.number(),
  });

export const musicQueryValidator = (): z.ZodMiniType<T.MusicQuery> =>
  z.looseObject({
    query: z.string(),
    length: z.optional(z.enum(["any", "short", "medium", "long"])),
    page: z.optional(natural()),
    pageSize: z.optional(natural()),
    kind: z.optional(z.enum(["music", "sfx"])),
  });

export const musicSearchPageValidator = (): z.ZodMiniType<T.MusicSearchPage> =>
  z.looseObject({
    results: z.array(musicResultValidator()),
    page: natural(),
    pageSize: natural(),
    pageCount: natural(),
    resultCount: natural(),
    hasNext: z.boolean(),
    blocked: natural(),
    attribution: musicAttributionValidator(),
    cached: z.boolean(),
  });

export const musicResultValidator = (): z.ZodMiniType<T.MusicResult> =>
  z.looseObject({
    id: z.string(),
    title: z.string(),
    creator: z.string(),
    creatorUrl: z.string(),
    license: z.string(),
    licenseVersion: z.string(),
    licenseLabel: z.string(),
    licenseUrl: z.string(),
    landingUrl: z.string(),
    audioUrl: z.string(),
    source: z.string(),
    sourceLabel: z.string(),
    durationSec: z.nullable(z.number()),
    fileType: z.string(),
    shareAlike: z.boolean(),
    instrumental: z.nullable(z.boolean()),
    tags: z.array(z.string()),
    kind: z.enum(["music", "sfx"]),
  });

export const musicAttributionValidator = (): z.ZodMiniType<T.MusicAttribution> =>
  z.looseObject({
    text: z.string(),
    url: z.string(),
  });

export const localScanResultValidator = (): z.ZodMiniType<T.LocalScanResult> =>
  z.looseObject({
    folders: z.array(localSoundFolderValidator()),
    items: z.array(localSoundValidator()),
    skipped: natural(),
  });

export const localSoundFolderValidator = (): z.ZodMiniType<T.LocalSoundFolder> =>
  z.looseObject({
    path: z.string(),
    exists: z.boolean(),
    count: natural(),
    truncated: z.boolean(),
  });

export const localSoundValidator = (): z.ZodMiniType<T.LocalSound> =>
  z.looseObject({
    path: z.string(),
    folder: z.string(),
    name: z.string(),
    ext: z.string(),
    video: z.boolean(),
    durationSec: z.optional(z.number()),
    size: natural(),
  });

export const dubPieceValidator = (): z.ZodMiniType<T.DubPiece> =>
  z.looseObject({
    file: z.string(),
    at: z.number(),
    tempo: z.optional(z.number()),
    maxDur: z.optional(z.nullable(z.number())),
  });

export const dubResultValidator = (): z.ZodMiniType<T.DubResult> =>
  z.looseObject({
    outPath: z.string(),
    duration: z.number(),
    pieces: natural(),
  });

export const cloneSampleValidator = (): z.ZodMiniType<T.CloneSample> =>
  z.looseObject({
    audioBase64: z.string(),
    ext: z.string(),
  });

export const voiceValidator = (): z.ZodMiniType<T.Voice> =>
  z.looseObject({
    id: z.string(),
    name: z.string(),
    gender: z.nullable(z.string()),
    age: z.nullable(z.string()),
    accent: z.nullable(z.string()),
    category: z.nullable(z.string()),
    previewUrl: z.nullable(z.string()),
    thaiVerified: z.boolean(),
    description: z.nullable(z.string()),
  });

export const voiceLineValidator = (): z.ZodMiniType<T.VoiceLine> =>
  z.looseObject({
    id: z.string(),
    text: z.string(),
  });

export const synthesizedLineValidator = (): z.ZodMiniType<T.SynthesizedLine> =>
  z.looseObject({
    id: z.string(),
    path: z.string(),
    durationSec: z.number(),
    cached: z.boolean(),
    alignment: z.nullable(alignmentValidator()),
    chargedMc: z.nullable(natural()),
  });

export const alignmentValidator = (): z.ZodMiniType<T.Alignment> =>
  z.looseObject({
    characters: z.array(z.string()),
    startTimes: z.array(z.number()),
    endTimes: z.array(z.number()),
  });

export const matteModelStatusValidator = (): z.ZodMiniType<T.MatteModelStatus> =>
  z.looseObject({
    modelInstalled: z.boolean(),
    modelPath: z.nullable(z.string()),
    modelSizeMb: natural(),
    modelLicense: z.string(),
    gpuProvider: z.string(),
  });

export const previewRequestValidator = (): z.ZodMiniType<T.PreviewRequest> =>
  z.looseObject({
    sourcePath: z.string(),
    start: z.number(),
    end: z.number(),
    brollPath: z.string(),
    zoom: z.optional(z.nullable(z.number())),
    width: natural(),
    height: natural(),
    fit: z.optional(z.nullable(z.enum(["crop-center", "blur-pad", "fit"]))),
  });

export const mattePreviewResultValidator = (): z.ZodMiniType<T.MattePreviewResult> =>
  z.looseObject({
    path: z.string(),
    key: z.string(),
    cached: z.boolean(),
    width: natural(),
    height: natural(),
    duration: z.number(),
    matteKey: z.string(),
    matteCached: z.boolean(),
    provider: z.string(),
    speedFps: z.number(),
  });

export const matteOptionsValidator = (): z.ZodMiniType<T.MatteOptions> =>
  z.looseObject({
    downsampleRatio: z.optional(z.nullable(z.number())),
    maxSide: z.optional(z.nullable(natural())),
    fps: z.optional(z.nullable(z.number())),
    provider: z.optional(z.nullable(z.string())),
  });

export const matteResultValidator = (): z.ZodMiniType<T.MatteResult> =>
  z.looseObject({
    path: z.string(),
    relPath: z.string(),
    key: z.string(),
    cached: z.boolean(),
    width: natural(),
    height: natural(),
    fps: z.number(),
    frames: natural(),
    start: z.number(),
    end: z.number(),
    downsampleRatio: z.number(),
    provider: z.string(),
    precision: z.string(),
    gpuNodes: z.nullable(natural()),
    cpuNodes: z.nullable(natural()),
    hwaccel: z.nullable(z.string()),
    inferFps: z.number(),
    speedFps: z.number(),
    elapsedSec: z.number(),
  });

export const clearedFontsValidator = (): z.ZodMiniType<T.ClearedFonts> =>
  z.looseObject({
    files: natural(),
    bytes: natural(),
  });

export const docReadResultValidator = (): z.ZodMiniType<T.DocReadResult> =>
  z.looseObject({
    format: z.string(),
    text: z.string(),
    pages: natural(),
    themeName: z.nullable(z.string()),
    defaultTheme: z.boolean(),
    themeColors: z.array(docThemeColorValidator()),
    usedColors: z.array(docUsedColorValidator()),
    fonts: z.array(docFontValidator()),
    images: z.array(docImageValidator()),
    thumbnail: z.nullable(docImageValidator()),
    skippedImages: natural(),
    textUnreadable: z.boolean(),
  });

export const docThemeColorValidator = (): z.ZodMiniType<T.DocThemeColor> =>
  z.looseObject({
    hex: z.string(),
    slot: z.string(),
  });

export const docUsedColorValidator = (): z.ZodMiniType<T.DocUsedColor> =>
  z.looseObject({
    hex: z.string(),
    count: natural(),
  });

export const docFontValidator = (): z.ZodMiniType<T.DocFont> =>
  z.looseObject({
    name: z.string(),
    role: z.optional(z.string()),
    count: natural(),
    source: z.string(),
  });

export const docImageValidator = (): z.ZodMiniType<T.DocImage> =>
  z.looseObject({
    entry: z.string(),
    size: natural(),
    ext: z.string(),
  });

export const brandFileValidator = (): z.ZodMiniType<T.BrandFile> =>
  z.looseObject({
    path: z.string(),
    fileName: z.string(),
    size: natural(),
    kind: z.string(),
    convertedFrom: z.optional(z.string()),
  });

export const webTextValidator = (): z.ZodMiniType<T.WebText> =>
  z.looseObject({
    url: z.string(),
    text: z.string(),
  });

export const checkedUrlValidator = (): z.ZodMiniType<T.CheckedUrl> =>
  z.looseObject({
    url: z.string(),
    host: z.string(),
    origin: z.string(),
  });

export const exploreStepReplyValidator = (): z.ZodMiniType<T.ExploreStepReply> =>
  z.looseObject({
    ok: z.boolean(),
    error: z.optional(z.string()),
    outcome: z.optional(stepOutcomeValidator()),
    snapshot: z.optional(pageSnapshotValidator()),
  });

export const stepOutcomeValidator = (): z.ZodMiniType<T.StepOutcome> =>
  z.looseObject({
    targetCss: z.nullable(rectFValidator()),
    url: z.string(),
  });

export const rectFValidator = (): z.ZodMiniType<T.RectF> =>
  z.looseObject({
    x: z.number(),
    y: z.number(),
    w: z.number(),
    h: z.number(),
  });

export const pageSnapshotValidator = (): z.ZodMiniType<T.PageSnapshot> =>
  z.looseObject({
    url: z.string(),
    title: z.string(),
    text: z.string(),
    echoedWrites: natural(),
    blockedOffsite: z.array(z.string()),
  });

export const exploreRequestValidator = (): z.ZodMiniType<T.ExploreRequest> =>
  z.looseObject({
    profile: z.string(),
    url: z.string(),
    layout: z.optional(z.enum(["desktop", "mobile"])),
    extraOrigins: z.optional(z.array(z.string())),
  });

export const exploreOpenedValidator = (): z.ZodMiniType<T.ExploreOpened> =>
  z.looseObject({
    sessionId: z.string(),
    snapshot: pageSnapshotValidator(),
  });

export const loginStateValidator = (): z.ZodMiniType<T.LoginState> =>
  z.looseObject({
    open: z.boolean(),
    hasProfile: z.boolean(),
  });

export const recordResultValidator = (): z.ZodMiniType<T.RecordResult> =>
  z.looseObject({
    video: z.string(),
    timelinePath: z.string(),
    poster: z.string(),
    duration: z.number(),
    width: natural(),
    height: natural(),
    fps: natural(),
    timeline: recordingTimelineValidator(),
  });

export const recordingTimelineValidator = (): z.ZodMiniType<T.RecordingTimeline> =>
  z.looseObject({
    version: natural(),
    url: z.string(),
    layout: recordLayoutValidator(),
    fps: natural(),
    duration: z.number(),
    mode: z.enum(["rehearsal", "real"]),
    steps: z.array(timelineStepValidator()),
    echoedWrites: natural(),
    framesReceived: natural(),
    framesDuplicated: natural(),
    recordedAt: z.string(),
  });

export const recordLayoutValidator = (): z.ZodMiniType<T.RecordLayout> =>
  z.looseObject({
    kind: z.enum(["desktop", "mobile"]),
    width: natural(),
    height: natural(),
    viewportW: natural(),
    viewportH: natural(),
    dpr: z.number(),
    screen: rectFValidator(),
    chrome: rectFValidator(),
    radius: z.number(),
  });

export const timelineStepValidator = (): z.ZodMiniType<T.TimelineStep> =>
  z.looseObject({
    index: natural(),
    id: z.optional(z.string()),
    start: z.number(),
    end: z.number(),
    say: z.string(),
    action: z.enum(["none", "click", "fill", "press", "scroll", "navigate", "wait"]),
    speechMs: natural(),
    speechEstimated: z.boolean(),
    targetCss: z.optional(rectFValidator()),
    targetBox: z.optional(rectFValidator()),
    url: z.string(),
  });

export const screenrecStatusValidator = (): z.ZodMiniType<T.ScreenrecStatus> =>
  z.looseObject({
    browser: z.nullable(browserInfoValidator()),
    ffmpeg: z.boolean(),
  });

export const browserInfoValidator = (): z.ZodMiniType<T.BrowserInfo> =>
  z.looseObject({
    path: z.string(),
    kind: z.string(),
  });

export const cutoutReplyValidator = (): z.ZodMiniType<T.CutoutReply> =>
  z.looseObject({
    path: z.string(),
    cutoutPath: z.nullable(z.string()),
    error: z.nullable(z.string()),
    width: natural(),
    height: natural(),
  });

export const referenceImportValidator = (): z.ZodMiniType<T.ReferenceImport> =>
  z.looseObject({
    path: z.string(),
    relPath: z.string(),
  });

export const mascotPictureReplyValidator = (): z.ZodMiniType<T.MascotPictureReply> =>
  z.looseObject({
    path: z.string(),
    transparent: z.boolean(),
    cleared: z.number(),
  });

export const renderParamsValidator = (): z.ZodMiniType<T.RenderParams> =>
  z.looseObject({
    key: z.string(),
    document: z.string(),
    source: z.string(),
    width: natural(),
    height: natural(),
    fps: natural(),
    durationSec: z.number(),
    force: z.optional(z.boolean()),
  });

export const animationRenderResultValidator = (): z.ZodMiniType<T.AnimationRenderResult> =>
  z.looseObject({
    path: z.string(),
    relPath: z.string(),
    htmlRelPath: z.string(),
    cached: z.boolean(),
    frames: natural(),
    durationSec: z.number(),
    width: natural(),
    height: natural(),
    fps: natural(),
    blocked: natural(),
    size: natural(),
    elapsedMs: natural(),
  });

export const animationStatusValidator = (): z.ZodMiniType<T.AnimationStatus> =>
  z.looseObject({
    browser: z.nullable(browserInfoValidator()),
    ffmpeg: z.boolean(),
  });

export const cardEncodeStartValidator = (): z.ZodMiniType<T.CardEncodeStart> =>
  z.looseObject({
    session: z.nullable(z.string()),
    path: z.string(),
    cached: z.boolean(),
  });

export const cardEncodeDoneValidator = (): z.ZodMiniType<T.CardEncodeDone> =>
  z.looseObject({
    path: z.string(),
    frames: natural(),
    size: natural(),
  });

export const savedFileValidator = (): z.ZodMiniType<T.SavedFile> =>
  z.looseObject({
    path: z.string(),
    size: natural(),
  });

export const frameResultValidator = (): z.ZodMiniType<T.FrameResult> =>
  z.looseObject({
    t: z.number(),
    data: z.optional(z.string()),
    error: z.optional(z.string()),
  });

export const referenceAnalysisValidator = (): z.ZodMiniType<T.ReferenceAnalysis> =>
  z.looseObject({
    version: natural(),
    fileName: z.string(),
    durationSec: z.number(),
    analyzedSec: z.number(),
    width: natural(),
    height: natural(),
    fps: z.number(),
    hasAudio: z.boolean(),
    cuts: cutStatsValidator(),
    broll: brollStatsValidator(),
    zoom: zoomStatsValidator(),
    palette: z.array(paletteEntryValidator()),
    look: lookStatsValidator(),
    caption: captionStatsValidator(),
    audio: z.nullable(referenceAudioStatsValidator()),
    method: z.string(),
    elapsedMs: natural(),
  });

export const cutStatsValidator = (): z.ZodMiniType<T.CutStats> =>
  z.looseObject({
    cuts: natural(),
    shots: natural(),
    cutsPerMin: z.number(),
    avgShotSec: z.number(),
    medianShotSec: z.number(),
    shortestShotSec: z.number(),
    longestShotSec: z.number(),
    times: z.array(z.number()),
    confidence: z.enum(["low", "medium", "high"]),
  });

export const brollStatsValidator = (): z.ZodMiniType<T.BrollStats> =>
  z.looseObject({
    looks: natural(),
    otherShare: z.number(),
    present: z.boolean(),
    jumpCuts: natural(),
    lookChanges: natural(),
    confidence: z.enum(["low", "medium", "high"]),
  });

export const zoomStatsValidator = (): z.ZodMiniType<T.ZoomStats> =>
  z.looseObject({
    events: natural(),
    perMin: z.number(),
    present: z.boolean(),
    confidence: z.enum(["low", "medium", "high"]),
  });

export const paletteEntryValidator = (): z.ZodMiniType<T.PaletteEntry> =>
  z.looseObject({
    hex: z.string(),
    share: z.number(),
  });

export const lookStatsValidator = (): z.ZodMiniType<T.LookStats> =>
  z.looseObject({
    brightness: z.number(),
    saturation: z.number(),
    contrast: z.number(),
    warmth: z.number(),
    grade: z.string(),
    confidence: z.enum(["low", "medium", "high"]),
  });

export const captionStatsValidator = (): z.ZodMiniType<T.CaptionStats> =>
  z.looseObject({
    found: z.boolean(),
    centerY: z.number(),
    position: z.string(),
    bandTop: z.number(),
    bandBottom: z.number(),
    lineHeight: z.number(),
    size: natural(),
    textColor: z.string(),
    outline: z.string(),
    outlineColor: z.nullable(z.string()),
    boxColor: z.nullable(z.string()),
    coverage: z.number(),
    confidence: z.enum(["low", "medium", "high"]),
  });

export const referenceAudioStatsValidator = (): z.ZodMiniType<T.ReferenceAudioStats> =>
  z.looseObject({
    meanDb: z.number(),
    speechDb: z.number(),
    floorDb: z.number(),
    activeRatio: z.number(),
    pausesPerMin: z.number(),
    avgPauseSec: z.number(),
    longestPauseSec: z.number(),
    bedPresent: z.boolean(),
    bedFlatness: z.number(),
    musicLikely: z.boolean(),
    musicConfidence: z.enum(["low", "medium", "high"]),
    musicRelDb: z.nullable(z.number()),
    syllablesPerMin: z.number(),
    paceConfidence: z.enum(["low", "medium", "high"]),
  });

export const speechRateValidator = (): z.ZodMiniType<T.SpeechRate> =>
  z.looseObject({
    words: natural(),
    speechSec: z.number(),
    wordsPerMin: z.number(),
    engine: z.string(),
  });

export const postStatusValidator = (): z.ZodMiniType<T.PostStatus> =>
  z.looseObject({
    id: z.string(),
    state: z.string(),
    sent: natural(),
    total: natural(),
    result: z.nullable(postResultValidator()),
    error: z.nullable(socialErrorValidator()),
  });

export const postResultValidator = (): z.ZodMiniType<T.PostResult> =>
  z.looseObject({
    remoteId: z.string(),
    postId: z.nullable(z.string()),
    url: z.nullable(z.string()),
    state: z.string(),
    privacy: z.nullable(z.string()),
  });

export const socialErrorValidator = (): z.ZodMiniType<T.SocialError> =>
  z.looseObject({
    code: z.string(),
    message: z.string(),
    retry: z.boolean(),
  });

export const socialStatusValidator = (): z.ZodMiniType<T.SocialStatus> =>
  z.looseObject({
    live: z.boolean(),
    platforms: z.array(socialPlatformSetupValidator()),
  });

export const socialPlatformSetupValidator = (): z.ZodMiniType<T.SocialPlatformSetup> =>
  z.looseObject({
    platform: z.enum(["tiktok", "youtube"]),
    configured: z.boolean(),
  });

export const socialAccountValidator = (): z.ZodMiniType<T.SocialAccount> =>
  z.looseObject({
    id: z.string(),
    platform: z.enum(["tiktok", "youtube"]),
    accountId: z.string(),
    name: z.string(),
    handle: z.nullable(z.string()),
    analytics: z.boolean(),
    connectedAt: natural(),
  });

export const postRequestValidator = (): z.ZodMiniType<T.PostRequest> =>
  z.looseObject({
    connectionId: z.string(),
    platform: z.enum(["tiktok", "youtube"]),
    filePath: z.string(),
    title: z.string(),
    description: z.optional(z.string()),
    privacy: z.string(),
    tags: z.optional(z.array(z.string())),
    madeForKids: z.optional(z.boolean()),
    synthetic: z.optional(z.boolean()),
    notifySubscribers: z.optional(z.nullable(z.boolean())),
    allowComment: z.optional(z.boolean()),
    allowDuet: z.optional(z.boolean()),
    allowStitch: z.optional(z.boolean()),
    brandOrganic: z.optional(z.boolean()),
    brandContent: z.optional(z.boolean()),
    coverMs: z.optional(z.nullable(natural())),
    handle: z.optional(z.nullable(z.string())),
  });

export const postStatsValidator = (): z.ZodMiniType<T.PostStats> =>
  z.looseObject({
    id: z.string(),
    views: z.nullable(natural()),
    likes: z.nullable(natural()),
    comments: z.nullable(natural()),
    shares: z.nullable(natural()),
    avgViewSec: z.nullable(z.number()),
    avgViewPct: z.nullable(z.number()),
    durationSec: z.nullable(z.number()),
    at: natural(),
    missing: z.boolean(),
  });

export const creatorInfoValidator = (): z.ZodMiniType<T.CreatorInfo> =>
  z.looseObject({
    nickname: z.string(),
    username: z.string(),
    privacyOptions: z.array(z.string()),
    commentDisabled: z.boolean(),
    duetDisabled: z.boolean(),
    stitchDisabled: z.boolean(),
    maxDurationSec: z.nullable(natural()),
  });

export const mcpStatusValidator = (): z.ZodMiniType<T.McpStatus> =>
  z.looseObject({
    enabled: z.boolean(),
    running: z.boolean(),
    port: natural(),
    error: z.nullable(z.string()),
  });

export const inEventValidator = (): z.ZodMiniType<T.InEvent> =>
  z.looseObject({
    name: z.string(),
    params: z.optional(z.unknown()),
  });

export const crashSettingsReplyValidator = (): z.ZodMiniType<T.CrashSettingsReply> =>
  z.looseObject({
    enabled: z.boolean(),
    active: z.boolean(),
    pending: natural(),
  });

export const diagnosticsReportValidator = (): z.ZodMiniType<T.DiagnosticsReport> =>
  z.looseObject({
    app: z.string(),
    cpu_cores: natural(),
    crash_reports: z.optional(z.string()),
    gpus: z.array(z.string()),
    last_run: z.optional(lastRunValidator()),
    memory: z.optional(z.string()),
    minidumps: z.optional(minidumpCountValidator()),
    os: z.string(),
    third_party_dlls: z.array(z.string()),
    trail: z.array(z.string()),
    webview: z.string(),
    webview2_crashes_any_app: z.array(z.string()),
    zorvik_crashes: z.array(z.string()),
  });

export const lastRunValidator = (): z.ZodMiniType<T.LastRun> =>
  z.looseObject({
    ended: z.string(),
    uptime_secs: z.optional(natural()),
    memory: z.optional(z.unknown()),
    trail: z.optional(z.array(z.string())),
  });

export const minidumpCountValidator = (): z.ZodMiniType<T.MinidumpCount> =>
  z.looseObject({
    waiting: natural(),
    bytes: natural(),
  });

export const uiReportValidator = (): z.ZodMiniType<T.UiReport> =>
  z.looseObject({
    kind: z.string(),
    name: z.optional(z.nullable(z.string())),
    message: z.string(),
    stack: z.optional(z.nullable(z.string())),
    componentStack: z.optional(z.nullable(z.string())),
    route: z.optional(z.nullable(z.string())),
    jobKind: z.optional(z.nullable(z.string())),
    code: z.optional(z.nullable(z.string())),
    reason: z.optional(z.nullable(z.string())),
    detail: z.optional(z.nullable(z.string())),
  });

export const replyValidators: {
  readonly [K in T.CommandName]: () => z.ZodMiniType<T.CommandReplies[K]>;
} = {
  app_version: () => z.string(),
  system_info: systemInfoValidator,
  pick_dialog: () => z.nullable(z.array(z.string())),
  help_window_open: () => z.null(),
  store_info: storeInfoValidator,
  store_list_projects: projectListValidator,
  store_read_project: () => z.nullable(projectEntryValidator()),
  store_write_project: projectSaveReplyValidator,
  store_project_dir: () => z.string(),
  store_read_channels: () => z.nullable(channelsDocumentValidator()),
  store_write_channels: () => natural(),
  store_delete_project: projectDeleteReportValidator,
  store_trash_info: trashInfoValidator,
  store_empty_trash: trashInfoValidator,
  store_open_kept_folder: () => z.null(),
  system_open_projects_dir: () => z.null(),
  storage_info: storageInfoValidator,
  storage_plan: storagePlanValidator,
  storage_move: storageMoveReportValidator,
  secret_has: () => z.boolean(),
  secret_set: () => z.null(),
  secret_delete: () => z.null(),
  files_ensure_dir: () => z.string(),
  files_write_png: () => z.string(),
  files_copy_out: () => natural(),
  files_keep_render: () => z.string(),
  files_remove_renders: () => natural(),
  files_dev_flags: devFlagsValidator,
  files_dev_log: () => z.null(),
  files_dev_transcript: () => z.boolean(),
  sample_download: () => z.string(),
  library_allow: () => z.string(),
  media_cancel: () => z.boolean(),
  media_jobs_running: () => z.array(runningJobValidator()),
  media_snap_range: () => z.nullable(snappedRangeValidator()),
  library_add: libraryItemValidator,
  library_copy: libraryItemValidator,
  library_remove: () => z.boolean(),
  library_thumb: () => z.string(),
  link_import_fetch: linkSourceValidator,
  link_import_status: linkImportStatusValidator,
  media_allow_project: () => z.null(),
  media_audio_stats: audioStatsValidator,
  media_check_sources: () => z.array(sourceCheckValidator()),
  media_engine_info: engineInfoValidator,
  media_import: () => z.array(importItemValidator()),
  media_probe: mediaInfoValidator,
  media_project_thumb: () => z.nullable(z.string()),
  media_proxy: proxyReplyValidator,
  media_proxy_clear: proxyUsageValidator,
  media_proxy_usage: proxyUsageValidator,
  media_relink: sourceEntryValidator,
  media_speech_energy: speechEnergyValidator,
  media_visual_scan: visualScanValidator,
  media_write_srt: () => z.null(),
  media_transcribe: transcriptValidator,
  stt_delete_model: sttStatusValidator,
  stt_download_model: sttStatusValidator,
  stt_set_engine: sttStatusValidator,
  stt_set_gpu: sttStatusValidator,
  stt_set_model: sttStatusValidator,
  stt_status: sttStatusValidator,
  media_cutaway_span: () => z.nullable(cutawaySpanValidator()),
  color_lut_import: lookImportValidator,
  media_color_sample: colorSampleReplyValidator,
  media_preview_frame: () => z.string(),
  media_render: renderResultValidator,
  media_stabilize: stabilizeResultValidator,
  media_timeline_words: () => z.array(timelineWordValidator()),
  media_voice_fx_preview: () => z.string(),
  ai_get_mode: () => z.enum(["rorov", "custom", "local"]),
  ai_get_models: modelSettingsValidator,
  ai_local_install_cancel: () => z.boolean(),
  ai_local_open_install: () => z.null(),
  ai_local_open_login: () => z.null(),
  ai_local_open_terminal: () => z.null(),
  ai_set_brain: () => z.enum(["anthropic", "openai", "gemini", "elevenlabs", "pexels", "pixabay"]),
  ai_set_local_brain: () => z.enum(["claude", "codex"]),
  ai_set_local_model: () => z.string(),
  ai_set_mode: () => z.enum(["rorov", "custom", "local"]),
  ai_set_model: () => z.string(),
  ai_set_reason_effort: modelSettingsValidator,
  ai_set_role_model: modelSettingsValidator,
  ai_set_same_model: modelSettingsValidator,
  ai_status: aiStatusValidator,
  llm_stream_cancel: () => z.boolean(),
  ai_local_install: installResultValidator,
  ai_local_setup_status: localSetupStatusValidator,
  ai_local_status: localStatusValidator,
  ai_local_test: localTestResultValidator,
  ai_test_key: keyTestResultValidator,
  llm_agent: agentReplyValidator,
  llm_complete: llmResultValidator,
  llm_stream: llmResultValidator,
  rorov_get_endpoints: rorovEndpointsValidator,
  rorov_set_endpoints: rorovEndpointsValidator,
  rorov_app_ping: rorovReportValidator,
  rorov_avatar: () => z.nullable(z.string()),
  rorov_dev_sign_in: rorovAccountStatusValidator,
  rorov_device_remove: rorovDevicesValidator,
  rorov_devices: rorovDevicesValidator,
  rorov_refresh: rorovAccountStatusValidator,
  rorov_sign_in_poll: rorovSignInPollValidator,
  rorov_sign_in_start: rorovSignInStartValidator,
  rorov_sign_out: rorovAccountStatusValidator,
  rorov_status: rorovAccountStatusValidator,
  rorov_usage_report: rorovReportValidator,
  export_capcut: capcutExportResultValidator,
  export_capcut_extra_bytes: () => natural(),
  export_capcut_info: capcutInfoValidator,
  export_nle: nleExportResultValidator,
  broll_ai_frames: () => z.array(z.nullable(z.string())),
  broll_credits: brollCreditsReplyValidator,
  broll_download: brollDownloadReplyValidator,
  broll_preview: () => z.string(),
  broll_search: searchPageValidator,
  sfx_bundled_list: () => z.array(bundledSoundValidator()),
  sfx_local_get: localSfxSettingsValidator,
  sfx_local_set: localSfxSettingsValidator,
  music_add: addedTrackValidator,
  music_allow: () => z.string(),
  music_beats: beatGridValidator,
  music_preview: () => z.string(),
  music_search: musicSearchPageValidator,
  sfx_builtin: () => z.string(),
  sfx_local_prepare: () => z.string(),
  sfx_local_scan: localScanResultValidator,
  voice_read_audio: () => z.string(),
  media_build_dub: dubResultValidator,
  voice_clone: voiceValidator,
  voice_delete: () => z.null(),
  voice_list: () => z.array(voiceValidator()),
  voice_preview: () => z.string(),
  voice_synthesize: () => z.array(synthesizedLineValidator()),
  matte_download_model: matteModelStatusValidator,
  matte_preview: mattePreviewResultValidator,
  matte_segment: matteResultValidator,
  matte_status: matteModelStatusValidator,
  brand_read_file: () => z.string(),
  brandkit_remove: () => z.boolean(),
  font_lib_clear: clearedFontsValidator,
  font_lib_installed: () => z.array(z.string()),
  font_lib_read: () => z.string(),
  brandkit_doc_image: () => z.instanceof(ArrayBuffer),
  brandkit_doc_read: docReadResultValidator,
  brandkit_doc_save_image: brandFileValidator,
  brandkit_import: brandFileValidator,
  brandkit_read: () => z.instanceof(ArrayBuffer),
  brandkit_web_css: webTextValidator,
  brandkit_web_image: () => z.instanceof(ArrayBuffer),
  brandkit_web_page: webTextValidator,
  brandkit_web_save: brandFileValidator,
  font_lib_download: () => z.null(),
  font_lib_index: () => z.nullable(z.string()),
  font_lib_preview: () => z.string(),
  screenrec_check_url: checkedUrlValidator,
  screenrec_explore_act: exploreStepReplyValidator,
  screenrec_explore_close: () => z.null(),
  screenrec_explore_open: exploreOpenedValidator,
  screenrec_explore_screenshot: () => z.string(),
  screenrec_explore_snapshot: pageSnapshotValidator,
  screenrec_login_finish: () => z.null(),
  screenrec_login_open: () => z.null(),
  screenrec_login_state: loginStateValidator,
  screenrec_profile_clear: () => z.null(),
  screenrec_record: recordResultValidator,
  screenrec_status: screenrecStatusValidator,
  animation_style_export: () => z.null(),
  animation_style_import: () => z.string(),
  animation_cutout_photo: cutoutReplyValidator,
  animation_import_reference: referenceImportValidator,
  animation_mascot_picture: mascotPictureReplyValidator,
  animation_read_source: () => z.string(),
  animation_render: animationRenderResultValidator,
  animation_snapshots: () => z.array(z.string()),
  animation_status: animationStatusValidator,
  cards_encode_begin: cardEncodeStartValidator,
  cards_encode_cancel: () => z.null(),
  cards_encode_finish: cardEncodeDoneValidator,
  cards_encode_push: () => natural(),
  cover_bake: savedFileValidator,
  cover_frame: () => z.string(),
  cover_frames: () => z.array(frameResultValidator()),
  cover_reveal: () => z.null(),
  cover_save: savedFileValidator,
  reference_analyze: referenceAnalysisValidator,
  reference_clips_dir: () => z.string(),
  reference_speech_rate: speechRateValidator,
  social_connect_cancel: () => z.null(),
  social_post_cancel: () => z.null(),
  social_post_status: () => z.nullable(postStatusValidator()),
  social_status: socialStatusValidator,
  social_connect: socialAccountValidator,
  social_disconnect: () => z.null(),
  social_post_check: postResultValidator,
  social_post_start: () => z.string(),
  social_stats: () => z.array(postStatsValidator()),
  social_tiktok_creator: creatorInfoValidator,
  mcp_register_desktop: () => natural(),
  mcp_reply: () => z.null(),
  mcp_status: mcpStatusValidator,
  mcp_unregister_desktop: () => natural(),
  mcp_register_code: () => z.boolean(),
  mcp_set_enabled: mcpStatusValidator,
  mcp_unregister_code: () => z.boolean(),
  analytics_clear: () => z.null(),
  analytics_track: () => z.null(),
  analytics_user_hash: () => z.nullable(z.string()),
  crash_breadcrumb: () => z.null(),
  crash_set_enabled: crashSettingsReplyValidator,
  crash_settings: crashSettingsReplyValidator,
  crash_diagnostics_preview: diagnosticsReportValidator,
  crash_report: () => z.boolean(),
  crash_send_diagnostics: () => z.string(),
};
