#!/usr/bin/env bash
# Shows that scripts/lint.sh still catches what it is for: each case plants one line in one file
# of an otherwise empty tree and runs the lint there, which must fail naming the rule (or pass,
# for a file the rule allows); then the repository itself must pass. Takes a couple of seconds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lint="$root/scripts/lint.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# expect fails RULE FILE LINE | expect passes - FILE LINE
expect() {
  local outcome="$1" rule="$2" file="$3" line="$4" tree output status
  cases=$((cases + 1))
  tree="$work/$cases"
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$line" >"$tree/$file"
  status=0
  output="$(LINT_ROOT="$tree" bash "$lint" 2>&1)" || status=$?
  if [ "$outcome" = fails ]; then
    if [ "$status" = 0 ] || ! grep -qF "lint: [$rule] " <<<"$output" ||
      ! grep -qF "$file:1:" <<<"$output"; then
      echo "lint-selftest: [$rule] not caught in $file: $line"
      [ -n "$output" ] && echo "$output"
      failures=$((failures + 1))
    fi
  elif [ "$status" != 0 ]; then
    echo "lint-selftest: $file may hold this line, yet the lint fails: $line"
    echo "$output"
    failures=$((failures + 1))
  fi
}

# One planted copy per rule, spread over the four folders the lint reads.
expect fails seek src/render/grab.cpp '  args.insert(args.end(), {"-ss", fmt_secs3(start)});'
expect passes - src/render/stabilize.cpp '  args.insert(args.end(), {"-ss", fmt_secs3(start)});'
expect fails rename src/feature/move.cpp '  std::rename(from.c_str(), to.c_str());'
expect fails request-whole src/commands/x_commands.cpp '  const XRequest request{.project_dir = std::move(args.project_dir),'
expect fails request-whole src/commands/y_commands.cpp '  return run(YRequest{.hash = args.hash,'
expect passes - src/feature/x.cpp '  const XRequest request{.project_dir = args.project_dir,'
expect fails progress-share src/feature/job.cpp 'void report_into(double base, double span) {'
expect passes - tests/feature/job_test.cpp 'void report_into(double base, double span) {'
expect fails write-target src/feature/save.cpp '  if (!core::dialog_returned(path, core::DialogKind::saved)) {'
expect fails export-beneath src/export/assets.cpp '  fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);'
expect fails export-beneath src/export/fonts.cpp '  std::filesystem::create_directories(folder, error);'
expect fails ofstream bench/common/out.cpp '  std::ofstream out(path, std::ios::binary);'
expect fails truncate src/media/write.cpp '  const int fd = ::open(p, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);'
expect fails truncate src/feature/c_file.cpp '  std::FILE* file = std::fopen(path.c_str(), "wb");'
expect fails curl tools/gen/main.cpp '  CURL* easy = curl_easy_init();'
expect fails client-settings src/feature/client.cpp '  core::http::ClientSettings settings;'
expect fails httplib src/feature/server.cpp '#include <httplib.h>'
expect fails base64 src/feature/codec.cpp 'std::string to_base64(std::string_view bytes) {'
expect fails json-parse src/feature/read.cpp '  const auto value = nlohmann::json::parse(text);'
expect fails json-parse src/shell/check.cpp '  return nlohmann::ordered_json::accept(text);'
expect fails json-what src/feature/save.cpp '  } catch (const nlohmann::json::exception& error) { return error.what(); }'
expect fails json-what src/commands/feature_commands.cpp '    return std::unexpected(failure.what());'
expect fails json-what src/mcp/serve.cpp '    log_failure(error.what());'
expect fails trim src/feature/trim.cpp '  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);'
expect fails trim src/feature/blank.cpp '  return c == '"' '"' || c == '"'\\t'"' || c == '"'\\n'"';'
expect fails trim src/feature/ends.cpp '  while (!line.empty() && is_blank_char(line.back())) {'
expect fails trim tools/gen/space.cpp '    if (std::isspace(static_cast<unsigned char>(c))) {'
expect fails from-chars tests/feature/port_test.cpp '  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);'
expect fails map-by-name src/shell/asset_scheme.cpp '  GMappedFile* mapped = g_mapped_file_new(file->c_str(), FALSE, &error);'
expect fails fopen src/broll/head.cpp '  std::FILE* stream = std::fopen(file.c_str(), "rb");'
expect fails fopen src/broll/preview.cpp '  std::FILE* stream = std::fopen(file.c_str(), "rb");'
expect fails part-names src/matte/cut.cpp '  const std::string part_name = key + ".part.mov";'
expect fails part-names src/stt/resume.cpp '  part += ".part";'
expect fails part-names src/media/names.cpp '    return {"proxy.mp4", "proxy.json", "proxy.part.mp4"};'
expect fails part-names src/broll/motion.cpp '  part.replace_extension("part.mp4");'
expect fails part-names src/library/channel_library.cpp '      target, extension.empty() ? std::string("part") : extension.substr(1) + ".part",'
expect fails project-folder src/cover/files.cpp '  auto folder = files::project_path_guard(*root, request.project_dir);'
expect passes - src/files/resolve_in_project.cpp '  auto folder = project_path_guard(*root, project_dir);'
expect fails percent-encoding src/feature/query.cpp "      out += '%';"
expect fails percent-encoding src/feature/key.cpp '      out += fmt::format("%{:02X}", byte);'
expect fails percent-encoding src/feature/url.cpp 'std::string url_encode(std::string_view text) {'
expect fails utf8-encoding src/feature/xml.cpp '    out += static_cast<char>(0xE0 | (cp >> 12));'
expect fails utf8-encoding src/feature/fonts.cpp '    out.push_back(static_cast<char>(0xc0 | (code >> 6)));'
expect fails unicode-lower src/feature/lower.cpp '  unicode.toLower(icu::Locale::getRoot());'
expect fails ffmpeg-prelude src/feature/pass.cpp '  run.args = {"-hide_banner", "-nostdin", "-i", input};'
expect fails speech-audio src/voice/other_speech.cpp '  return SpokenAudio{.bytes = std::move(audio), .duration_sec = mp3_duration(n)};'
expect fails speech-audio src/voice/relay.cpp '  SpokenAudio spoken;'
expect fails desktop-open src/commands/folder_commands.cpp '  return storage::open_folder_with_system(args.folder);'
expect fails desktop-open src/feature/reveal.cpp '  (void)core::open_with_desktop(path.string());'
expect passes - src/store/kept_folder.cpp '  return storage::open_folder_with_system(folder);'
expect passes - src/voice/speech_audio.cpp '  return SpokenAudio{.bytes = mono_wav(whole, rate)};'
expect fails ffmpeg-input src/cover/frames.cpp '    args.insert(args.end(), {"-ss", seek, "-i", media::ffmpeg_file_arg(file)});'
expect fails ffmpeg-input src/media/probe.cpp '  run.args.insert(run.args.end(), {"-protocol_whitelist", "file", path});'
expect fails colour-door src/screenrec/encode.cpp '      "[base][card]overlay=0:0,scale=out_range=tv,format=yuv420p[v]",'
expect fails colour-door src/animation/encode.cpp '  args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709"});'
expect fails colour-door src/animation/still.cpp '         "scale=1280:-2,format=yuvj420p",'
expect fails colour-door src/media/fit_chain.hpp '    "scale=out_range=tv,format=yuv420p,setparams=range=tv:colorspace=bt709:"'
expect passes - src/media/colour_space.cpp '  return "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p";'
expect fails log src/matte/run.cpp '  fmt::print(stderr, "[matte] {}\n", summary);'
expect fails layers src/storage/move.cpp '#include "cards/card_sessions.hpp"'
expect fails layers src/core/probe.cpp '#include "media/probe.hpp"'
expect fails layers src/web/guard.cpp '#include "screenrec/layout.hpp"'
expect fails layers src/sound/music_tracks.cpp '#include "broll/search.hpp"'
expect fails layers src/render/edl.cpp '#include "commands/command_table.hpp"'
expect fails try src/store/save.cpp $'  if (!written) {\n    return std::unexpected(written.error());\n  }'
expect fails try src/media/probe.cpp $'  if (auto ran = run_ffmpeg(run); !ran) {\n    return std::unexpected(std::move(ran.error()));\n  }'
expect fails try src/cards/push.cpp $'      !written) {\n    return std::unexpected(std::move(written.error()));\n  }'
expect passes - src/media/probe.cpp $'  if (!ran) {\n    remove_quietly(temp);\n    return std::unexpected(std::move(ran.error()));\n  }'
expect passes - src/files/root.cpp $'  if (!root) {\n    return std::unexpected(invalid_request_error(root.error()));\n  }'
expect passes - src/media/scan.cpp $'  if (!first && !samples) {\n    return std::unexpected(samples.error());\n  }'
expect passes - src/voice/speak.cpp $'  if (!written) {\n    return std::unexpected(written.error());\n  }'
expect fails namespaces src/web/guard.hpp 'namespace zorvik::screenrec {'
expect fails namespaces src/aicore/ai_error.cpp 'namespace zorvik::ai {'
expect fails namespaces src/catalogue/licence.hpp 'namespace zorvik::broll { bool is_uuid(std::string_view text); }'
expect fails namespaces src/screenrec/screencast.hpp $'namespace zorvik::core {\nclass Subprocess;\nint helper();\n}'
expect fails layers src/edl/edl_checks.cpp '#include "render/looks.hpp"'
expect fails layers src/reference/look_stats.cpp '#include "render/color_sample.hpp"'
expect fails social-wait src/social/post_runner.cpp '  std::this_thread::sleep_for(delay);'
expect fails social-cancel src/social/youtube/youtube_upload.cpp '      kChunkTimeout, no_cancel());'
expect fails social-cancel src/social/tiktok/tiktok_upload.cpp '  auto reply = send_social_request(client, request, kChunkTimeout, core::CancelFlag{});'

# The same lines where their rule allows them.
expect passes - src/core/json.cpp '  } catch (const nlohmann::json::exception& error) { return error.what(); }'
expect passes - src/crash/panic_file.cpp '    return error.what();'
expect passes - src/core/atomic_file.cpp '  if (::rename(temp.c_str(), target.c_str()) != 0) {'
expect passes - src/library/copy.cpp '  fs::copy_file(source, part->path(), fs::copy_options::overwrite_existing, error);'
expect passes - src/brandkit/pick.cpp '  if (!core::dialog_returned(path, core::DialogKind::opened)) {'
expect passes - tests/feature/reply_test.cpp '  EXPECT_EQ(nlohmann::json::parse(answer.json)["code"], "io");'
expect passes - src/store/delete.cpp '#include "core/open_sessions.hpp"'
expect passes - src/cards/encode.cpp '#include "store/project_store.hpp"'
expect passes - src/web/browser.cpp '#include "media/tool_location.hpp"'
expect passes - src/sound/music_add.cpp '#include "catalogue/licence.hpp"'
expect passes - src/export/export_timeline.hpp '#include "edl/edl.hpp"'
expect passes - src/sound/builtin_sounds.cpp '#include "edl/sfx_sound.hpp"'
expect passes - src/commands/screenrec_commands.cpp '#include "screenrec/recording.hpp"'
expect passes - src/core/percent_encoding.cpp "  out += '%';"
expect passes - src/core/download.cpp '  part += ".part";'
expect passes - src/broll/motion.cpp '  // A name such as "<stem>.part.mp4" was shared by two encodes.'
expect passes - src/sound/add.cpp '  auto temp = core::TempOutput::create(target, "part.wav", core::TempNaming::per_process);'
expect passes - src/cards/texts.cpp '    "ไฟล์การ์ดต้องไม่ตั้งชื่อลงท้ายด้วย .part (ชื่อแบบนี้ใช้กับไฟล์การ์ดที่กำลังสร้าง)";'
expect passes - src/media/ffmpeg_runner.cpp '  return {"-hide_banner", "-nostdin", "-y", "-loglevel", "error"};'
expect passes - src/media/ffmpeg_input.cpp '  return {"-f", "lavfi", "-i", std::string(graph)};'
expect passes - tests/matte/run_test.cpp '  fmt::print(stderr, "fixture ready\n");'
expect passes - src/core/number_text.cpp '  const auto [stop, error] = std::from_chars(text.data(), end, value);'
expect passes - src/social/youtube/youtube_stats.cpp '        kApiTimeout, no_cancel());'
expect passes - src/sound/preview.cpp '  std::this_thread::sleep_for(delay);'
expect passes - src/ai/local/tool_path.hpp 'namespace zorvik::ai::local {'
expect passes - src/export/capcut_export.cpp 'namespace zorvik::exports {'
expect passes - src/commands/broll_commands.cpp 'namespace zorvik::broll {'
expect passes - src/voice/relay_speech.hpp 'namespace zorvik::rorov { struct RorovSession; }'
expect passes - src/screenrec/screencast.hpp $'namespace zorvik::core {\nclass Subprocess;\nstruct Words;  // read with the record\n}  // namespace zorvik::core'

# And the repository as it stands.
if ! output="$(bash "$lint" 2>&1)"; then
  echo "lint-selftest: the repository does not pass the lint:"
  echo "$output"
  failures=$((failures + 1))
fi

if [ "$failures" != 0 ]; then
  echo "lint-selftest: $failures of $((cases + 1)) checks failed"
  exit 1
fi
echo "lint-selftest: all $((cases + 1)) checks passed"
