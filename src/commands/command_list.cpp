/*
 * Declares, in one table of text rows, the commands the front end may call, and turns that table
 * into the `CommandSpec` records looked up at run time. Two smaller tables refine it: one names
 * the arguments that refuse a repeated key, the other the commands whose body limit differs from
 * the default. The compiler checks the tables first: constexpr parsers walk the texts and
 * static_asserts stop the build on a bad row, which is why `build_list` dereferences its lookups
 * untested. On first use `index()` builds the list and a by-name map, once; `command_list` and
 * `find_command_spec` then hand out views into that one lasting object.
 */
#include "commands/command_list.hpp"

#include "core/raw_body.hpp"

#include <algorithm>
#include <map>

namespace zorvik::commands {
namespace {

using enum CommandKind;
using enum ErrorShape;

// One row per command. `args` lists the declared arguments in parameter order as
// "name:type" ("name?:type" when the front end may leave it out or send null); the types are
// text, path, path[], bool, int, number, object, array, any and channel. A path is any text that
// names something: a file or folder, a relative path, a file name, an id or an address; free
// texts (prompts, notes, messages) and enumeration words stay text. "(raw body)" marks the
// command that takes the request body and headers instead.
struct Row {
  // The key by which the two smaller tables refer to this row. `valid_command_name` allows only
  // lower-case letters and underscores, so a digit or a capital fails the build.
  std::string_view name;
  // The rows of each kind are counted in an assertion below, so moving a command from `quick` to
  // `long_running` means changing both counts there.
  CommandKind kind;
  ErrorShape errors;
  // Empty for a command without arguments. The separator is exactly a comma and one space:
  // "a:int,b:int" is read as a single item whose type is "int,b:int", which matches no type word,
  // so the build fails.
  std::string_view args;
};

// Has to be recognised before an argument text is parsed, since it holds no colon and `parse_arg`
// would refuse it. `for_each_arg` treats it as a list without arguments, and `build_list` turns it
// into a flag on the spec.
constexpr std::string_view kRawBody = "(raw body)";

// clang-format off
constexpr Row kRows[] = {
    // Application shell
    {"app_version",                  quick,        text,         ""},
    {"system_info",                  long_running, text,         ""},
    {"pick_dialog",                  long_running, text,         "opts:object"},
    {"help_window_open",             long_running, text,         "kind:text, url:path"},

    // Projects and storage
    {"store_info",                   quick,        text,         ""},
    {"store_list_projects",          quick,        text,         ""},
    {"store_read_project",           quick,        text,         "id:path"},
    {"store_write_project",          quick,        text,         "id:path, schemaVersion:int, data:any"},
    {"store_project_dir",            quick,        text,         "id:path"},
    {"store_read_channels",          quick,        text,         ""},
    {"store_write_channels",         quick,        text,         "schemaVersion:int, data:any"},
    {"store_delete_project",         long_running, text,         "id:path"},
    {"store_trash_info",             long_running, text,         "keep:path[]"},
    {"store_empty_trash",            long_running, text,         "keep:path[]"},
    {"store_open_kept_folder",       long_running, text,         "path:path, keep:path[]"},
    {"system_open_projects_dir",     quick,        text,         ""},
    {"storage_info",                 long_running, text,         ""},
    {"storage_plan",                 long_running, text,         "folder:path"},
    {"storage_move",                 long_running, text,         "folder:path"},
    {"secret_has",                   quick,        text,         "name:path"},
    {"secret_set",                   quick,        text,         "name:path, value:text"},
    {"secret_delete",                quick,        text,         "name:path"},
    {"files_ensure_dir",             quick,        text,         "projectDir:path, relPath:path"},
    {"files_write_png",              long_running, text,         "projectDir:path, relPath:path, base64:text"},
    {"files_copy_out",               long_running, text,         "projectDir:path, src:path, dest:path"},
    {"files_keep_render",            long_running, text,         "projectDir:path, src:path, relDir:path"},
    {"files_remove_renders",         long_running, text,         "projectDir:path, paths:path[]"},
    {"files_dev_flags",              quick,        text,         ""},
    {"files_dev_log",                quick,        text,         "msg:text"},
    {"files_dev_transcript",         long_running, text,         "projectDir:path, hash:path, sourcePath:path"},
    {"sample_download",              long_running, app_error,    "projectDir:path, url:path, file:path, sha256:text, bytes:int, jobId:path"},

    // Media engine
    {"library_allow",                quick,        text,         "channelId:path"},
    {"media_cancel",                 quick,        app_error,    "jobId:path"},
    {"media_jobs_running",           quick,        app_error,    "projectDir:path"},
    {"media_snap_range",             quick,        text,         "words:array, start:number, end:number, options?:object"},
    {"library_add",                  long_running, text,         "channelId:path, src:path"},
    {"library_copy",                 long_running, text,         "path:path, targetChannelId:path"},
    {"library_remove",               long_running, text,         "path:path"},
    {"library_thumb",                long_running, text,         "path:path"},
    {"link_import_fetch",            long_running, app_error,    "projectDir:path, url:path, jobId?:path"},
    {"link_import_status",           long_running, app_error,    ""},
    {"media_allow_project",          long_running, app_error,    "projectDir:path"},
    {"media_audio_stats",            long_running, app_error,    "projectDir:path, path:path, durationSec?:number, jobId?:path"},
    {"media_check_sources",          long_running, app_error,    "projectDir:path"},
    {"media_engine_info",            long_running, app_error,    ""},
    {"media_import",                 long_running, app_error,    "projectDir:path, paths:path[], jobId?:path"},
    {"media_probe",                  long_running, app_error,    "path:path"},
    {"media_project_thumb",          long_running, app_error,    "projectDir:path, video?:path, at?:number"},
    {"media_proxy",                  long_running, app_error,    "projectDir:path, hash:path, jobId?:path, tier?:text, foreground?:bool"},
    {"media_proxy_clear",            long_running, text,         ""},
    {"media_proxy_usage",            long_running, text,         ""},
    {"media_relink",                 long_running, app_error,    "projectDir:path, hash:path, newPath:path"},
    {"media_speech_energy",          long_running, app_error,    "projectDir:path, hash:path, jobId?:path"},
    {"media_visual_scan",            long_running, app_error,    "projectDir:path, hash:path, jobId?:path"},
    {"media_write_srt",              long_running, app_error,    "cues:array, outPath:path"},

    // Speech to text
    {"media_transcribe",             long_running, app_error,    "projectDir:path, hash:path, language?:text, force?:bool, jobId?:path, engine?:text, prompt?:text"},
    {"stt_delete_model",             long_running, app_error,    "id:path"},
    {"stt_download_model",           long_running, app_error,    "id:path, jobId?:path"},
    {"stt_set_engine",               long_running, app_error,    "engine:text"},
    {"stt_set_gpu",                  long_running, app_error,    "enabled:bool"},
    {"stt_set_model",                long_running, app_error,    "id:path"},
    {"stt_status",                   long_running, app_error,    ""},

    // Render pipeline
    {"media_cutaway_span",           quick,        app_error,    "edl:object, startInOutput:number, duration:number"},
    {"color_lut_import",             long_running, app_error,    "path:path"},
    {"media_color_sample",           long_running, app_error,    "samples:array"},
    {"media_preview_frame",          long_running, app_error,    "path:path, t:number, width?:int"},
    {"media_render",                 long_running, app_error,    "projectDir:path, edl:object, outPath:path, options?:object, jobId:path"},
    {"media_stabilize",              long_running, app_error,    "projectDir:path, hash:path, mode:text, jobId?:path"},
    {"media_timeline_words",         long_running, app_error,    "projectDir:path, edl:object"},
    {"media_voice_fx_preview",       long_running, app_error,    "path:path, start:number, duration?:number, effect?:any"},

    // AI providers and agent
    {"ai_get_mode",                  quick,        text,         ""},
    {"ai_get_models",                quick,        text,         ""},
    {"ai_local_install_cancel",      quick,        text,         "installId:path"},
    {"ai_local_open_install",        quick,        text,         "tool:text, method:text"},
    {"ai_local_open_login",          quick,        text,         "tool:text"},
    {"ai_local_open_terminal",       quick,        text,         ""},
    {"ai_set_brain",                 quick,        text,         "provider:text"},
    {"ai_set_local_brain",           quick,        text,         "tool:text"},
    {"ai_set_local_model",           quick,        text,         "tool:text, model:path"},
    {"ai_set_mode",                  quick,        text,         "mode:text"},
    {"ai_set_model",                 quick,        text,         "provider:text, model:path"},
    {"ai_set_reason_effort",         quick,        text,         "source:text, effort:text"},
    {"ai_set_role_model",            quick,        text,         "source:text, role:text, model:path"},
    {"ai_set_same_model",            quick,        text,         "source:text, same:bool"},
    {"ai_status",                    quick,        text,         ""},
    {"llm_stream_cancel",            quick,        ai_error,     "streamId:path"},
    {"ai_local_install",             long_running, text,         "tool:text, method:text, installId:path, onEvent:channel"},
    {"ai_local_setup_status",        long_running, text,         "tool:text"},
    {"ai_local_status",              long_running, text,         ""},
    {"ai_local_test",                long_running, text,         "tool:text, role?:text"},
    {"ai_test_key",                  long_running, text,         "provider:text"},
    {"llm_agent",                    long_running, ai_error,     "request:object, streamId:path, onEvent:channel"},
    {"llm_complete",                 long_running, ai_error,     "request:object"},
    {"llm_stream",                   long_running, ai_error,     "request:object, streamId:path, onEvent:channel"},

    // Rorov service client
    {"rorov_get_endpoints",          quick,        text,         ""},
    {"rorov_set_endpoints",          quick,        text,         "accountApi?:path, relay?:path"},
    {"rorov_app_ping",               long_running, ai_error,     "open:bool"},
    {"rorov_avatar",                 long_running, ai_error,     ""},
    {"rorov_dev_sign_in",            long_running, ai_error,     "email:text"},
    {"rorov_device_remove",          long_running, ai_error,     "id:path"},
    {"rorov_devices",                long_running, ai_error,     ""},
    {"rorov_refresh",                long_running, ai_error,     ""},
    {"rorov_sign_in_poll",           long_running, ai_error,     "login:path"},
    {"rorov_sign_in_start",          long_running, ai_error,     ""},
    {"rorov_sign_out",               long_running, ai_error,     ""},
    {"rorov_status",                 long_running, ai_error,     ""},
    {"rorov_usage_report",           long_running, ai_error,     "counts:object, force:bool"},

    // Editor export
    {"export_capcut",                long_running, app_error,    "timeline:object, draftsDir?:path"},
    {"export_capcut_extra_bytes",    long_running, app_error,    "timeline:object, draftsDir?:path"},
    {"export_capcut_info",           long_running, app_error,    ""},
    {"export_nle",                   long_running, app_error,    "timeline:object, format:text, outPath:path"},

    // Stock footage
    {"broll_ai_frames",              long_running, app_error,    "projectDir:path, results:array"},
    {"broll_credits",                long_running, app_error,    "projectDir:path"},
    {"broll_download",               long_running, app_error,    "projectDir:path, result:object, jobId?:path, output?:any, still?:bool"},
    {"broll_preview",                long_running, app_error,    "result:object, kind:text, refresh?:bool, projectDir?:path, jobId?:path"},
    {"broll_search",                 long_running, app_error,    "query:object"},

    // Music and sound effects
    {"sfx_bundled_list",             quick,        app_error,    ""},
    {"sfx_local_get",                quick,        app_error,    ""},
    {"sfx_local_set",                quick,        app_error,    "settings:object"},
    {"music_add",                    long_running, app_error,    "result:object, jobId?:path"},
    {"music_allow",                  long_running, app_error,    "path:path"},
    {"music_beats",                  long_running, app_error,    "path:path"},
    {"music_preview",                long_running, app_error,    "result:object, jobId?:path"},
    {"music_search",                 long_running, app_error,    "query:object"},
    {"sfx_builtin",                  long_running, app_error,    "sound:path"},
    {"sfx_local_prepare",            long_running, app_error,    "path:path"},
    {"sfx_local_scan",               long_running, app_error,    ""},

    // Voice-over and dubbing
    {"voice_read_audio",             quick,        ai_error,     "path:path"},
    {"media_build_dub",              long_running, app_error,    "projectDir:path, pieces:array, totalSec:number, outPath:path, jobId?:path"},
    {"voice_clone",                  long_running, ai_error,     "name:text, samples:array"},
    {"voice_delete",                 long_running, ai_error,     "voiceId:path"},
    {"voice_list",                   long_running, ai_error,     "refresh?:bool, provider?:text"},
    {"voice_preview",                long_running, ai_error,     "voiceId:path, text?:text, modelId?:path, provider?:text, style?:text, language?:text"},
    {"voice_synthesize",             long_running, ai_error,     "projectDir:path, lines:array, voiceId:path, modelId?:path, speed?:number, stability?:number, provider?:text, style?:text, language?:text, jobId?:path"},

    // Background matting
    {"matte_download_model",         long_running, app_error,    "jobId?:path"},
    {"matte_preview",                long_running, app_error,    "projectDir:path, request:object, jobId?:path"},
    {"matte_segment",                long_running, app_error,    "projectDir:path, sourcePath:path, start:number, end:number, jobId?:path, options?:object"},
    {"matte_status",                 long_running, app_error,    ""},

    // Brand kit and fonts
    {"brand_read_file",              quick,        text,         "path:path"},
    {"brandkit_remove",              quick,        text,         "path:path"},
    {"font_lib_clear",               quick,        app_error,    ""},
    {"font_lib_installed",           quick,        app_error,    ""},
    {"font_lib_read",                quick,        app_error,    "file:path"},
    {"brandkit_doc_image",           long_running, text,         "path:path, entry:path"},
    {"brandkit_doc_read",            long_running, text,         "path:path"},
    {"brandkit_doc_save_image",      long_running, text,         "channelId:path, path:path, entry:path"},
    {"brandkit_import",              long_running, text,         "channelId:path, src:path"},
    {"brandkit_read",                long_running, text,         "path:path"},
    {"brandkit_web_css",             long_running, text,         "url:path"},
    {"brandkit_web_image",           long_running, text,         "url:path"},
    {"brandkit_web_page",            long_running, text,         "url:path"},
    {"brandkit_web_save",            long_running, text,         "channelId:path, url:path"},
    {"font_lib_download",            long_running, app_error,    "file:path, sha256:text, bytes:int"},
    {"font_lib_index",               long_running, app_error,    ""},
    {"font_lib_preview",             long_running, app_error,    "file:path, sha256:text, bytes:int"},

    // Screen recording
    {"screenrec_check_url",          long_running, app_error,    "url:path"},
    {"screenrec_explore_act",        long_running, app_error,    "sessionId:path, step:object"},
    {"screenrec_explore_close",      long_running, app_error,    "sessionId:path"},
    {"screenrec_explore_open",       long_running, app_error,    "request:object"},
    {"screenrec_explore_screenshot", long_running, app_error,    "sessionId:path"},
    {"screenrec_explore_snapshot",   long_running, app_error,    "sessionId:path"},
    {"screenrec_login_finish",       long_running, app_error,    "profile:path"},
    {"screenrec_login_open",         long_running, app_error,    "profile:path, url:path"},
    {"screenrec_login_state",        long_running, app_error,    "profile:path"},
    {"screenrec_profile_clear",      long_running, app_error,    "profile:path"},
    {"screenrec_record",             long_running, app_error,    "projectDir:path, request:object, jobId?:path"},
    {"screenrec_status",             long_running, app_error,    ""},

    // Title cards, covers and animations
    {"animation_style_export",       quick,        text,         "path:path, text:text"},
    {"animation_style_import",       quick,        text,         "path:path"},
    {"animation_cutout_photo",       long_running, app_error,    "channelId:path, src:path, jobId?:path"},
    {"animation_import_reference",   long_running, app_error,    "projectDir:path, src:path"},
    {"animation_mascot_picture",     long_running, app_error,    "channelId:path, src:path, clear:bool"},
    {"animation_read_source",        long_running, app_error,    "projectDir:path, relPath:path"},
    {"animation_render",             long_running, app_error,    "projectDir:path, request:object, jobId?:path"},
    {"animation_snapshots",          long_running, app_error,    "projectDir:path, relPath:path, times:array"},
    {"animation_status",             long_running, app_error,    ""},
    {"cards_encode_begin",           long_running, text,         "projectDir:path, relPath:path, width:int, height:int, fps:int, frames:int, alpha:bool, force?:bool"},
    {"cards_encode_cancel",          long_running, text,         "session:path"},
    {"cards_encode_finish",          long_running, text,         "session:path"},
    {"cards_encode_push",            long_running, text,         kRawBody},
    {"cover_bake",                   long_running, app_error,    "projectDir:path, video:path, cover:path, seconds:number, width:int, height:int, outRel:path"},
    {"cover_frame",                  long_running, app_error,    "path:path, t:number, maxSide:int"},
    {"cover_frames",                 long_running, app_error,    "items:array, width:int"},
    {"cover_reveal",                 long_running, text,         "projectDir:path, path:path"},
    {"cover_save",                   long_running, text,         "projectDir:path, relPath:path, dataUrl:text"},

    // Reference analysis
    {"reference_analyze",            long_running, app_error,    "path:path, jobId?:path"},
    {"reference_clips_dir",          long_running, app_error,    ""},
    {"reference_speech_rate",        long_running, app_error,    "path:path, jobId?:path"},

    // Social publishing
    {"social_connect_cancel",        quick,        social_error, ""},
    {"social_post_cancel",           quick,        social_error, "jobId:path"},
    {"social_post_status",           quick,        social_error, "jobId:path"},
    {"social_status",                quick,        social_error, ""},
    {"social_connect",               long_running, social_error, "platform:text"},
    {"social_disconnect",            long_running, social_error, "connectionId:path"},
    {"social_post_check",            long_running, social_error, "connectionId:path, platform:text, remoteId:path, handle?:text"},
    {"social_post_start",            long_running, social_error, "req:object"},
    {"social_stats",                 long_running, social_error, "connectionId:path, platform:text, ids:path[], since?:text"},
    {"social_tiktok_creator",        long_running, social_error, "connectionId:path"},

    // MCP server
    {"mcp_register_desktop",         quick,        text,         ""},
    {"mcp_reply",                    quick,        text,         "id:int, ok:bool, value?:any"},
    {"mcp_status",                   quick,        text,         ""},
    {"mcp_unregister_desktop",       quick,        text,         ""},
    {"mcp_register_code",            long_running, text,         ""},
    {"mcp_set_enabled",              long_running, text,         "enabled:bool"},
    {"mcp_unregister_code",          long_running, text,         ""},

    // Crash reporting and analytics
    {"analytics_clear",              quick,        text,         ""},
    {"analytics_track",              quick,        text,         "events:array"},
    {"analytics_user_hash",          quick,        text,         ""},
    {"crash_breadcrumb",             quick,        text,         "text:path"},
    {"crash_set_enabled",            quick,        text,         "enabled:bool"},
    {"crash_settings",               quick,        text,         ""},
    {"crash_diagnostics_preview",    long_running, text,         ""},
    {"crash_report",                 long_running, text,         "report:object"},
    {"crash_send_diagnostics",       long_running, text,         "note:text"},
};

// Arguments whose records refuse a key given twice (every other argument keeps the later value,
// as a plain JSON value does). `free_values` names the members inside them that hold plain JSON
// values, as "member.member" paths with "[]" for the items of a list.
struct StrictRow {
  // Must equal a `Row::name`. A command may stand in several rows, one for each strict argument,
  // as `media_snap_range` does with `words` and `options`.
  std::string_view command;
  // The bare name, without the "?" of an optional argument: "options?:object" in `kRows` is
  // "options" here.
  std::string_view argument;
  // Several paths are separated by a comma and one space; an empty text exempts no member.
  // "messages[].toolCalls[].args" reads as the member `args` of each item of `toolCalls`, in each
  // item of `messages`.
  std::string_view free_values;
};

// The order of these rows carries no meaning, since `build_list` finds the command and the
// argument by name. Renaming either of them in `kRows` alone makes `valid_strict_row` fail, so a
// row here cannot quietly stop applying.
constexpr StrictRow kStrictRows[] = {
    {"pick_dialog",         "opts",    ""},
    {"media_snap_range",    "words",   ""},
    {"media_snap_range",    "options", ""},
    {"llm_agent",           "request", "messages[].raw, messages[].toolCalls[].args, tools[].inputSchema"},
    {"llm_complete",        "request", ""},
    {"llm_stream",          "request", ""},
    {"rorov_usage_report",  "counts",  ""},
    {"broll_ai_frames",     "results", ""},
    {"broll_download",      "result",  ""},
    {"broll_preview",       "result",  ""},
    {"matte_preview",       "request", ""},
    {"matte_segment",       "options", ""},
    {"social_post_start",   "req",     ""},
    {"screenrec_explore_act",  "step",    ""},
    {"screenrec_explore_open", "request", ""},
    {"screenrec_record",       "request", ""},
};

// The commands whose bodies may pass `kDefaultBodyBytes`, each bounded by the largest body the
// page sends it (or by the limit the command itself holds its input to), with room to spare.
struct BodyLimitRow {
  std::string_view command;
  // Counts the whole request body, not one argument, so it has to leave room for the JSON around
  // the large value and for the other arguments. The limit is inclusive: only a longer body is
  // refused.
  std::size_t max_bytes;
};

// Typed as `std::size_t` so that the products in the table, such as 64 * kMiB = 67108864, have the
// type of the limits they are compared with.
constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kKiB = 1024;

// The base64 rows are sized from the binary limit times 4/3: a 32 MiB PNG becomes about 42.7 MiB
// of text and gets 48, a 24 MiB cover becomes 32 and gets 34, 40 MiB of voice samples become about
// 53.3 and get 56. Raising one of those binary limits means raising its row too, or the body is
// refused on its length before the command sees it.
constexpr BodyLimitRow kBodyLimitRows[] = {
    // The project and channel documents: the store reads no file over 64 MiB back, so a larger
    // one could be written but never opened again.
    {"store_write_project",       64 * kMiB},
    {"store_write_channels",      64 * kMiB},
    // One card frame of 4096 x 4096 RGBA, the largest a card allows (the transports stop reading
    // there already).
    {"cards_encode_push",         core::kMaxRawBodyBytes},
    // A PNG of at most 32 MiB, as base64 (4/3 of it).
    {"files_write_png",           48 * kMiB},
    // A cover picture of at most 24 MiB, as a base64 data URL.
    {"cover_save",                34 * kMiB},
    // Up to ten voice samples of 40 MiB in all, as base64.
    {"voice_clone",               56 * kMiB},
    // Edit lists and timelines of a long project: a few hundred kilobytes for an hour of cuts.
    {"media_render",              16 * kMiB},
    {"media_timeline_words",      16 * kMiB},
    {"media_cutaway_span",        16 * kMiB},
    {"export_capcut",             16 * kMiB},
    {"export_capcut_extra_bytes", 16 * kMiB},
    {"export_nle",                16 * kMiB},
    // A transcript's words, cues and lines for a long video.
    {"media_snap_range",          16 * kMiB},
    {"media_write_srt",           16 * kMiB},
    {"media_build_dub",           16 * kMiB},
    {"voice_synthesize",          16 * kMiB},
    // The model calls hold their texts to 2 MB (the agent's whole request to 1.5 MB), which JSON
    // escaping may double; pictures travel as paths.
    {"llm_stream",                8 * kMiB},
    {"llm_complete",              8 * kMiB},
    {"llm_agent",                 8 * kMiB},
    // A tool's answer to an MCP client: a project's scenes and texts.
    {"mcp_reply",                 8 * kMiB},
    // An animation's page source and an exported style.
    {"animation_render",          8 * kMiB},
    {"animation_style_export",    8 * kMiB},
    // Usage events: at most 50 of 25 short values each.
    {"analytics_track",           256 * kKiB},
    // One page error: its message, stack and component stack (cut to 1000 and 12000 characters
    // when the report is built).
    {"crash_report",              256 * kKiB},
    // One line of the trail, which the page cuts to 160 characters.
    {"crash_breadcrumb",          4 * kKiB},
};
// clang-format on

// --- Compile-time checks of the rows: a typo in the table fails the build. ---

struct TypeName {
  // The word after the colon in `Row::args`, compared whole and with regard to letter case.
  std::string_view word;
  ArgType type;
};
// Read in both directions: `parse_type` goes from word to type, `to_string(ArgType)` from type to
// word. Both stop at the first match, so each word and each type should stand here once. A new
// `ArgType` without an entry cannot be used in a row and prints as "unknown".
constexpr TypeName kTypeNames[] = {
    {"any", ArgType::any},          {"text", ArgType::text},       {"bool", ArgType::boolean},
    {"int", ArgType::integer},      {"number", ArgType::number},   {"object", ArgType::object},
    {"array", ArgType::array},      {"channel", ArgType::channel}, {"path", ArgType::path},
    {"path[]", ArgType::path_list},
};

// A plain ASCII range test, because the `<cctype>` functions depend on the locale and are not
// constexpr, while the table checks run in the compiler.
constexpr bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
// Letters of both cases and digits, but no underscore: argument names such as "relPath" and
// "sha256" pass, a name written as "rel_path" does not.
constexpr bool is_alnum(char c) {
  return is_lower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The length bounds fit the present names exactly: "mcp_reply" has 9 characters and
// "screenrec_explore_screenshot" has 28. A shorter or longer command name needs the bounds changed
// along with its row.
constexpr bool valid_command_name(std::string_view name) {
  // The size test stands first so that `front()` and `back()` are not called on an empty view.
  if (name.size() < 9 || name.size() > 28 || !is_lower(name.front()) || name.back() == '_') {
    return false;
  }
  return std::ranges::all_of(name, [](char c) { return is_lower(c) || c == '_'; });
}

// Leaves `out` as the caller set it when no word matches, so the result has to be tested before
// the type is used. "path[]" is an entry of its own and not a suffix rule: "text[]" matches
// nothing.
constexpr bool parse_type(std::string_view word, ArgType& out) {
  for (const auto& entry : kTypeNames) {
    if (entry.word == word) {
      out = entry.type;
      return true;
    }
  }
  return false;
}

// Splits "name?:type" into its parts; false when the item is malformed.
constexpr bool parse_arg(std::string_view item, std::string_view& name, bool& optional,
                         ArgType& type) {
  // For "jobId?:path" the colon is at position 6: the name is first "jobId?", then "jobId" once
  // the question mark has set `optional`, and "path" goes to `parse_type`.
  const auto colon = item.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  name = item.substr(0, colon);
  // An item such as ":text" has an empty name here, and `back()` may not be called on an empty
  // view; the test below then refuses the item.
  optional = !name.empty() && name.back() == '?';
  if (optional) {
    name.remove_suffix(1);
  }
  // Emptiness matters again at this point, because "?:text" has just lost its only character. The
  // name must start with a lower-case letter; after that capitals and digits are allowed.
  if (name.empty() || !is_lower(name.front()) || !std::ranges::all_of(name, is_alnum)) {
    return false;
  }
  // All that follows the first colon is the type word, so an item with a second colon ends in an
  // unknown word and is refused.
  return parse_type(item.substr(colon + 1), type);
}

// Calls `visit(name, optional, type)` for each argument of an argument list; false when the list
// is malformed or `visit` refuses an argument.
template <typename Visit>
constexpr bool for_each_arg(std::string_view args, Visit visit) {
  // Having no arguments is valid: `visit` is not called and the answer is true. The loop below
  // expects at least one item and would refuse an empty text for its missing colon.
  if (args.empty() || args == kRawBody) {
    return true;
  }
  // Each pass takes one item off the front of `args`. A separator at the very end leaves an empty
  // rest, which the next pass refuses, so a forgotten last argument does not go unnoticed.
  for (;;) {
    const auto comma = args.find(", ");
    std::string_view name;
    bool optional = false;
    ArgType type = ArgType::any;
    // On the last item `comma` is npos and `substr` takes the whole rest. Parsing comes before the
    // visit, so `visit` sees well-formed items only; the items in front of a bad one have already
    // been visited when false is returned.
    if (!parse_arg(args.substr(0, comma), name, optional, type) || !visit(name, optional, type)) {
      return false;
    }
    if (comma == std::string_view::npos) {
      return true;
    }
    // Skips two characters, the comma and its space, which is the length of the separator searched
    // for above.
    args.remove_prefix(comma + 2);
  }
}

// Checks the name, the syntax of each argument, that no argument name comes twice, and the rule
// for channels. A repeated argument name would be out of reach at run time, since `arg_index`
// stops at the first match.
constexpr bool valid_row(const Row& row) {
  // Bounds a row to 16 arguments; the longest one now, `voice_synthesize`, has 10. Unused slots
  // are empty views, and `parse_arg` lets no empty name through, so searching the whole array
  // finds real duplicates only.
  std::string_view seen[16] = {};
  std::size_t count = 0;
  return valid_command_name(row.name) &&
         for_each_arg(row.args, [&](std::string_view name, bool optional, ArgType type) {
           // The count is tested before the slot is written, so a 17th argument makes the row
           // invalid instead of being stored past the end of `seen`.
           if (count == std::size(seen) || std::ranges::find(seen, name) != std::end(seen)) {
             return false;
           }
           seen[count++] = name;
           // The front end passes its streaming channel as `onEvent`, always.
           return type != ArgType::channel || (name == "onEvent" && !optional);
         });
}

// Compares each pair of rows once, 214 * 213 / 2 = 22791 comparisons in the compiler. A second row
// with the same name would otherwise be lost quietly: `by_name.emplace` keeps the first entry, and
// the searches in `build_list` stop at the first one too.
constexpr bool names_unique() {
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    for (std::size_t j = i + 1; j < std::size(kRows); ++j) {
      if (kRows[i].name == kRows[j].name) {
        return false;
      }
    }
  }
  return true;
}

// `count_if` returns a signed difference; the cast lets the assertion below compare it with the
// same unsigned type that `std::size` gives.
constexpr std::size_t count_kind(CommandKind kind) {
  return static_cast<std::size_t>(
      std::ranges::count_if(kRows, [kind](const Row& row) { return row.kind == kind; }));
}

// One part of a member path: a name as argument names are, then any number of "[]".
constexpr bool valid_member_part(std::string_view part) {
  while (part.ends_with("[]")) {
    part.remove_suffix(2);
  }
  return !part.empty() && is_lower(part.front()) && std::ranges::all_of(part, is_alnum);
}

// Parts joined by "."; "[]." in front leads into the items of a list argument.
constexpr bool valid_member_path(std::string_view path) {
  // Taken off once: "[].name" goes on as "name", while "[].[].name" is refused, because its next
  // part is a bare "[]".
  if (path.starts_with("[].")) {
    path.remove_prefix(3);
  }
  for (;;) {
    // Without a further dot the part is the whole rest. A dot at the end leaves an empty rest,
    // which `valid_member_part` refuses on the next pass.
    const auto dot = path.find('.');
    if (!valid_member_part(path.substr(0, dot))) {
      return false;
    }
    if (dot == std::string_view::npos) {
      return true;
    }
    path.remove_prefix(dot + 1);
  }
}

// Calls `visit(path)` for each path of a ", "-separated list; false when one is malformed.
template <typename Visit>
constexpr bool for_each_member_path(std::string_view list, Visit visit) {
  // Unlike an argument list, an empty text needs no case of its own: the loop does not run and the
  // list counts as valid. That is the usual content of `free_values`, where only `llm_agent` names
  // any paths.
  while (!list.empty()) {
    const auto comma = list.find(", ");
    const auto path = list.substr(0, comma);
    if (!valid_member_path(path) || !visit(path)) {
      return false;
    }
    if (comma == std::string_view::npos) {
      break;
    }
    list.remove_prefix(comma + 2);
  }
  return true;
}

// The strict row names a declared argument that can hold records, once.
constexpr bool valid_strict_row(const StrictRow& strict) {
  const auto row = std::ranges::find(kRows, strict.command, &Row::name);
  // Has to come before `row->args` is read, since the end of the table is not a row.
  if (row == std::end(kRows)) {
    return false;
  }
  bool found = false;
  // `found` stays false when no argument has this name, and also when its type, such as text or
  // path, can hold no object with keys. The visitor accepts each argument, so the walk runs to the
  // end of the list; its result is not used because `valid_row` judges the same text in its own
  // assertion.
  for_each_arg(row->args, [&](std::string_view name, bool, ArgType type) {
    if (name == strict.argument) {
      found = type == ArgType::object || type == ArgType::array || type == ArgType::any;
    }
    return true;
  });
  // Both fields have to match: two rows for one command are fine as long as they name different
  // arguments.
  const auto same = [&](const StrictRow& other) {
    return other.command == strict.command && other.argument == strict.argument;
  };
  // The row counts itself, so exactly one match means that no other row repeats it.
  return found && std::ranges::count_if(kStrictRows, same) == 1 &&
         for_each_member_path(strict.free_values, [](std::string_view) { return true; });
}

// The limit row names a command, once, and changes its default.
constexpr bool valid_body_limit_row(const BodyLimitRow& limit) {
  return std::ranges::find(kRows, limit.command, &Row::name) != std::end(kRows) &&
         std::ranges::count(kBodyLimitRows, limit.command, &BodyLimitRow::command) == 1 &&
         limit.max_bytes != kDefaultBodyBytes;
}

// These checks and `build_list` read a row through the same `for_each_arg`, so a row that passes
// here yields the same arguments at run time.
static_assert(std::ranges::all_of(kRows, valid_row), "a command row is malformed");
static_assert(std::ranges::all_of(kBodyLimitRows, valid_body_limit_row),
              "a body limit row is malformed");
// The transports stop reading a JSON body at this ceiling, so no command may take more.
static_assert(std::ranges::all_of(kBodyLimitRows,
                                  [](const BodyLimitRow& limit) {
                                    // A limit equal to the ceiling passes. As the table holds
                                    // entries of 64 MiB, the ceiling cannot be lowered below that
                                    // without changing them. The default is compared separately,
                                    // because it applies to the commands that have no row here.
                                    return limit.max_bytes <= core::kMaxCommandBodyBytes;
                                  }) &&
                  kDefaultBodyBytes <= core::kMaxCommandBodyBytes,
              "a command's body limit passes the transports' ceiling");
static_assert(std::ranges::all_of(kStrictRows, valid_strict_row), "a strict row is malformed");
static_assert(names_unique(), "a command name is listed twice");
// Adding or removing a command means changing the total and the count of its kind, here and in the
// message. As 63 + 151 = 214, the three conditions together also leave no room for a row of some
// other kind.
static_assert(std::size(kRows) == 214 && count_kind(quick) == 63 && count_kind(long_running) == 151,
              "the front end calls 214 commands: 63 quick and 151 long");

// Works in three passes: first a spec for each command with the default body limit, then the body
// limits, then the strict arguments. The last two find their targets by name in the list, so they
// can only run once it is filled.
std::vector<CommandSpec> build_list() {
  std::vector<CommandSpec> list;
  list.reserve(std::size(kRows));
  for (const Row& row : kRows) {
    // The values are given by position, so they must keep the order in which `CommandSpec` takes
    // them. The fourth is true for a raw-body row, the fifth is the still empty argument list, and
    // the last holds unless a body limit row replaces it.
    CommandSpec spec{std::string(row.name), row.kind, row.errors,
                     row.args == kRawBody,  {},       kDefaultBodyBytes};
    // Appends in the order of the text, so an argument's place in `spec.args` is its place among
    // the parameters, the number that `arg_index` reports. A raw-body row appends nothing.
    for_each_arg(row.args, [&](std::string_view name, bool optional, ArgType type) {
      ArgSpec arg;
      arg.name = std::string(name);
      arg.type = type;
      arg.optional = optional;
      spec.args.push_back(std::move(arg));
      return true;
    });
    list.push_back(std::move(spec));
  }
  for (const BodyLimitRow& limit : kBodyLimitRows) {
    // The search cannot come back empty: `valid_body_limit_row` has matched each of these names
    // against `kRows`, and the list holds one spec for each of those rows.
    std::ranges::find(list, limit.command, &CommandSpec::name)->max_body_bytes = limit.max_bytes;
  }
  for (const StrictRow& strict : kStrictRows) {
    // Both lookups succeed for the same reason: `valid_strict_row` has checked the command and its
    // argument against the table that the list was built from.
    auto spec = std::ranges::find(list, strict.command, &CommandSpec::name);
    auto arg = std::ranges::find(spec->args, strict.argument, &ArgSpec::name);
    // The flag belongs to the argument and not to the command: for `llm_agent` it is set on
    // `request`, while `streamId` and `onEvent` stay as they were.
    arg->refuses_repeated_keys = true;
    for_each_member_path(strict.free_values, [&](std::string_view path) {
      arg->free_values.emplace_back(path);
      return true;
    });
  }
  return list;
}

// The map's values point into `list`, which ties the two together: a copied `Index` would still
// point into the list of the original, and adding to `list` later could leave the pointers
// dangling. `index()` hands it out as const only.
struct Index {
  // Initialised before the constructor body runs, so the loop there takes the addresses of a
  // finished list that no longer grows.
  std::vector<CommandSpec> list = build_list();
  // `std::less<>` compares the keys with a `string_view` directly, so `find_command_spec` can
  // search without building a `std::string` for each call.
  std::map<std::string, const CommandSpec*, std::less<>> by_name;

  Index() {
    // The loop variable must be a reference: with a copy, `&spec` would be the address of a local
    // that is gone after each pass.
    for (const auto& spec : list) {
      by_name.emplace(spec.name, &spec);
    }
  }
};

const Index& index() {
  // The initialisation of a function-local static runs once even when several threads arrive
  // together, and the later ones wait for it. The object is never deleted, so specs handed out
  // earlier stay valid until the process ends, even while other static objects are being
  // destroyed.
  static const Index* const instance = new Index();
  return *instance;
}

}  // namespace

// Finds the position of an argument by its exact name, without the "?" of the table: for
// `store_write_project`, "data" gives 2.
std::size_t CommandSpec::arg_index(std::string_view key) const {
  const auto it = std::ranges::find(args, key, &ArgSpec::name);
  // An unknown key gives `npos`, which the caller has to test for before using the result as an
  // index into `args`.
  return it == args.end() ? std::string_view::npos : static_cast<std::size_t>(it - args.begin());
}

// The specs come in the order of the rows in `kRows`, grouped by area and not sorted by name. The
// span stays valid for the life of the process.
std::span<const CommandSpec> command_list() {
  return index().list;
}

// Matches the whole name with regard to letter case and returns null for a name that is not in the
// table. The returned spec belongs to the shared index, so the caller may keep the pointer but
// must not delete it.
const CommandSpec* find_command_spec(std::string_view name) {
  const auto& by_name = index().by_name;
  const auto it = by_name.find(name);
  return it == by_name.end() ? nullptr : it->second;
}

// The word for `long_running` is "long", not the name of the enumerator. It is also the answer for
// anything other than `quick`, so a third kind would need a case of its own here.
std::string_view to_string(CommandKind kind) {
  return kind == CommandKind::quick ? "quick" : "long";
}

std::string_view to_string(ErrorShape shape) {
  // There is no `default` branch, so compilers that warn about unhandled enumerators can point out
  // a new shape here. The return after the switch covers a value that matches no case.
  switch (shape) {
    case ErrorShape::app_error:
      return "AppError";
    case ErrorShape::text:
      return "text";
    case ErrorShape::ai_error:
      return "AiError";
    case ErrorShape::social_error:
      return "social error";
  }
  return "unknown";
}

// Searches `kTypeNames` backwards, so the answer is the same word that the rows use:
// `ArgType::path_list` gives "path[]" and `ArgType::boolean` gives "bool".
std::string_view to_string(ArgType type) {
  for (const auto& entry : kTypeNames) {
    if (entry.type == type) {
      return entry.word;
    }
  }
  return "unknown";
}

}  // namespace zorvik::commands
