// The commands the page calls and the arguments each takes, as the back end's command table
// (src/commands/command_list.cpp) declares them: one entry per command, its arguments in table
// order. Table types map to text → string, bool → boolean, int and number → number,
// object → object, array → readonly unknown[], any → unknown, channel → ChannelArg; an optional
// argument ("name?:type") may be left out or sent as null. Kept by hand until a tool generates
// this file from the table in the same form.

/** A streaming channel as an argument: it serialises as its marker. */
export interface ChannelArg {
  toJSON(): string;
}

/** The argument object of a command that takes none. */
export type NoArgs = Record<string, never>;

export interface CommandArgs {
  store_list_projects: NoArgs;
  store_write_project: { id: string; schemaVersion: number; data: unknown };
  store_project_dir: { id: string };
  store_read_channels: NoArgs;
  store_write_channels: { schemaVersion: number; data: unknown };
  store_delete_project: { id: string };
  store_trash_info: { keep: readonly unknown[] };
  store_empty_trash: { keep: readonly unknown[] };
  secret_has: { name: string };
  secret_set: { name: string; value: string };
  secret_delete: { name: string };
  files_ensure_dir: { projectDir: string; relPath: string };
  files_write_png: { projectDir: string; relPath: string; base64: string };
  files_copy_out: { projectDir: string; src: string; dest: string };
  files_keep_render: { projectDir: string; src: string; relDir: string };
  files_remove_renders: { projectDir: string; paths: readonly unknown[] };
  files_dev_flags: NoArgs;
  files_dev_transcript: { projectDir: string; hash: string; sourcePath: string };
  media_cancel: { jobId: string };
  media_allow_project: { projectDir: string };
  media_audio_stats: {
    projectDir: string;
    path: string;
    durationSec?: number | null;
    jobId?: string | null;
  };
  media_check_sources: { projectDir: string };
  media_engine_info: NoArgs;
  media_import: { projectDir: string; paths: readonly unknown[]; jobId?: string | null };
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
  media_voice_fx_preview: {
    path: string;
    start: number;
    duration?: number | null;
    effect?: unknown | null;
  };
  ai_get_models: NoArgs;
  ai_local_open_install: { tool: string; method: string };
  ai_local_open_login: { tool: string };
  ai_set_brain: { provider: string };
  ai_set_local_brain: { tool: string };
  ai_set_mode: { mode: string };
  ai_set_reason_effort: { source: string; effort: string };
  ai_set_role_model: { source: string; role: string; model: string };
  ai_set_same_model: { source: string; same: boolean };
  ai_status: NoArgs;
  llm_stream_cancel: { streamId: string };
  ai_local_setup_status: { tool: string };
  ai_local_status: NoArgs;
  ai_local_test: { tool: string; role?: string | null };
  ai_test_key: { provider: string };
  llm_complete: { request: object };
  llm_stream: { request: object; streamId: string; onEvent: ChannelArg };
  rorov_get_endpoints: NoArgs;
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
  media_build_dub: {
    projectDir: string;
    pieces: readonly unknown[];
    totalSec: number;
    outPath: string;
    jobId?: string | null;
  };
  matte_preview: { projectDir: string; request: object; jobId?: string | null };
  matte_segment: {
    projectDir: string;
    sourcePath: string;
    start: number;
    end: number;
    jobId?: string | null;
    options?: object | null;
  };
  analytics_clear: NoArgs;
  analytics_track: { events: readonly unknown[] };
  crash_breadcrumb: { text: string };
  crash_set_enabled: { enabled: boolean };
  crash_settings: NoArgs;
  crash_diagnostics_preview: NoArgs;
  crash_report: { report: object };
  crash_send_diagnostics: { note: string };
}

export type CommandName = keyof CommandArgs;
