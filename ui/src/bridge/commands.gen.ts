// GENERATED from the back end's command table (src/commands/command_list.cpp) by
// tools/command_typings: do not edit. Regenerate with
//   cmake --build build --target command_typings
// The commands the page calls and the arguments each takes, in table order. Table types map to
// text and path → string, path[] → readonly string[], bool → boolean, int and number → number,
// object → object, array → readonly unknown[], any → unknown, channel → ChannelArg; an optional
// argument ("name?:type") may be left out or sent as null.

/** A streaming channel as an argument: it serialises as its marker. */
export interface ChannelArg {
  toJSON(): string;
}

/** The argument object of a command that takes none. */
export type NoArgs = Record<string, never>;

export interface CommandArgs {
  app_version: NoArgs;
  system_info: NoArgs;
  pick_dialog: { opts: object };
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
  media_snap_range: {
    words: readonly unknown[];
    start: number;
    end: number;
    options?: object | null;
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
  media_write_srt: { cues: readonly unknown[]; outPath: string };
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
  media_cutaway_span: { edl: object; startInOutput: number; duration: number };
  color_lut_import: { path: string };
  media_color_sample: { samples: readonly unknown[] };
  media_preview_frame: { path: string; t: number; width?: number | null };
  media_render: {
    projectDir: string;
    edl: object;
    outPath: string;
    options?: object | null;
    jobId: string;
  };
  media_stabilize: { projectDir: string; hash: string; mode: string; jobId?: string | null };
  media_timeline_words: { projectDir: string; edl: object };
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
  llm_agent: { request: object; streamId: string; onEvent: ChannelArg };
  llm_complete: { request: object };
  llm_stream: { request: object; streamId: string; onEvent: ChannelArg };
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
  rorov_usage_report: { counts: object; force: boolean };
  export_capcut: { timeline: object; draftsDir?: string | null };
  export_capcut_extra_bytes: { timeline: object; draftsDir?: string | null };
  export_capcut_info: NoArgs;
  export_nle: { timeline: object; format: string; outPath: string };
  broll_ai_frames: { projectDir: string; results: readonly unknown[] };
  broll_credits: { projectDir: string };
  broll_download: {
    projectDir: string;
    result: object;
    jobId?: string | null;
    output?: unknown | null;
    still?: boolean | null;
  };
  broll_preview: {
    result: object;
    kind: string;
    refresh?: boolean | null;
    projectDir?: string | null;
  };
  broll_search: { query: object };
  sfx_bundled_list: NoArgs;
  sfx_local_get: NoArgs;
  sfx_local_set: { settings: object };
  music_add: { result: object; jobId?: string | null };
  music_allow: { path: string };
  music_beats: { path: string };
  music_preview: { result: object };
  music_search: { query: object };
  sfx_builtin: { sound: string };
  sfx_local_prepare: { path: string };
  sfx_local_scan: NoArgs;
  voice_read_audio: { path: string };
  media_build_dub: {
    projectDir: string;
    pieces: readonly unknown[];
    totalSec: number;
    outPath: string;
    jobId?: string | null;
  };
  voice_clone: { name: string; samples: readonly unknown[] };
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
    lines: readonly unknown[];
    voiceId: string;
    modelId?: string | null;
    speed?: number | null;
    stability?: number | null;
    provider?: string | null;
    style?: string | null;
    language?: string | null;
  };
  matte_download_model: { jobId?: string | null };
  matte_preview: { projectDir: string; request: object; jobId?: string | null };
  matte_segment: {
    projectDir: string;
    sourcePath: string;
    start: number;
    end: number;
    jobId?: string | null;
    options?: object | null;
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
  screenrec_explore_open: { request: object };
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
  animation_render: { projectDir: string; request: object; jobId?: string | null };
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
  cards_encode_push: NoArgs;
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
  social_post_start: { req: object };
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
  analytics_track: { events: readonly unknown[] };
  analytics_user_hash: NoArgs;
  crash_breadcrumb: { text: string };
  crash_set_enabled: { enabled: boolean };
  crash_settings: NoArgs;
  crash_diagnostics_preview: NoArgs;
  crash_report: { report: object };
  crash_send_diagnostics: { note: string };
}

export type CommandName = keyof CommandArgs;
