// GENERATED from the back end's command table (src/commands/command_list.cpp) and the types its
// handlers register (core's record table) by tools/command_typings: do not edit. Regenerate with
//   cmake --build build --target command_typings
// Types only: this module imports nothing, so any module of the page may use it.
//
// `CommandArgs`: the commands the page calls and the arguments each takes, in table order. Table
// types map to text and path → string, path[] → readonly string[], bool → boolean, int and number
// → number, object → object, array → readonly unknown[], any → unknown, channel → ChannelArg; a
// record argument whose handler declares its fields shows them (the records below). An optional
// argument ("name?:type") may be left out or sent as null.
// `CommandReplies`: what each command answers, as its handler registered it; `unknown` where the
// handler does not say yet.

/** A streaming channel as an argument: it serialises as its marker. */
export interface ChannelArg {
  toJSON(): string;
}

/** The argument object of a command that takes none. */
export type NoArgs = Record<string, never>;

/**
 * The arguments of a raw-body command: its request body is bytes, sent with its headers by the
 * bridge's raw call. No object is of this type, so the JSON call refuses such a command.
 */
export interface RawBodyArgs {
  readonly rawBody: never;
}

export interface CommandArgs {
  app_version: NoArgs;
  system_info: NoArgs;
  pick_dialog: { opts: PickOptions };
  help_window_open: { kind: string; url: string };
  store_info: NoArgs;
  store_list_projects: NoArgs;
  store_read_project: { id: string };
  store_write_project: { id: string; schemaVersion: number; data: unknown };
  store_project_dir: { id: string };
  store_read_channels: NoArgs;
  store_write_channels: { schemaVersion: number; data: unknown };
  store_delete_project: { id: string };
  store_trash_info: { keep: readonly string[] };
  store_empty_trash: { keep: readonly string[] };
  store_open_kept_folder: { path: string; keep: readonly string[] };
  system_open_projects_dir: NoArgs;
  storage_info: NoArgs;
  storage_plan: { folder: string };
  storage_move: { folder: string };
  secret_has: { name: string };
  secret_set: { name: string; value: string };
  secret_delete: { name: string };
  files_ensure_dir: { projectDir: string; relPath: string };
  files_write_png: { projectDir: string; relPath: string; base64: string };
  files_copy_out: { projectDir: string; src: string; dest: string };
  files_keep_render: { projectDir: string; src: string; relDir: string };
  files_remove_renders: { projectDir: string; paths: readonly string[] };
  files_dev_flags: NoArgs;
  files_dev_log: { msg: string };
  files_dev_transcript: { projectDir: string; hash: string; sourcePath: string };
  sample_download: {
    projectDir: string;
    url: string;
    file: string;
    sha256: string;
    bytes: number;
    jobId: string;
  };
  library_allow: { channelId: string };
  media_cancel: { jobId: string };
  media_jobs_running: { projectDir: string };
  media_snap_range: {
    words: readonly SnapWord[];
    start: number;
    end: number;
    options?: SnapOptions | null;
  };
  library_add: { channelId: string; src: string };
  library_copy: { path: string; targetChannelId: string };
  library_remove: { path: string };
  library_thumb: { path: string };
  link_import_fetch: { projectDir: string; url: string; jobId?: string | null };
  link_import_status: NoArgs;
  media_allow_project: { projectDir: string };
  media_audio_stats: {
    projectDir: string;
    path: string;
    durationSec?: number | null;
    jobId?: string | null;
  };
  media_check_sources: { projectDir: string };
  media_engine_info: NoArgs;
  media_import: { projectDir: string; paths: readonly string[]; jobId?: string | null };
  media_probe: { path: string };
  media_project_thumb: { projectDir: string; video?: string | null; at?: number | null };
  media_proxy: {
    projectDir: string;
    hash: string;
    jobId?: string | null;
    tier?: string | null;
    foreground?: boolean | null;
  };
  media_proxy_clear: NoArgs;
  media_proxy_usage: NoArgs;
  media_relink: { projectDir: string; hash: string; newPath: string };
  media_speech_energy: { projectDir: string; hash: string; jobId?: string | null };
  media_visual_scan: { projectDir: string; hash: string; jobId?: string | null };
  media_write_srt: { cues: readonly SrtCue[]; outPath: string };
  media_transcribe: {
    projectDir: string;
    hash: string;
    language?: string | null;
    force?: boolean | null;
    jobId?: string | null;
    engine?: string | null;
    prompt?: string | null;
  };
  stt_delete_model: { id: string };
  stt_download_model: { id: string; jobId?: string | null };
  stt_set_engine: { engine: string };
  stt_set_gpu: { enabled: boolean };
  stt_set_model: { id: string };
  stt_status: NoArgs;
  media_cutaway_span: { edl: Edl; startInOutput: number; duration: number };
  color_lut_import: { path: string };
  media_color_sample: { samples: readonly ColorSampleAt[] };
  media_preview_frame: { path: string; t: number; width?: number | null };
  media_render: {
    projectDir: string;
    edl: Edl;
    outPath: string;
    options?: RenderOptions | null;
    jobId: string;
  };
  media_stabilize: { projectDir: string; hash: string; mode: string; jobId?: string | null };
  media_timeline_words: { projectDir: string; edl: Edl };
  media_voice_fx_preview: {
    path: string;
    start: number;
    duration?: number | null;
    effect?: unknown | null;
  };
  ai_get_mode: NoArgs;
  ai_get_models: NoArgs;
  ai_local_install_cancel: { installId: string };
  ai_local_open_install: { tool: string; method: string };
  ai_local_open_login: { tool: string };
  ai_local_open_terminal: NoArgs;
  ai_set_brain: { provider: string };
  ai_set_local_brain: { tool: string };
  ai_set_local_model: { tool: string; model: string };
  ai_set_mode: { mode: string };
  ai_set_model: { provider: string; model: string };
  ai_set_reason_effort: { source: string; effort: string };
  ai_set_role_model: { source: string; role: string; model: string };
  ai_set_same_model: { source: string; same: boolean };
  ai_status: NoArgs;
  llm_stream_cancel: { streamId: string };
  ai_local_install: { tool: string; method: string; installId: string; onEvent: ChannelArg };
  ai_local_setup_status: { tool: string };
  ai_local_status: NoArgs;
  ai_local_test: { tool: string; role?: string | null };
  ai_test_key: { provider: string };
  llm_agent: { request: AgentRequest; streamId: string; onEvent: ChannelArg };
  llm_complete: { request: LlmRequest };
  llm_stream: { request: LlmRequest; streamId: string; onEvent: ChannelArg };
  rorov_get_endpoints: NoArgs;
  rorov_set_endpoints: { accountApi?: string | null; relay?: string | null };
  rorov_app_ping: { open: boolean };
  rorov_avatar: NoArgs;
  rorov_dev_sign_in: { email: string };
  rorov_device_remove: { id: string };
  rorov_devices: NoArgs;
  rorov_refresh: NoArgs;
  rorov_sign_in_poll: { login: string };
  rorov_sign_in_start: NoArgs;
  rorov_sign_out: NoArgs;
  rorov_status: NoArgs;
  rorov_usage_report: { counts: UsageCounts; force: boolean };
  export_capcut: { timeline: ExportTimeline; draftsDir?: string | null };
  export_capcut_extra_bytes: { timeline: ExportTimeline; draftsDir?: string | null };
  export_capcut_info: NoArgs;
  export_nle: { timeline: ExportTimeline; format: string; outPath: string };
  broll_ai_frames: { projectDir: string; results: readonly BrollResultInput[] };
  broll_credits: { projectDir: string };
  broll_download: {
    projectDir: string;
    result: BrollResultInput;
    jobId?: string | null;
    output?: OutputSize | null;
    still?: boolean | null;
  };
  broll_preview: {
    result: BrollResultInput;
    kind: string;
    refresh?: boolean | null;
    projectDir?: string | null;
    jobId?: string | null;
  };
  broll_search: { query: SearchQuery };
  sfx_bundled_list: NoArgs;
  sfx_local_get: NoArgs;
  sfx_local_set: { settings: LocalSfxSettingsInput };
  music_add: { result: MusicResultInput; jobId?: string | null };
  music_allow: { path: string };
  music_beats: { path: string };
  music_preview: { result: MusicResultInput; jobId?: string | null };
  music_search: { query: MusicQuery };
  sfx_builtin: { sound: string };
  sfx_local_prepare: { path: string };
  sfx_local_scan: NoArgs;
  voice_read_audio: { path: string };
  media_build_dub: {
    projectDir: string;
    pieces: readonly DubPiece[];
    totalSec: number;
    outPath: string;
    jobId?: string | null;
  };
  voice_clone: { name: string; samples: readonly CloneSample[] };
  voice_delete: { voiceId: string };
  voice_list: { refresh?: boolean | null; provider?: string | null };
  voice_preview: {
    voiceId: string;
    text?: string | null;
    modelId?: string | null;
    provider?: string | null;
    style?: string | null;
    language?: string | null;
  };
  voice_synthesize: {
    projectDir: string;
    lines: readonly VoiceLine[];
    voiceId: string;
    modelId?: string | null;
    speed?: number | null;
    stability?: number | null;
    provider?: string | null;
    style?: string | null;
    language?: string | null;
    jobId?: string | null;
  };
  matte_download_model: { jobId?: string | null };
  matte_preview: { projectDir: string; request: PreviewRequest; jobId?: string | null };
  matte_segment: {
    projectDir: string;
    sourcePath: string;
    start: number;
    end: number;
    jobId?: string | null;
    options?: MatteOptions | null;
  };
  matte_status: NoArgs;
  brand_read_file: { path: string };
  brandkit_remove: { path: string };
  font_lib_clear: NoArgs;
  font_lib_installed: NoArgs;
  font_lib_read: { file: string };
  brandkit_doc_image: { path: string; entry: string };
  brandkit_doc_read: { path: string };
  brandkit_doc_save_image: { channelId: string; path: string; entry: string };
  brandkit_import: { channelId: string; src: string };
  brandkit_read: { path: string };
  brandkit_web_css: { url: string };
  brandkit_web_image: { url: string };
  brandkit_web_page: { url: string };
  brandkit_web_save: { channelId: string; url: string };
  font_lib_download: { file: string; sha256: string; bytes: number };
  font_lib_index: NoArgs;
  font_lib_preview: { file: string; sha256: string; bytes: number };
  screenrec_check_url: { url: string };
  screenrec_explore_act: { sessionId: string; step: object };
  screenrec_explore_close: { sessionId: string };
  screenrec_explore_open: { request: ExploreRequest };
  screenrec_explore_screenshot: { sessionId: string };
  screenrec_explore_snapshot: { sessionId: string };
  screenrec_login_finish: { profile: string };
  screenrec_login_open: { profile: string; url: string };
  screenrec_login_state: { profile: string };
  screenrec_profile_clear: { profile: string };
  screenrec_record: { projectDir: string; request: object; jobId?: string | null };
  screenrec_status: NoArgs;
  animation_style_export: { path: string; text: string };
  animation_style_import: { path: string };
  animation_cutout_photo: { channelId: string; src: string; jobId?: string | null };
  animation_import_reference: { projectDir: string; src: string };
  animation_mascot_picture: { channelId: string; src: string; clear: boolean };
  animation_read_source: { projectDir: string; relPath: string };
  animation_render: { projectDir: string; request: RenderParams; jobId?: string | null };
  animation_snapshots: { projectDir: string; relPath: string; times: readonly unknown[] };
  animation_status: NoArgs;
  cards_encode_begin: {
    projectDir: string;
    relPath: string;
    width: number;
    height: number;
    fps: number;
    frames: number;
    alpha: boolean;
    force?: boolean | null;
  };
  cards_encode_cancel: { session: string };
  cards_encode_finish: { session: string };
  cards_encode_push: RawBodyArgs;
  cover_bake: {
    projectDir: string;
    video: string;
    cover: string;
    seconds: number;
    width: number;
    height: number;
    outRel: string;
  };
  cover_frame: { path: string; t: number; maxSide: number };
  cover_frames: { items: readonly unknown[]; width: number };
  cover_reveal: { projectDir: string; path: string };
  cover_save: { projectDir: string; relPath: string; dataUrl: string };
  reference_analyze: { path: string; jobId?: string | null };
  reference_clips_dir: NoArgs;
  reference_speech_rate: { path: string; jobId?: string | null };
  social_connect_cancel: NoArgs;
  social_post_cancel: { jobId: string };
  social_post_status: { jobId: string };
  social_status: NoArgs;
  social_connect: { platform: string };
  social_disconnect: { connectionId: string };
  social_post_check: {
    connectionId: string;
    platform: string;
    remoteId: string;
    handle?: string | null;
  };
  social_post_start: { req: PostRequest };
  social_stats: {
    connectionId: string;
    platform: string;
    ids: readonly string[];
    since?: string | null;
  };
  social_tiktok_creator: { connectionId: string };
  mcp_register_desktop: NoArgs;
  mcp_reply: { id: number; ok: boolean; value?: unknown | null };
  mcp_status: NoArgs;
  mcp_unregister_desktop: NoArgs;
  mcp_register_code: NoArgs;
  mcp_set_enabled: { enabled: boolean };
  mcp_unregister_code: NoArgs;
  analytics_clear: NoArgs;
  analytics_track: { events: readonly InEvent[] };
  analytics_user_hash: NoArgs;
  crash_breadcrumb: { text: string };
  crash_set_enabled: { enabled: boolean };
  crash_settings: NoArgs;
  crash_diagnostics_preview: NoArgs;
  crash_report: { report: UiReport };
  crash_send_diagnostics: { note: string };
}

export type CommandName = keyof CommandArgs;

/** The commands whose request body is raw bytes with headers. */
export type RawBodyCommand = "cards_encode_push";

export interface CommandReplies {
  app_version: string;
  system_info: SystemInfo;
  pick_dialog: string[] | null;
  help_window_open: null;
  store_info: StoreInfo;
  store_list_projects: ProjectList;
  store_read_project: ProjectEntry | null;
  store_write_project: ProjectSaveReply;
  store_project_dir: string;
  store_read_channels: ChannelsDocument | null;
  store_write_channels: number;
  store_delete_project: ProjectDeleteReport;
  store_trash_info: TrashInfo;
  store_empty_trash: TrashInfo;
  store_open_kept_folder: null;
  system_open_projects_dir: null;
  storage_info: StorageInfo;
  storage_plan: StoragePlan;
  storage_move: StorageMoveReport;
  secret_has: boolean;
  secret_set: null;
  secret_delete: null;
  files_ensure_dir: string;
  files_write_png: string;
  files_copy_out: number;
  files_keep_render: string;
  files_remove_renders: number;
  files_dev_flags: DevFlags;
  files_dev_log: null;
  files_dev_transcript: boolean;
  sample_download: string;
  library_allow: string;
  media_cancel: boolean;
  media_jobs_running: RunningJob[];
  media_snap_range: SnappedRange | null;
  library_add: LibraryItem;
  library_copy: LibraryItem;
  library_remove: boolean;
  library_thumb: string;
  link_import_fetch: LinkSource;
  link_import_status: LinkImportStatus;
  media_allow_project: null;
  media_audio_stats: AudioStats;
  media_check_sources: SourceCheck[];
  media_engine_info: EngineInfo;
  media_import: ImportItem[];
  media_probe: MediaInfo;
  media_project_thumb: string | null;
  media_proxy: ProxyReply;
  media_proxy_clear: ProxyUsage;
  media_proxy_usage: ProxyUsage;
  media_relink: SourceEntry;
  media_speech_energy: SpeechEnergy;
  media_visual_scan: VisualScan;
  media_write_srt: null;
  media_transcribe: Transcript;
  stt_delete_model: SttStatus;
  stt_download_model: SttStatus;
  stt_set_engine: SttStatus;
  stt_set_gpu: SttStatus;
  stt_set_model: SttStatus;
  stt_status: SttStatus;
  media_cutaway_span: CutawaySpan | null;
  color_lut_import: LookImport;
  media_color_sample: ColorSampleReply;
  media_preview_frame: string;
  media_render: RenderResult;
  media_stabilize: StabilizeResult;
  media_timeline_words: TimelineWord[];
  media_voice_fx_preview: string;
  ai_get_mode: "rorov" | "custom" | "local";
  ai_get_models: ModelSettings;
  ai_local_install_cancel: boolean;
  ai_local_open_install: null;
  ai_local_open_login: null;
  ai_local_open_terminal: null;
  ai_set_brain: "anthropic" | "openai" | "gemini" | "elevenlabs" | "pexels" | "pixabay";
  ai_set_local_brain: "claude" | "codex";
  ai_set_local_model: string;
  ai_set_mode: "rorov" | "custom" | "local";
  ai_set_model: string;
  ai_set_reason_effort: ModelSettings;
  ai_set_role_model: ModelSettings;
  ai_set_same_model: ModelSettings;
  ai_status: AiStatus;
  llm_stream_cancel: boolean;
  ai_local_install: InstallResult;
  ai_local_setup_status: LocalSetupStatus;
  ai_local_status: LocalStatus;
  ai_local_test: LocalTestResult;
  ai_test_key: KeyTestResult;
  llm_agent: AgentReply;
  llm_complete: LlmResult;
  llm_stream: LlmResult;
  rorov_get_endpoints: RorovEndpoints;
  rorov_set_endpoints: RorovEndpoints;
  rorov_app_ping: RorovReport;
  rorov_avatar: string | null;
  rorov_dev_sign_in: RorovAccountStatus;
  rorov_device_remove: RorovDevices;
  rorov_devices: RorovDevices;
  rorov_refresh: RorovAccountStatus;
  rorov_sign_in_poll: RorovSignInPoll;
  rorov_sign_in_start: RorovSignInStart;
  rorov_sign_out: RorovAccountStatus;
  rorov_status: RorovAccountStatus;
  rorov_usage_report: RorovReport;
  export_capcut: CapcutExportResult;
  export_capcut_extra_bytes: number;
  export_capcut_info: CapcutInfo;
  export_nle: NleExportResult;
  broll_ai_frames: (string | null)[];
  broll_credits: BrollCreditsReply;
  broll_download: BrollDownloadReply;
  broll_preview: string;
  broll_search: SearchPage;
  sfx_bundled_list: BundledSound[];
  sfx_local_get: LocalSfxSettings;
  sfx_local_set: LocalSfxSettings;
  music_add: AddedTrack;
  music_allow: string;
  music_beats: BeatGrid;
  music_preview: string;
  music_search: MusicSearchPage;
  sfx_builtin: string;
  sfx_local_prepare: string;
  sfx_local_scan: LocalScanResult;
  voice_read_audio: string;
  media_build_dub: DubResult;
  voice_clone: Voice;
  voice_delete: null;
  voice_list: Voice[];
  voice_preview: string;
  voice_synthesize: SynthesizedLine[];
  matte_download_model: MatteModelStatus;
  matte_preview: MattePreviewResult;
  matte_segment: MatteResult;
  matte_status: MatteModelStatus;
  brand_read_file: string;
  brandkit_remove: boolean;
  font_lib_clear: ClearedFonts;
  font_lib_installed: string[];
  font_lib_read: string;
  brandkit_doc_image: ArrayBuffer;
  brandkit_doc_read: DocReadResult;
  brandkit_doc_save_image: BrandFile;
  brandkit_import: BrandFile;
  brandkit_read: ArrayBuffer;
  brandkit_web_css: WebText;
  brandkit_web_image: ArrayBuffer;
  brandkit_web_page: WebText;
  brandkit_web_save: BrandFile;
  font_lib_download: null;
  font_lib_index: string | null;
  font_lib_preview: string;
  screenrec_check_url: CheckedUrl;
  screenrec_explore_act: ExploreStepReply;
  screenrec_explore_close: null;
  screenrec_explore_open: ExploreOpened;
  screenrec_explore_screenshot: string;
  screenrec_explore_snapshot: PageSnapshot;
  screenrec_login_finish: null;
  screenrec_login_open: null;
  screenrec_login_state: LoginState;
  screenrec_profile_clear: null;
  screenrec_record: RecordResult;
  screenrec_status: ScreenrecStatus;
  animation_style_export: null;
  animation_style_import: string;
  animation_cutout_photo: CutoutReply;
  animation_import_reference: ReferenceImport;
  animation_mascot_picture: MascotPictureReply;
  animation_read_source: string;
  animation_render: AnimationRenderResult;
  animation_snapshots: string[];
  animation_status: AnimationStatus;
  cards_encode_begin: CardEncodeStart;
  cards_encode_cancel: null;
  cards_encode_finish: CardEncodeDone;
  cards_encode_push: number;
  cover_bake: SavedFile;
  cover_frame: string;
  cover_frames: FrameResult[];
  cover_reveal: null;
  cover_save: SavedFile;
  reference_analyze: ReferenceAnalysis;
  reference_clips_dir: string;
  reference_speech_rate: SpeechRate;
  social_connect_cancel: null;
  social_post_cancel: null;
  social_post_status: PostStatus | null;
  social_status: SocialStatus;
  social_connect: SocialAccount;
  social_disconnect: null;
  social_post_check: PostResult;
  social_post_start: string;
  social_stats: PostStats[];
  social_tiktok_creator: CreatorInfo;
  mcp_register_desktop: number;
  mcp_reply: null;
  mcp_status: McpStatus;
  mcp_unregister_desktop: number;
  mcp_register_code: boolean;
  mcp_set_enabled: McpStatus;
  mcp_unregister_code: boolean;
  analytics_clear: null;
  analytics_track: null;
  analytics_user_hash: string | null;
  crash_breadcrumb: null;
  crash_set_enabled: CrashSettingsReply;
  crash_settings: CrashSettingsReply;
  crash_diagnostics_preview: DiagnosticsReport;
  crash_report: boolean;
  crash_send_diagnostics: string;
}

export interface SystemInfo {
  projectsDir: string;
  gpus: string[];
  matteGpu: string;
  whisperGpu: boolean;
}

export interface PickOptions {
  kind?: string;
  title?: string | null;
  multiple?: boolean;
  directory?: boolean;
  filters?: readonly PickFilter[];
  defaultPath?: string | null;
  owner?: number | null;
}

export interface PickFilter {
  name?: string;
  extensions?: readonly string[];
}

export interface StoreInfo {
  root: string;
  envelopeVersion: number;
}

export interface ProjectList {
  projects: ProjectEntry[];
  errors: ProjectLoadError[];
}

export interface ProjectEntry {
  id: string;
  dir: string;
  schemaVersion: number;
  savedAt: number;
  data: unknown;
}

export interface ProjectLoadError {
  id: string;
  message: string;
}

export interface ProjectSaveReply {
  id: string;
  dir: string;
  savedAt: number;
}

export interface ChannelsDocument {
  schemaVersion: number;
  savedAt: number;
  data: unknown;
}

export interface ProjectDeleteReport {
  deleted: boolean;
  freedBytes: number;
  files: number;
  cancelledJobs: number;
  sharedRemoved: string[];
  sharedKept: number;
  leftovers: string[];
}

export interface TrashInfo {
  bytes: number;
  entries: number;
  freedBytes: number;
  leftovers: string[];
  kept: KeptFolder[];
}

export interface KeptFolder {
  path: string;
  reason: string;
}

export interface StorageInfo {
  root: string;
  isDefault: boolean;
  defaultRoot: string;
  exists: boolean;
  freeBytes: number | null;
  projects: number;
}

export interface StoragePlan {
  target: string;
  projects: number;
  files: number;
  bytes: number;
  sameVolume: boolean;
  freeBytes: number | null;
  neededBytes: number;
  enoughSpace: boolean;
}

export interface StorageMoveReport {
  root: string;
  projects: number;
  bytes: number;
  leftovers: string[];
}

export interface DevFlags {
  fixtures: boolean;
  stubLlm: boolean;
}

export interface RunningJob {
  jobId: string;
  phase: string | null;
  pct: number;
}

export interface SnapWord {
  text: string;
  start: number;
  end: number;
  type: string;
  speaker?: string | null;
}

export interface SnapOptions {
  leadMs?: number;
  tailMs?: number;
  sourceDuration?: number | null;
}

export interface SnappedRange {
  start: number;
  end: number;
}

export interface LibraryItem {
  path: string;
  fileName: string;
  size: number;
  kind: string;
}

export interface LinkSource {
  path: string;
  fileName: string;
  id: string;
  title: string;
  duration: number;
  uploader: string | null;
  extractor: string;
  webpageUrl: string;
  license: string | null;
  size: number;
  cached: boolean;
}

export interface LinkImportStatus {
  supported: boolean;
  toolInstalled: boolean;
  toolVersion: string;
  toolSizeMb: number;
  toolLicense: string;
}

export interface AudioStats {
  lufs: number | null;
  truePeak: number | null;
  noiseFloor: number | null;
  flatFactor: number | null;
}

export interface SourceCheck {
  hash: string;
  path: string;
  status: "ok" | "missing" | "changed";
  media?: SourceEntry;
}

export interface SourceEntry {
  hash: string;
  path: string;
  originalPath: string;
  dir: string;
  info: MediaInfo;
  poster: string | null;
  filmstrip: string[];
  audioWav: string | null;
  transcribed: boolean;
  cached: boolean;
}

export interface MediaInfo {
  path: string;
  duration: number;
  width: number;
  height: number;
  codedWidth: number;
  codedHeight: number;
  sar: number[];
  rotation: number;
  orientation: "portrait" | "landscape" | "square";
  fps: number;
  hasVideo: boolean;
  hasAudio: boolean;
  videoCodec: string | null;
  audioCodec: string | null;
  pixFmt: string | null;
  colorTransfer: string | null;
  colorSpace: string | null;
  colorRange: string | null;
  hdr: boolean;
  audioSampleRate: number | null;
  audioChannels: number | null;
  formatName: string | null;
  size: number;
  bitRate: number | null;
}

export interface EngineInfo {
  ffmpeg: ToolLocation | null;
  ffprobe: ToolLocation | null;
  version: string | null;
  hasZscale: boolean;
  hasLibx264: boolean;
  hasLibx265: boolean;
}

export interface ToolLocation {
  path: string;
  source: "env" | "sidecar" | "path";
}

export interface ImportItem {
  path: string;
  ok: boolean;
  media?: SourceEntry;
  error?: AppError;
}

export interface AppError {
  code: string;
  message: string;
  detail?: string;
  hint?: string;
  reason?: string;
}

export interface ProxyReply {
  path: string;
  tier: "quick" | "full";
  cached: boolean;
  width: number;
  height: number;
  hwaccel: string | null;
  elapsedSec: number;
  size: number;
}

export interface ProxyUsage {
  files: number;
  bytes: number;
  capBytes: number;
}

export interface SpeechEnergy {
  version: number;
  hash: string;
  hopSec: number;
  frames: number;
  db: string;
  zcr: string;
}

export interface VisualScan {
  version: number;
  hash: string;
  durationSec: number;
  input: string;
  samples: VisualSample[];
}

export interface VisualSample {
  t: number;
  motion: number;
  blur?: number;
}

export interface SrtCue {
  start: number;
  end: number;
  text: string;
}

export interface Transcript {
  words: TranscriptWord[];
  language: string | null;
  duration: number;
  text: string;
  model: string;
  chunks: number;
  prompt?: string;
}

export interface TranscriptWord {
  text: string;
  start: number;
  end: number;
  type: string;
  speaker: string | null;
}

export interface SttStatus {
  engine: string;
  effective: string | null;
  hasElevenlabsKey: boolean;
  selectedModel: string | null;
  model: string | null;
  models: SttModelStatus[];
  packs: SttPackStatus[];
  gpu: SttGpuStatus;
  binaryOk: boolean;
  binarySource: string | null;
  whisperCpp: string;
  whisperReady: boolean;
  threads: number;
  modelsDir: string;
  freeMb: number | null;
  lastRun: SttRunStats | null;
}

export interface SttModelStatus {
  id: string;
  name: string;
  note: string;
  sizeMb: number;
  installed: boolean;
  recommended: boolean;
  downloading: boolean;
  partialMb: number;
}

export interface SttPackStatus {
  id: string;
  name: string;
  note: string;
  sizeMb: number;
  installedSizeMb: number;
  installed: boolean;
  gpu: boolean;
  downloading: boolean;
}

export interface SttGpuStatus {
  available: boolean;
  kind: string | null;
  name: string | null;
  enabled: boolean;
  active: boolean;
  needsPack: boolean;
}

export interface SttRunStats {
  model: string;
  audioSecs: number;
  wallSecs: number;
  speed: number;
  backend: string | null;
  threads: number;
  engineSource: string;
}

export interface Edl {
  version: number;
  sources: Readonly<Record<string, string>>;
  ranges: readonly Range[];
  overlays?: readonly Overlay[];
  output: OutputSpec;
  audio?: AudioSpec;
  intro?: Bumper | null;
  outro?: Bumper | null;
  music?: Music | null;
  sfx?: readonly Sfx[];
  dub?: Dub | null;
  voice?: readonly VoiceClip[];
  transitions?: readonly Transition[];
  freezes?: readonly Freeze[];
  voiceFx?: readonly VoiceFx[];
  stabilize?: readonly string[];
}

export interface Range {
  source: string;
  start: number;
  end: number;
  mute?: boolean;
  gain?: number | null;
  motion?: "zoom-in" | "zoom-out" | "pan-left" | "pan-right" | "pan-up" | "pan-down" | null;
  focus?: Focus | null;
  motionZoom?: number | null;
  zoom?: RangeZoom | null;
  crop?: PxRect | null;
  frame?: RangeFrame | null;
}

export interface Focus {
  x: number;
  y: number;
}

export interface RangeZoom {
  keys: readonly ZoomKey[];
  x?: number | null;
  y?: number | null;
}

export interface ZoomKey {
  t: number;
  z: number;
  linear?: boolean;
  x?: number | null;
  y?: number | null;
}

export interface PxRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface RangeFrame {
  image: string;
  screen: PxRect;
}

export interface Overlay {
  file: string;
  startInOutput: number;
  duration: number;
  kind: "caption" | "broll" | "hook" | "logo" | "keyword";
  x?: number | null;
  y?: number | null;
  w?: number | null;
  h?: number | null;
  matteOf?: MatteRef | null;
  zoom?: number | null;
  fileStart?: number | null;
  bubble?: FaceBubble | null;
  speed?: "slow" | "ramp" | "fast" | null;
}

export interface MatteRef {
  source: string;
  start: number;
  end: number;
}

export interface FaceBubble {
  corner?: "top-left" | "top-right" | "bottom-left" | "bottom-right";
  shape?: "circle" | "rounded";
  size?: number | null;
  focus?: Focus | null;
}

export interface OutputSpec {
  width: number;
  height: number;
  fps: number;
  fit?: "crop-center" | "blur-pad" | "fit";
  grade?: string | null;
  color?: ColorAdjust | null;
  quality?: "small" | "standard" | "high" | null;
  codec?: "h264" | "hevc" | null;
}

export interface ColorAdjust {
  brightness?: number;
  contrast?: number;
  saturation?: number;
  temperature?: number;
  sharpness?: number;
  film?: boolean;
  look?: string | null;
  lutFile?: string | null;
  strength?: number | null;
  vignette?: boolean;
  grain?: boolean;
}

export interface AudioSpec {
  fadeMs?: number;
  loudnorm?: boolean;
}

export interface Bumper {
  file: string;
  duration?: number | null;
}

export interface Music {
  file: string;
  gain: number;
  duckGain?: number | null;
  speech?: readonly TimeSpan[];
  fadeInMs?: number;
  fadeOutMs?: number;
  underBumpers?: boolean;
}

export interface TimeSpan {
  start: number;
  end: number;
}

export interface Sfx {
  sound:
    | "whoosh"
    | "pop"
    | "swoosh"
    | "click"
    | "ding"
    | "chime"
    | "buzz"
    | "boom"
    | "riser"
    | "typing"
    | "shutter"
    | "coin"
    | "file";
  file?: string | null;
  at: readonly number[];
  gain: number;
  gains?: readonly number[] | null;
  maxSec?: number | null;
}

export interface Dub {
  file: string;
  originalGain?: number;
}

export interface VoiceClip {
  file: string;
  at: number;
  gain?: number;
}

export interface Transition {
  at: number;
  kind:
    | "punch"
    | "whip"
    | "flash"
    | "dip"
    | "shake"
    | "blur"
    | "fade"
    | "slide"
    | "spin"
    | "zoom"
    | "glitch"
    | "leak"
    | "burn"
    | "zoomblur"
    | "fadeblack"
    | "fadewhite";
  strength?: "subtle" | "strong";
}

export interface Freeze {
  at: number;
  duration: number;
  image?: string | null;
  focus?: Focus | null;
  punch?: boolean;
  flash?: boolean;
}

export interface VoiceFx {
  start: number;
  end: number;
  effect:
    | "echo"
    | "hall"
    | "phone"
    | "megaphone"
    | "chipmunk"
    | "deep"
    | "robot"
    | "whisper"
    | "underwater";
}

export interface CutawaySpan {
  source: string;
  start: number;
  end: number;
}

export interface LookImport {
  id: string;
  name: string;
  path: string;
  size: number;
  preview: LookPreview;
}

export interface LookPreview {
  table: number[][];
  matrix: number[];
}

export interface ColorSampleAt {
  path: string;
  at: number;
}

export interface ColorSampleReply {
  brightness: number;
  contrast: number;
  saturation: number;
  warmth: number;
  frames: number;
}

export interface RenderOptions {
  quality?: "draft" | "preview" | "final" | null;
  keepTemp?: boolean;
}

export interface RenderResult {
  outPath: string;
  duration: number;
  expectedDuration: number;
  introDuration: number;
  width: number;
  height: number;
  size: number;
  fps: number;
  bitRate: number;
  videoCodec: string;
}

export interface StabilizeResult {
  apply: boolean;
  shake: number;
  zoom: number;
  full: boolean;
  cached: boolean;
}

export interface TimelineWord {
  text: string;
  start: number;
  end: number;
  type: string;
  speaker: string | null;
  source: string;
  rangeIndex: number;
}

export interface ModelSettings {
  active: "rorov" | "anthropic" | "openai" | "gemini" | "local-claude" | "local-codex";
  sources: Record<string, SourceModels>;
}

export interface SourceModels {
  main: string;
  fast: string;
  reason: string;
  reasonEffort: "medium" | "high" | "xhigh";
  animation: string;
  same: boolean;
  defaultMain: string;
  defaultFast: string;
  defaultReason: string;
  defaultAnimation: string;
}

export interface AiStatus {
  mode: "rorov" | "custom" | "local";
  modeChosen: boolean;
  brain: "anthropic" | "openai" | "gemini" | "elevenlabs" | "pexels" | "pixabay";
  providers: ProviderStatus[];
  rorov: RorovAvailability;
  customReady: boolean;
  localBrain: "claude" | "codex";
  localModels: LocalModels;
}

export interface ProviderStatus {
  id: "anthropic" | "openai" | "gemini" | "elevenlabs" | "pexels" | "pixabay";
  label: string;
  role: "brain" | "voice" | "broll";
  hasKey: boolean;
  keyHint: string | null;
  optional: boolean;
  keyName: string;
  model: string | null;
}

export interface RorovAvailability {
  available: boolean;
  signedIn: boolean;
}

export interface LocalModels {
  claude: string;
  codex: string;
}

export interface InstallResult {
  ok: boolean;
  code: string;
  message: string;
  version: string | null;
}

export interface LocalSetupStatus {
  tool: "claude" | "codex";
  os: string;
  status: LocalToolStatus;
  node: NodeInfo;
  methods: InstallMethodInfo[];
  loginCommand: string;
  installing: boolean;
  nodeDownloadUrl: string;
  installExit: number | null;
  installHint: string | null;
  installLogTail: string | null;
}

export interface LocalToolStatus {
  installed: boolean;
  version: string | null;
  loggedIn: boolean;
  authMethod: string | null;
  path: string | null;
  loginCommand: string;
  installUrl: string;
  note: string | null;
}

export interface NodeInfo {
  found: boolean;
  version: string | null;
  ok: boolean;
  npmFound: boolean;
}

export interface InstallMethodInfo {
  method: "native" | "npm";
  manual: string;
  shell: string;
  needsNode: boolean;
}

export interface LocalStatus {
  claude: LocalToolStatus;
  codex: LocalToolStatus;
}

export interface LocalTestResult {
  ok: boolean;
  code: string;
  message: string;
  ms: number;
}

export interface KeyTestResult {
  ok: boolean;
  code: string;
  message: string;
}

export interface AgentRequest {
  system?: string;
  messages: readonly AgentMessage[];
  tools?: readonly AgentTool[];
  maxTokens?: number | null;
}

export interface AgentMessage {
  role?: "user" | "assistant" | null;
  text?: string;
  toolResults?: readonly ToolResult[];
  images?: readonly string[];
  toolCalls?: readonly ToolCallInput[];
  raw?: unknown;
  rawProvider?: string | null;
}

export interface ToolResult {
  id: string;
  name: string;
  content: string;
  isError?: boolean;
}

export interface ToolCallInput {
  id: string;
  name: string;
  args: unknown;
}

export interface AgentTool {
  name: string;
  description: string;
  inputSchema: unknown;
}

export interface AgentReply {
  text: string;
  toolCalls: ToolCall[];
  raw: unknown;
  provider: string;
  model: string;
  stopReason: string | null;
  truncated: boolean;
  inputTokens: number | null;
  outputTokens: number | null;
}

export interface ToolCall {
  id: string;
  name: string;
  args: unknown;
}

export interface LlmRequest {
  system?: string | null;
  messages: readonly LlmMessage[];
  maxTokens?: number | null;
  json?: boolean;
  model?: string | null;
  role?: "main" | "fast" | "reason" | "animation" | null;
  effort?: string | null;
  cache?: boolean | null;
  maxMc?: number | null;
  images?: readonly string[];
}

export interface LlmMessage {
  role: "user" | "assistant";
  content: string;
}

export interface LlmResult {
  text: string;
  provider: string;
  model: string;
  inputTokens: number | null;
  outputTokens: number | null;
  stopReason: string | null;
  truncated: boolean;
  chargedMc: number | null;
  budgetLeftMc: number | null;
}

export interface RorovEndpoints {
  effective: ResolvedEndpoints;
  saved: SavedEndpoints;
  defaultAccountApi: string;
  defaultRelay: string;
}

export interface ResolvedEndpoints {
  accountApi: string;
  relay: string;
  accountApiSource: "default" | "settings" | "env";
  relaySource: "default" | "settings" | "env";
}

export interface SavedEndpoints {
  accountApi?: string;
  relay?: string;
}

export interface RorovReport {
  sent: boolean;
  reason: string;
}

export interface RorovAccountStatus {
  signedIn: boolean;
  account: string | null;
  email: string | null;
  name: string | null;
  hasPicture: boolean;
  machineOk: boolean;
  device: "ready" | "enrolling" | "none" | "failed";
  pellacor: RorovRelayAccount | null;
  endpoints: RorovEndpointsInUse;
  error: RorovStatusError | null;
  devLogin: boolean;
}

export interface RorovRelayAccount {
  availableMc: number;
  today: RorovTodayUsage;
}

export interface RorovTodayUsage {
  usedMc: number;
  reservedMc: number;
  remainingMc: number;
  capMc: number;
  resetAt: string | null;
}

export interface RorovEndpointsInUse {
  accountApi: string;
  relay: string;
  accountApiSource: string;
  relaySource: string;
}

export interface RorovStatusError {
  code: string;
  message: string;
}

export interface RorovDevices {
  limit: number;
  devices: RorovDevice[];
}

export interface RorovDevice {
  id: string;
  name: string;
  lastUsedAt: string | null;
  current: boolean;
}

export interface RorovSignInPoll {
  state: "pending" | "done" | "failed" | "expired";
  message: string | null;
  status: RorovAccountStatus | null;
}

export interface RorovSignInStart {
  login: string;
  url: string;
  expiresAt: number | null;
  opened: boolean;
}

export interface UsageCounts {
  channels?: number | null;
  projects?: number | null;
  clips?: number | null;
  rendersTotal?: number | null;
  sampleRenders?: number | null;
  lastEditAt?: string | null;
}

export interface ExportTimeline {
  name: string;
  width: number;
  height: number;
  fps: number;
  fixedFps?: boolean;
  fit?: "crop-center" | "blur-pad" | "fit";
  sources: Readonly<Record<string, string>>;
  video: readonly MainClip[];
  broll?: readonly BrollClip[];
  audio?: readonly AudioClip[];
  captions?: readonly Caption[];
  captionStyle?: CaptionStyle | null;
  intro?: ExportBumper | null;
  outro?: ExportBumper | null;
  hook?: HookText | null;
  logo?: LogoImage | null;
  sfx?: readonly SfxHits[];
  mainVolume?: number | null;
  captionLang?: string | null;
  cover?: string | null;
  fonts?: readonly ExportFont[];
  music?: Music | null;
  transitions?: readonly TransitionMark[];
  freezes?: readonly FreezeMark[];
  keywords?: readonly StillClip[];
}

export interface MainClip {
  source: string;
  start: number;
  end: number;
  muted?: boolean;
  zoom?: RangeZoom | null;
  motion?: MainMotion | null;
}

export interface MainMotion {
  kind?: "zoom-in" | "zoom-out" | "pan-left" | "pan-right" | "pan-up" | "pan-down" | null;
  zoom?: number | null;
  focus?: Focus | null;
}

export interface BrollClip {
  path: string;
  at: number;
  duration: number;
  sourceStart?: number;
  cutaway?: Cutaway | null;
  zoom?: number | null;
}

export interface Cutaway {
  source: string;
  start: number;
  end: number;
}

export interface AudioClip {
  path: string;
  at: number;
  duration: number;
  sourceStart?: number;
  role: "voice" | "music" | "sfx";
  volume?: number;
}

export interface Caption {
  start: number;
  end: number;
  text: string;
  pops?: readonly string[];
  image?: string | null;
}

export interface CaptionStyle {
  color?: string;
  outlineColor?: string;
  outline?: "none" | "stroke" | "shadow" | "box";
  boxColor?: string;
  sizePx?: number;
  position?: "top" | "middle" | "bottom";
  font?: string | null;
  weight?: number | null;
  accent?: string | null;
  fontId?: string | null;
  strokePct?: number | null;
}

export interface ExportBumper {
  path: string;
  duration?: number | null;
}

export interface HookText {
  text: string;
  start?: number;
  duration: number;
  image?: string | null;
  accentWord?: string | null;
  accent?: string | null;
  sizePx?: number | null;
  font?: string | null;
  weight?: number | null;
  fontId?: string | null;
}

export interface LogoImage {
  path: string;
  x?: number;
  y?: number;
  fullFrame?: boolean;
}

export interface SfxHits {
  sound:
    | "whoosh"
    | "pop"
    | "swoosh"
    | "click"
    | "ding"
    | "chime"
    | "buzz"
    | "boom"
    | "riser"
    | "typing"
    | "shutter"
    | "coin"
    | "file";
  file?: string | null;
  at: readonly number[];
  gain?: number;
  gains?: readonly number[] | null;
  maxSec?: number | null;
}

export interface ExportFont {
  id: string;
  family: string;
  weight?: number;
  data?: readonly string[];
  path?: string | null;
}

export interface TransitionMark {
  at: number;
  kind: string;
  label?: string;
}

export interface FreezeMark {
  at: number;
  duration: number;
  text?: string;
}

export interface StillClip {
  path: string;
  at: number;
  duration: number;
}

export interface CapcutExportResult {
  draftDir: string;
  draftName: string;
  version: string | null;
  warnings: string[];
}

export interface CapcutInfo {
  draftsDir: string | null;
  draftsDirExists: boolean;
  version: string | null;
  scan: DraftScan;
  warnings: string[];
}

export interface DraftScan {
  drafts: number;
  plain: number;
  encrypted: number;
}

export interface NleExportResult {
  files: string[];
  fps: string;
  dropFrame: boolean;
  warnings: string[];
  assetsDir: string | null;
}

export interface BrollResultInput {
  id: string;
  provider: string;
  previewUrl: string;
  thumbUrl: string;
  width: number;
  height: number;
  durationSec: number;
  author: string;
  authorUrl: string;
  license: string;
  pageUrl: string;
  files: readonly VideoFileInput[];
  kind?: "video" | "image";
  title?: string;
  tags?: readonly string[];
  licenseUrl?: string;
  shareAlike?: boolean;
  site?: string;
}

export interface VideoFileInput {
  link: string;
  width: number;
  height: number;
  fps?: number | null;
  quality?: string | null;
  fileType: string;
}

export interface BrollCreditsReply {
  items: Credit[];
  lines: string[];
}

export interface Credit {
  provider: string;
  id: string;
  file: string;
  author: string;
  authorUrl: string;
  pageUrl: string;
  license: string;
  downloadedAt: number;
  kind: "video" | "image";
  title: string;
  licenseUrl: string;
  shareAlike: boolean;
  site: string;
  motionFile?: string;
}

export interface OutputSize {
  width: number;
  height: number;
}

export interface BrollDownloadReply {
  path: string;
  relPath: string;
  width: number;
  height: number;
  durationSec: number;
  videoCodec: string | null;
  size: number;
  cached: boolean;
  credit: Credit;
  kind: "video" | "image";
  imagePath?: string;
  imageRelPath?: string;
}

export interface SearchQuery {
  query: string;
  orientation?: "portrait" | "landscape" | "square" | "any";
  minDurationSec?: number;
  page?: number;
  perPage?: number;
  kind?: "video" | "image";
  source?: string;
  style?: "real" | "animation" | "vector" | "illustration";
}

export interface SearchPage {
  provider: string;
  results: BrollResult[];
  page: number;
  perPage: number;
  totalResults: number;
  hasNext: boolean;
  rateLimitRemaining: number | null;
  attribution: Attribution;
  cached: boolean;
}

export interface BrollResult {
  id: string;
  provider: string;
  previewUrl: string;
  thumbUrl: string;
  width: number;
  height: number;
  durationSec: number;
  author: string;
  authorUrl: string;
  license: string;
  pageUrl: string;
  files: VideoFile[];
  kind: "video" | "image";
  title: string;
  tags: string[];
  licenseUrl: string;
  shareAlike: boolean;
  site: string;
}

export interface VideoFile {
  link: string;
  width: number;
  height: number;
  fps: number | null;
  quality: string | null;
  fileType: string;
}

export interface Attribution {
  text: string;
  url: string;
}

export interface BundledSound {
  id: string;
  path: string;
  nameTh: string;
  nameEn: string;
  category: string;
  license: string;
  source: string;
  durationSec?: number;
}

export interface LocalSfxSettings {
  folders: string[];
  overrides: Record<string, unknown>;
  aiVoice: boolean;
}

export interface LocalSfxSettingsInput {
  folders?: readonly string[];
  overrides?: Readonly<Record<string, unknown>>;
  aiVoice?: boolean;
}

export interface MusicResultInput {
  id: string;
  title: string;
  creator: string;
  creatorUrl: string;
  license: string;
  licenseVersion: string;
  licenseLabel: string;
  licenseUrl: string;
  landingUrl: string;
  audioUrl: string;
  source: string;
  sourceLabel: string;
  durationSec?: number | null;
  fileType: string;
  shareAlike: boolean;
  instrumental?: boolean | null;
  tags?: readonly string[];
  kind?: "music" | "sfx";
}

export interface AddedTrack {
  path: string;
  file: string;
  durationSec: number | null;
  size: number;
  cached: boolean;
  licenseChanged: boolean;
  credit: MusicCredit;
}

export interface MusicCredit {
  provider: string;
  id: string;
  title: string;
  creator: string;
  creatorUrl: string;
  license: string;
  licenseVersion: string;
  licenseLabel: string;
  licenseUrl: string;
  landingUrl: string;
  source: string;
  sourceLabel: string;
  shareAlike: boolean;
  line: string;
  attribution: string;
  downloadedAt: number;
}

export interface BeatGrid {
  bpm: number;
  beats: number[];
  strength: number[];
  durationSec: number;
}

export interface MusicQuery {
  query: string;
  length?: "any" | "short" | "medium" | "long";
  page?: number;
  pageSize?: number;
  kind?: "music" | "sfx";
}

export interface MusicSearchPage {
  results: MusicResult[];
  page: number;
  pageSize: number;
  pageCount: number;
  resultCount: number;
  hasNext: boolean;
  blocked: number;
  attribution: MusicAttribution;
  cached: boolean;
}

export interface MusicResult {
  id: string;
  title: string;
  creator: string;
  creatorUrl: string;
  license: string;
  licenseVersion: string;
  licenseLabel: string;
  licenseUrl: string;
  landingUrl: string;
  audioUrl: string;
  source: string;
  sourceLabel: string;
  durationSec: number | null;
  fileType: string;
  shareAlike: boolean;
  instrumental: boolean | null;
  tags: string[];
  kind: "music" | "sfx";
}

export interface MusicAttribution {
  text: string;
  url: string;
}

export interface LocalScanResult {
  folders: LocalSoundFolder[];
  items: LocalSound[];
  skipped: number;
}

export interface LocalSoundFolder {
  path: string;
  exists: boolean;
  count: number;
  truncated: boolean;
}

export interface LocalSound {
  path: string;
  folder: string;
  name: string;
  ext: string;
  video: boolean;
  durationSec?: number;
  size: number;
}

export interface DubPiece {
  file: string;
  at: number;
  tempo?: number;
  maxDur?: number | null;
}

export interface DubResult {
  outPath: string;
  duration: number;
  pieces: number;
}

export interface CloneSample {
  audioBase64: string;
  ext: string;
}

export interface Voice {
  id: string;
  name: string;
  gender: string | null;
  age: string | null;
  accent: string | null;
  category: string | null;
  previewUrl: string | null;
  thaiVerified: boolean;
  description: string | null;
}

export interface VoiceLine {
  id: string;
  text: string;
}

export interface SynthesizedLine {
  id: string;
  path: string;
  durationSec: number;
  cached: boolean;
  alignment: Alignment | null;
  chargedMc: number | null;
}

export interface Alignment {
  characters: string[];
  startTimes: number[];
  endTimes: number[];
}

export interface MatteModelStatus {
  modelInstalled: boolean;
  modelPath: string | null;
  modelSizeMb: number;
  modelLicense: string;
  gpuProvider: string;
}

export interface PreviewRequest {
  sourcePath: string;
  start: number;
  end: number;
  brollPath: string;
  zoom?: number | null;
  width: number;
  height: number;
  fit?: "crop-center" | "blur-pad" | "fit" | null;
}

export interface MattePreviewResult {
  path: string;
  key: string;
  cached: boolean;
  width: number;
  height: number;
  duration: number;
  matteKey: string;
  matteCached: boolean;
  provider: string;
  speedFps: number;
}

export interface MatteOptions {
  downsampleRatio?: number | null;
  maxSide?: number | null;
  fps?: number | null;
  provider?: string | null;
}

export interface MatteResult {
  path: string;
  relPath: string;
  key: string;
  cached: boolean;
  width: number;
  height: number;
  fps: number;
  frames: number;
  start: number;
  end: number;
  downsampleRatio: number;
  provider: string;
  precision: string;
  gpuNodes: number | null;
  cpuNodes: number | null;
  hwaccel: string | null;
  inferFps: number;
  speedFps: number;
  elapsedSec: number;
}

export interface ClearedFonts {
  files: number;
  bytes: number;
}

export interface DocReadResult {
  format: string;
  text: string;
  pages: number;
  themeName: string | null;
  defaultTheme: boolean;
  themeColors: DocThemeColor[];
  usedColors: DocUsedColor[];
  fonts: DocFont[];
  images: DocImage[];
  thumbnail: DocImage | null;
  skippedImages: number;
  textUnreadable: boolean;
}

export interface DocThemeColor {
  hex: string;
  slot: string;
}

export interface DocUsedColor {
  hex: string;
  count: number;
}

export interface DocFont {
  name: string;
  role?: string;
  count: number;
  source: string;
}

export interface DocImage {
  entry: string;
  size: number;
  ext: string;
}

export interface BrandFile {
  path: string;
  fileName: string;
  size: number;
  kind: string;
  convertedFrom?: string;
}

export interface WebText {
  url: string;
  text: string;
}

export interface CheckedUrl {
  url: string;
  host: string;
  origin: string;
}

export interface ExploreStepReply {
  ok: boolean;
  error?: string;
  outcome?: StepOutcome;
  snapshot?: PageSnapshot;
}

export interface StepOutcome {
  targetCss: RectF | null;
  url: string;
}

export interface RectF {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface PageSnapshot {
  url: string;
  title: string;
  text: string;
  echoedWrites: number;
  blockedOffsite: string[];
}

export interface ExploreRequest {
  profile: string;
  url: string;
  layout?: "desktop" | "mobile";
  extraOrigins?: readonly string[];
}

export interface ExploreOpened {
  sessionId: string;
  snapshot: PageSnapshot;
}

export interface LoginState {
  open: boolean;
  hasProfile: boolean;
}

export interface RecordResult {
  video: string;
  timelinePath: string;
  poster: string;
  duration: number;
  width: number;
  height: number;
  fps: number;
  timeline: RecordingTimeline;
}

export interface RecordingTimeline {
  version: number;
  url: string;
  layout: RecordLayout;
  fps: number;
  duration: number;
  mode: "rehearsal" | "real";
  steps: TimelineStep[];
  echoedWrites: number;
  framesReceived: number;
  framesDuplicated: number;
  recordedAt: string;
}

export interface RecordLayout {
  kind: "desktop" | "mobile";
  width: number;
  height: number;
  viewportW: number;
  viewportH: number;
  dpr: number;
  screen: RectF;
  chrome: RectF;
  radius: number;
}

export interface TimelineStep {
  index: number;
  id?: string;
  start: number;
  end: number;
  say: string;
  action: "none" | "click" | "fill" | "press" | "scroll" | "navigate" | "wait";
  speechMs: number;
  speechEstimated: boolean;
  targetCss?: RectF;
  targetBox?: RectF;
  url: string;
}

export interface ScreenrecStatus {
  browser: BrowserInfo | null;
  ffmpeg: boolean;
}

export interface BrowserInfo {
  path: string;
  kind: string;
}

export interface CutoutReply {
  path: string;
  cutoutPath: string | null;
  error: string | null;
  width: number;
  height: number;
}

export interface ReferenceImport {
  path: string;
  relPath: string;
}

export interface MascotPictureReply {
  path: string;
  transparent: boolean;
  cleared: number;
}

export interface RenderParams {
  key: string;
  document: string;
  source: string;
  width: number;
  height: number;
  fps: number;
  durationSec: number;
  force?: boolean;
}

export interface AnimationRenderResult {
  path: string;
  relPath: string;
  htmlRelPath: string;
  cached: boolean;
  frames: number;
  durationSec: number;
  width: number;
  height: number;
  fps: number;
  blocked: number;
  size: number;
  elapsedMs: number;
}

export interface AnimationStatus {
  browser: BrowserInfo | null;
  ffmpeg: boolean;
}

export interface CardEncodeStart {
  session: string | null;
  path: string;
  cached: boolean;
}

export interface CardEncodeDone {
  path: string;
  frames: number;
  size: number;
}

export interface SavedFile {
  path: string;
  size: number;
}

export interface FrameResult {
  t: number;
  data?: string;
  error?: string;
}

export interface ReferenceAnalysis {
  version: number;
  fileName: string;
  durationSec: number;
  analyzedSec: number;
  width: number;
  height: number;
  fps: number;
  hasAudio: boolean;
  cuts: CutStats;
  broll: BrollStats;
  zoom: ZoomStats;
  palette: PaletteEntry[];
  look: LookStats;
  caption: CaptionStats;
  audio: ReferenceAudioStats | null;
  method: string;
  elapsedMs: number;
}

export interface CutStats {
  cuts: number;
  shots: number;
  cutsPerMin: number;
  avgShotSec: number;
  medianShotSec: number;
  shortestShotSec: number;
  longestShotSec: number;
  times: number[];
  confidence: "low" | "medium" | "high";
}

export interface BrollStats {
  looks: number;
  otherShare: number;
  present: boolean;
  jumpCuts: number;
  lookChanges: number;
  confidence: "low" | "medium" | "high";
}

export interface ZoomStats {
  events: number;
  perMin: number;
  present: boolean;
  confidence: "low" | "medium" | "high";
}

export interface PaletteEntry {
  hex: string;
  share: number;
}

export interface LookStats {
  brightness: number;
  saturation: number;
  contrast: number;
  warmth: number;
  grade: string;
  confidence: "low" | "medium" | "high";
}

export interface CaptionStats {
  found: boolean;
  centerY: number;
  position: string;
  bandTop: number;
  bandBottom: number;
  lineHeight: number;
  size: number;
  textColor: string;
  outline: string;
  outlineColor: string | null;
  boxColor: string | null;
  coverage: number;
  confidence: "low" | "medium" | "high";
}

export interface ReferenceAudioStats {
  meanDb: number;
  speechDb: number;
  floorDb: number;
  activeRatio: number;
  pausesPerMin: number;
  avgPauseSec: number;
  longestPauseSec: number;
  bedPresent: boolean;
  bedFlatness: number;
  musicLikely: boolean;
  musicConfidence: "low" | "medium" | "high";
  musicRelDb: number | null;
  syllablesPerMin: number;
  paceConfidence: "low" | "medium" | "high";
}

export interface SpeechRate {
  words: number;
  speechSec: number;
  wordsPerMin: number;
  engine: string;
}

export interface PostStatus {
  id: string;
  state: string;
  sent: number;
  total: number;
  result: PostResult | null;
  error: SocialError | null;
}

export interface PostResult {
  remoteId: string;
  postId: string | null;
  url: string | null;
  state: string;
  privacy: string | null;
}

export interface SocialError {
  code: string;
  message: string;
  retry: boolean;
}

export interface SocialStatus {
  live: boolean;
  platforms: SocialPlatformSetup[];
}

export interface SocialPlatformSetup {
  platform: "tiktok" | "youtube";
  configured: boolean;
}

export interface SocialAccount {
  id: string;
  platform: "tiktok" | "youtube";
  accountId: string;
  name: string;
  handle: string | null;
  analytics: boolean;
  connectedAt: number;
}

export interface PostRequest {
  connectionId: string;
  platform: "tiktok" | "youtube";
  filePath: string;
  title: string;
  description?: string;
  privacy: string;
  tags?: readonly string[];
  madeForKids?: boolean;
  synthetic?: boolean;
  notifySubscribers?: boolean | null;
  allowComment?: boolean;
  allowDuet?: boolean;
  allowStitch?: boolean;
  brandOrganic?: boolean;
  brandContent?: boolean;
  coverMs?: number | null;
  handle?: string | null;
}

export interface PostStats {
  id: string;
  views: number | null;
  likes: number | null;
  comments: number | null;
  shares: number | null;
  avgViewSec: number | null;
  avgViewPct: number | null;
  durationSec: number | null;
  at: number;
  missing: boolean;
}

export interface CreatorInfo {
  nickname: string;
  username: string;
  privacyOptions: string[];
  commentDisabled: boolean;
  duetDisabled: boolean;
  stitchDisabled: boolean;
  maxDurationSec: number | null;
}

export interface McpStatus {
  enabled: boolean;
  running: boolean;
  port: number;
  error: string | null;
}

export interface InEvent {
  name: string;
  params?: unknown;
}

export interface CrashSettingsReply {
  enabled: boolean;
  active: boolean;
  pending: number;
}

export interface DiagnosticsReport {
  app: string;
  cpu_cores: number;
  crash_reports?: string;
  gpus: string[];
  last_run?: LastRun;
  memory?: string;
  minidumps?: MinidumpCount;
  os: string;
  third_party_dlls: string[];
  trail: string[];
  webview: string;
  webview2_crashes_any_app: string[];
  zorvik_crashes: string[];
}

export interface LastRun {
  ended: string;
  uptime_secs?: number;
  memory?: unknown;
  trail?: string[];
}

export interface MinidumpCount {
  waiting: number;
  bytes: number;
}

export interface UiReport {
  kind: string;
  name?: string | null;
  message: string;
  stack?: string | null;
  componentStack?: string | null;
  route?: string | null;
  jobKind?: string | null;
  code?: string | null;
  reason?: string | null;
  detail?: string | null;
}
