// The fake back end's answers: each command it knows, answered with the back end's shapes,
// results and Thai errors from page-local state; any other command gets "only in the app".
// Loaded with the first call that finds no shell (./index.ts).
import { unsupportedError } from "../errors";
import { brollAnswers } from "./broll";
import { attachEvents, emit, listenAnswer, unlistenAnswer } from "./events";
import { fileAnswers } from "./files";
import { pluginAnswers } from "./plugins";
import { lazyAnswers } from "./lazy";
import { secretAnswers } from "./secrets";
import { settingsAnswers } from "./settings";
import type { RecordedCall } from "./shell";
import type { FakeAnswers } from "./table";

type Handler = (args: Record<string, unknown>) => unknown;

const commands: FakeAnswers[] = [
  brollAnswers,
  secretAnswers,
  fileAnswers,
  settingsAnswers,
  // Media, speech to text and the AI settings answer from chunks of their own too.
  lazyAnswers(
    [
      "media_engine_info",
      "media_probe",
      "media_import",
      "media_check_sources",
      "media_relink",
      "media_allow_project",
      "media_project_thumb",
      "media_transcribe",
      "media_render",
      "media_proxy",
      "media_proxy_usage",
      "media_proxy_clear",
      "media_stabilize",
      "media_visual_scan",
      "media_speech_energy",
      "media_audio_stats",
      "media_cancel",
      "media_preview_frame",
      "cover_frames",
      "media_build_dub",
      "media_write_srt",
      "color_lut_import",
      "media_color_sample",
      "media_voice_fx_preview",
      "stt_status",
      "stt_set_engine",
      "stt_set_model",
      "stt_set_gpu",
      "stt_download_model",
      "stt_delete_model",
    ],
    () => import("./media").then((m) => m.mediaAnswers),
  ),
  lazyAnswers(
    [
      "ai_status",
      "ai_set_mode",
      "ai_set_brain",
      "ai_get_models",
      "ai_set_role_model",
      "ai_set_reason_effort",
      "ai_set_same_model",
      "ai_test_key",
      "ai_local_status",
      "ai_local_test",
      "ai_set_local_brain",
      "ai_local_setup_status",
      "ai_local_open_install",
      "ai_local_open_login",
    ],
    () => import("./ai").then((m) => m.aiAnswers),
  ),
  // The account, voices, link import and music answer from chunks of their own.
  lazyAnswers(
    [
      "rorov_status",
      "rorov_refresh",
      "rorov_sign_in_start",
      "rorov_sign_in_poll",
      "rorov_dev_sign_in",
      "rorov_devices",
      "rorov_device_remove",
      "rorov_sign_out",
      "rorov_avatar",
      "rorov_get_endpoints",
      "rorov_set_endpoints",
      "rorov_usage_report",
      "rorov_app_ping",
    ],
    () => import("./rorov").then((m) => m.rorovAnswers),
  ),
  lazyAnswers(
    [
      "voice_list",
      "voice_preview",
      "voice_synthesize",
      "voice_read_audio",
      "voice_clone",
      "voice_delete",
      "link_import_status",
      "link_import_fetch",
    ],
    () => import("./voice").then((m) => m.voiceAnswers),
  ),
  lazyAnswers(
    [
      "font_lib_index",
      "font_lib_installed",
      "font_lib_download",
      "font_lib_read",
      "font_lib_preview",
      "font_lib_clear",
    ],
    () => import("./fonts").then((m) => m.fontAnswers),
  ),
  lazyAnswers(["brandkit_remove", "brandkit_read", "brandkit_doc_read", "brandkit_doc_image"], () =>
    import("./brandkit").then((m) => m.brandkitAnswers),
  ),
  // The channel library and the reference analysis.
  lazyAnswers(
    [
      "library_allow",
      "library_add",
      "library_copy",
      "library_thumb",
      "library_remove",
      "reference_clips_dir",
      "reference_analyze",
      "reference_speech_rate",
    ],
    () => import("./library").then((m) => m.libraryAnswers),
  ),
  lazyAnswers(
    ["animation_render", "animation_cutout_photo", "animation_mascot_picture", "animation_status"],
    () => import("./animation").then((m) => m.animationAnswers),
  ),
  lazyAnswers(["music_search", "music_add", "music_allow", "music_preview", "music_beats"], () =>
    import("./music").then((m) => m.musicAnswers),
  ),
  lazyAnswers(
    [
      "screenrec_status",
      "screenrec_check_url",
      "screenrec_login_open",
      "screenrec_login_finish",
      "screenrec_login_state",
      "screenrec_profile_clear",
      "screenrec_explore_open",
      "screenrec_explore_act",
      "screenrec_explore_snapshot",
      "screenrec_explore_screenshot",
      "screenrec_explore_close",
      "screenrec_record",
    ],
    () => import("./screenrec").then((m) => m.screenrecAnswers),
  ),
  lazyAnswers(
    [
      "social_connect",
      "social_connect_cancel",
      "social_disconnect",
      "social_tiktok_creator",
      "social_post_start",
      "social_post_status",
      "social_post_cancel",
      "social_post_check",
      "social_stats",
    ],
    () => import("./social").then((m) => m.socialAnswers),
  ),
];

const answers: Record<string, Handler> = Object.assign({}, ...commands, pluginAnswers, {
  "plugin:event|listen": listenAnswer,
  "plugin:event|unlisten": unlistenAnswer,
});

export function answer(call: RecordedCall): unknown {
  const handler = Object.hasOwn(answers, call.cmd) ? answers[call.cmd] : undefined;
  if (!handler) throw unsupportedError();
  return handler(call.args as Record<string, unknown>);
}

export { attachEvents, emit };
