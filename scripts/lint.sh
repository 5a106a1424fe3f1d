#!/usr/bin/env bash
# Keeps one way of doing each shared job, by grep over the C++ of src/, tools/, bench/ and tests/:
# each rule names the pattern, the only files allowed to hold it and why. Prints every line that
# breaks a rule, as "lint: [rule] what to use instead: file:line:text", and fails when any does.
# LINT_ROOT names another tree to check (scripts/lint-selftest.sh plants copies in one).
set -euo pipefail
root="${LINT_ROOT:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

folders=()
for folder in src tools bench tests; do
  [ -d "$folder" ] && folders+=("$folder")
done

failed=0

# check RULE HINT PATTERN ALLOWED... : PATTERN (extended regex) may appear only in the ALLOWED
# files (paths, or shell patterns of paths, where "*" also spans folders).
check() {
  local rule="$1" hint="$2" pattern="$3"
  shift 3
  local allowed=("$@") hits line file ok
  [ "${#folders[@]}" -gt 0 ] || return 0
  hits="$(grep -rnE --include='*.cpp' --include='*.hpp' "$pattern" "${folders[@]}" || true)"
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    file="${line%%:*}"
    ok=0
    for allow in "${allowed[@]}"; do
      # shellcheck disable=SC2053
      if [[ "$file" == $allow ]]; then
        ok=1
      fi
    done
    if [ "$ok" = 0 ]; then
      echo "lint: [$rule] $hint: $line"
      failed=1
    fi
  done <<<"$hits"
}

# Exemptions shared by several rules, each for one reason:
# - tests/* write their own fixture files and move files and folders about to set up a case;
#   only the test reads them, so a crash halfway harms nothing.
# - tools/* are build-time generators, which link no part of core.
# - bench/* are benchmarks: their floors are hand-written on purpose, being what ours is timed
#   against (bench/common links none of our libraries), and they write scratch files of their own.

# Files are written whole by one writer, and finished temporary files or folders are moved into
# place by one helper; both flush the folder so the rename survives a crash.
check rename "rename only in core's writer (use core::write_file_replace or core::move_into_place)" \
  '(^|[^_[:alnum:]])rename(at2?)?\(' \
  src/core/atomic_file.cpp 'tests/*' 'tools/*' 'bench/*'

# A write at a place the page names is allowed by one rule (a save dialog's answer of this run,
# or inside the command's project), so the save dialog's answers are asked only there; reading a
# file an open dialog returned is another matter (the brand kit's picks).
check write-target "ask core::write_target_allowed, never the save dialog's answers directly" \
  'dialog_returned\([^)]*DialogKind::saved' \
  src/core/write_target.cpp 'tests/*'

# An export writes into folders that may already hold the user's links (a reused assets folder):
# every entry is made through the open folder (`AssetsFolder`), never by a path that a link on the
# way or at the end would take elsewhere.
check export-beneath "make export entries through exports::AssetsFolder" \
  '(^|[^_[:alnum:]])(copy_file|create_directories|create_directory)\(' \
  'src/[!e]*' 'tests/*' 'tools/*' 'bench/*'

# Owned files go through the one writer; a stream hides short writes and skips the flush.
check ofstream "no std::ofstream (use core::write_file_replace)" \
  '(^|[^_[:alnum:]])(std::)?ofstream([^_[:alnum:]]|$)' \
  'tests/*' 'tools/*'

# A file opened with O_TRUNC (or fopen's "w") is cut to nothing before its new bytes land: a
# crash or a failed write between the two leaves it empty or half written. A whole file goes
# through the writer, which renames a finished sibling over it. What may truncate: core's copy
# (a target its caller asks to replace) and checked downloads (".part" files), the update
# download and the engine pack's unpacking (bytes that arrive in pieces, into files that are
# checked before use), and the storage move's write probe (removed at once).
check truncate "whole files through core's writer (use core::write_file_replace / _in)" \
  'O_TRUNC|fopen\(.*"w' \
  src/core/file_copy.cpp 'src/core/download*.cpp' src/shell/updater_plugin.cpp \
  src/stt/model_downloads.cpp src/storage/move_plan.cpp 'tests/*' 'bench/*'

# Outside calls go through core's HTTP layer, which owns the clients, the time-outs, the test
# routing and the mapping of failures; addresses are parsed there too (core::http::parse_url).
check curl "libcurl only in the HTTP layer (use core::http)" \
  'curl_|curl/curl\.h' \
  'src/core/http*.cpp' src/core/download.cpp

# Client settings (time-outs, redirects, user agent) are core's profiles, so every client of one
# kind behaves alike and the user agent always carries the project's version. Tests build
# clients of their own to reach their fakes and to check the profiles themselves.
check client-settings "client settings only in core's profiles (use core::http::profile_client)" \
  'ClientSettings|Client::create\(' \
  'src/core/http.hpp' 'src/core/http.cpp' 'tests/*'

# One loopback server helper holds the HTTP server library; everything else sees its records.
# Tests' fake services and clients, and the benchmarks' floor server, use the library itself.
check httplib "the HTTP server library only in core's loopback helper (use core::LoopbackServer)" \
  'httplib' \
  src/core/loopback_server.cpp 'tests/*' 'bench/*'

# A seek into a file: MPEG-TS and other unindexed containers land past the keyframe before the
# target, so a seek into a user's source goes through media's door (`media::source_seek`,
# `seek_input_args`, `seek_lead_trim`), which keeps the exact seek for MP4, MOV and Matroska.
# The readers that do: the door itself, the speaker matte, the preview frame, the cover frames,
# the source previews, the colour samples and the stabilisation analysis. Seeks into files of our
# own making (the composition's base movie, a recording's poster, the speech audio.wav the
# transcription's chunks are cut from, a rendered animation's MP4 the animation stills are taken
# from) need no lead. Still seeking alone: the channel library's preview, whose files are MP4,
# MOV, M4V, WebM, Matroska or AVI by name, and the voice-effect preview, a stretch of sound: a
# sound seek into an MPEG-TS starts within one audio frame of its time, not a group late.
check seek "seek into a user's source through media::source_seek / seek_input_args" \
  '"-ss"' \
  'src/media/source_seek.*' src/matte/matte_ffmpeg_args.cpp src/media/preview_frame.cpp \
  src/render/color_sample.cpp src/render/stabilize.cpp src/render/compose_pass.cpp \
  src/screenrec/recording.cpp src/library/channel_library.cpp \
  src/animation/sources.cpp src/stt/transcribe_job.cpp \
  src/render/voice_fx_preview.cpp 'tests/*'

# One base64 codec: the alphabet, OpenSSL's or GLib's coders, or a function whose name says
# base64, anywhere else is a second one. Two tests are exempt: the PNG test builds its inputs with
# an encoder of its own, so the strict decoder is not checked against its twin, and the minisign
# signer only names its function after what it returns (it encodes with core's).
check base64 "base64 coded only in core (use core::base64_encode / base64_decode)" \
  'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz|EVP_(Encode|Decode)|BIO_f_base64|g_base64_|^[A-Za-z][^(]*base64[A-Za-z0-9_]*\(' \
  src/core/base64.cpp src/core/base64.hpp tests/store/project_files_test.cpp \
  tests/shell/minisign_signer.cpp

# Every JSON text is read by core's reader, which builds the value without recursion, caps the
# nesting and can refuse repeated keys and a byte-order mark; nlohmann's own readers do neither.
# Tests read the replies they check with nlohmann's reader, so that a fault in core's reader
# cannot hide in the tests that use it; the JSON benchmark times core's reader against it.
check json-parse "JSON read only by core's reader (use core::parse_json / parse_ordered_json)" \
  '[Jj]son::(parse|accept|sax_parse)\(|"_json([^_[:alnum:]]|$)' \
  src/core/json.cpp 'tests/*' 'bench/*'

# The JSON library's exception texts ("[json.exception.parse_error.101] ...") never reach a reply,
# a log line or a saved error: core words them (core::json_library_failure, or core::failure_text
# for any exception). A catch of the library's exception that takes its `what()` within the next
# few lines is a copy of the leak; the command and MCP layers, which answer callers, word every
# caught exception through core.
for layer in src/commands src/mcp; do
  [ -d "$layer" ] || continue
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    echo "lint: [json-what] exception texts in the reply layers through core (use core::failure_text): $line"
    failed=1
  done <<<"$(grep -rnE --include='*.cpp' --include='*.hpp' '\.what\(\)' "$layer" || true)"
done
json_what_hits=""
if [ "${#folders[@]}" -gt 0 ]; then
  json_what_hits="$(grep -rnE --include='*.cpp' --include='*.hpp' -A6 \
    '(json|detail)::exception&[[:space:]]*[_[:alnum:]]+' "${folders[@]}" |
    awk '
      match($0, /(json|detail)::exception&[[:space:]]*[_[:alnum:]]+/) {
        caught = substr($0, RSTART, RLENGTH); sub(/.*&[[:space:]]*/, "", caught); left = 7
      }
      left > 0 && index($0, caught ".what()") { print; left = 0 }
      { if (left > 0) left-- }
    ' || true)"
fi
while IFS= read -r line; do
  [ -n "$line" ] || continue
  file="${line%%[-:][0-9]*}"
  case "$file" in
    src/core/json.cpp | tests/*) continue ;;
  esac
  echo "lint: [json-what] the JSON library's texts through core (use core::json_library_failure): $line"
  failed=1
done <<<"$json_what_hits"

# White space is trimmed by one helper (core::trim_ascii_space, or core::trim_unicode where
# Unicode white space counts) and told by one test (core::is_ascii_space): a find_last_not_of over
# white space, a hand-written space test, a loop over a text's ends or the locale's isspace is a
# copy that drifts (one left out "\v", another trimmed only one end).
check trim "trims through core (use core::trim_ascii_space / is_ascii_space / trim_unicode)" \
  "find_last_not_of\\((\" |\"\\\\[trnfv]|k[A-Za-z]*(Space|White|Blank))|(std::)?isw?space\\(|== ' ' \\|\\| [a-z_.]+(\\[[a-z_]+\\])? == '\\\\t' \\|\\| [a-z_.]+(\\[[a-z_]+\\])? == '\\\\[nr]'|is_[a-z_]*(space|blank)[a-z_]*\\([a-z_.]+\\.(front|back)\\(\\)\\)" \
  src/core/ascii_text.hpp src/core/ascii_text.cpp

# A number that is a whole text is read by one helper, which refuses an empty text, anything
# left after the number and a value that does not fit; each copy checked a different subset.
# FIXME: media/decimal_text.cpp, media's strict reader of ffmpeg's number texts (signs, finite
# floats), still calls from_chars itself rather than core's reader.
check from-chars "whole-text numbers through core (use core::parse_whole_integer / parse_whole_double)" \
  '(^|[^_[:alnum:]])from_chars\(' \
  src/core/number_text.hpp src/core/number_text.cpp src/media/decimal_text.cpp 'bench/*'

# A file in src/ is read through core's reader (core/read_file.hpp), which opens it without
# blocking (a named pipe answers at once), refuses a link in its last name and caps what it reads;
# a plain fopen does none of these. Core's downloads and HTTP uploads keep their streams of files
# they opened themselves.
check fopen "files in src/ read through core's reader (use core::read_file / read_file_head)" \
  '(^|[^_[:alnum:]])(std::)?fopen\(' \
  'src/core/download*.cpp' src/core/http.cpp 'tests/*' 'tools/*' 'bench/*'

# A local file is served from the descriptor the asset scope opened once, below its allowed
# folder and through no link (core::AssetScopeSet::open); mapping it again by its name would serve
# whatever a rename put there since the check.
check map-by-name "serve local files from the scope's descriptor (g_mapped_file_new_from_fd)" \
  '(^|[^_[:alnum:]])g_mapped_file_new\(' \
  'tests/*' 'tools/*' 'bench/*'

# A temporary output is named by core (core/temp_output.hpp: created exclusively, never through a
# link, unique per call where asked, removed when dropped; `core::part_path` for a download that
# resumes): a ".part" name written by hand was shared by concurrent runs and written through
# whatever lay there. Caught: a string outside a comment holding ".part" before a dot, a quote, a
# dash or a brace, and a replaced extension that starts with "part". Allowed, each through core's
# door with a suffix of its own: a kind before the part ("raw.part.jpg", "rgba.part") in the brand
# kit's and the cut-out's pictures. (The channel library's copies end in ".part", so that the
# library never lists a half-copied file, through core's `part_suffix`.)
check part-names "temporary outputs named by core (use core::TempOutput / TempOutputAt / part_path / part_suffix)" \
  '^[[:space:]]*([^/[:space:]].*)?"[^"]*\.part[-".{]|replace_extension\("\.?part' \
  'src/core/*' src/brandkit/brand_folder.cpp \
  src/animation/cutout/cutout_image.cpp 'tests/*' 'tools/*' 'bench/*'

# A project folder the page names is resolved by one resolver (files/resolve_in_project.cpp:
# `resolve_in_project`, `require_project_dir`, `require_project_in_use`), whose guard keeps it
# inside the projects root and refuses one that is a link. A command that ran the guard on its own
# would answer for a folder the store does not take for a project.
check project-folder "project folders resolved by the one resolver (use files::require_project_dir / resolve_in_project)" \
  '(^|[^_[:alnum:]])project_path_guard\(' \
  src/files/path_guard.?pp src/files/resolve_in_project.cpp 'tests/*'

# Text is percent-encoded by one encoder (core/percent_encoding.hpp: RFC 3986 with a set kept,
# or the form serializer's); the URL parser (core/http_url.cpp) has an escape set of its own, the
# URL standard's, and writes each escape through it too. Every copy chose its own set of bytes
# to keep and its own hexadecimal. The benchmarks' floor server encodes its own paths.
check percent-encoding "percent-encoding only in core (use core::percent_encode / form_encode)" \
  "(\\+= |push_back\\(|append\\(1, )'%'|\"%\\{:02[Xx]\\}\"|%%%02[Xx]|^std::string (percent|form|url)_?encode[a-z_]*\\(" \
  src/core/percent_encoding.?pp src/core/http_url.cpp 'tests/*' 'bench/*'

# Code points become UTF-8 through one encoder (core::append_utf8), which never writes a surrogate
# or a value past U+10FFFF; the copies wrote whatever they were given.
check utf8-encoding "UTF-8 written only by core's encoder (use core::append_utf8)" \
  '0[xX][cC]0 \| |0[xX][eE]0 \| \(|0[xX][fF]0 \| \(|U8_APPEND' \
  src/core/utf8.cpp 'tests/*'

# Unicode lower-casing is core's (core::unicode_lower, ICU's root locale); ASCII protocol words
# use core::ascii_lower.
check unicode-lower "Unicode lower-casing only in core (use core::unicode_lower)" \
  '\.toLower\(|u_strToLower|u_tolower|towlower\(' \
  src/core/unicode_case.cpp 'tests/*'

# Every ffmpeg pass starts with media's one prelude (media::ffmpeg_base_args): the same quiet
# banner, no keyboard on standard input, overwriting its own temporary, and the log level the
# failure wording reads. Hand-written copies had each dropped a different one of these. Tests and
# benchmarks make their fixture media with preludes of their own.
check ffmpeg-prelude "ffmpeg's prelude only in media's runner (use media::ffmpeg_base_args)" \
  '[-]hide_banner' \
  src/media/ffmpeg_runner.cpp src/media/ffmpeg_runner.hpp 'tests/*' 'bench/*'

# Every file ffmpeg or ffprobe reads goes in through media's one door (media/ffmpeg_input.hpp):
# the file protocol only and a demuxer that reads that one file. Left to guess, ffmpeg takes a
# playlist or a concat script under a picture's or a clip's name and opens the files it names.
# The local agents' runner passes pictures to a coding agent's own "-i" flag, no ffmpeg.
check ffmpeg-input "ffmpeg inputs only through media's door (use media::media_input, picture_input, own_input, ...)" \
  '"-i"|"-(protocol|format)_whitelist"|"(lavfi|pipe:0)"' \
  src/media/ffmpeg_input.cpp src/media/ffmpeg_input.hpp src/ai/local/local_runner.cpp \
  'tests/*' 'bench/*' 'tools/*'

# Colour between RGB pictures and YUV video goes through media's one door (media/colour_space.hpp,
# and jpeg_frame_filter for a frame written as a JPEG): a matrix, a range or a colour tag written
# at a call site had pictures converted with one matrix and tagged with another, which shifts
# every colour (a red of 255,0,0 read back as 255,23,0). A video source's last step is the door's
# too (bt709_video_filter, from the space its own tags name): its values kept under BT.709 tags
# had a BT.601 camera file play with its colours shifted.
check colour-door "colour matrices, ranges and tags only through media's door (use media::bt709_yuv_filter, bt709_tag_args, alpha_plane_filter, jpeg_frame_filter)" \
  'out_color_matrix|in_color_matrix|out_range|in_range=|"-colorspace|"-color_(primaries|trc|range)|colorspace=|format=yuvj' \
  src/media/colour_space.cpp src/media/ffmpeg_text.cpp 'tests/*' 'bench/*' 'tools/*'

# A subsystem's log lines go through core's one log (core::log): one whole line per call, so two
# threads never cut into each other's line, with the subsystem and the level in one form.
check log "log lines through core's log (use core::log)" \
  '(fmt|std)::print\(stderr' \
  src/core/log.cpp 'tests/*' 'bench/*' 'tools/*'

# A speech service's audio becomes a spoken line only through the voice's one door
# (voice/speech_audio.hpp), which checks its format first: each provider's own reader had let a
# rate of 0, 65,535 channels or a page in place of MP3 through as a line of 0.0 s.
check speech-audio "spoken lines made only by the speech door (use voice::wav_speech / mp3_speech)" \
  'SpokenAudio(\{| [a-z_]+ ?[;={])|mp3_duration\(' \
  src/voice/speech_audio.cpp src/voice/speech_audio.hpp 'tests/*'

# The desktop opener (`xdg-open`) is handed only what its caller checked: a folder the back end
# holds itself (the projects root, a folder of the clean-up's own kept list), a cover file inside
# the command's project, an address in the opener's scope or one the back end made (sign-in,
# OAuth). A path the page names never reaches it unchecked, so each new caller is listed here.
check desktop-open "open through a checked door (storage::open_folder_with_system for a folder the back end holds)" \
  '(^|[^_[:alnum:]])(open_with_desktop|open_folder_with_system)[[:space:]]*\(' \
  src/core/desktop_open.cpp src/core/desktop_open.hpp \
  src/storage/open_projects_dir.cpp src/storage/open_projects_dir.hpp \
  src/store/kept_folder.cpp src/store/kept_folder.hpp src/cover/cover_files.cpp \
  src/shell/opener_plugin.cpp src/shell/web_window.cpp src/rorov/sign_in.cpp \
  src/social/client/social_client.cpp 'tests/*'

# check_within FOLDER RULE HINT PATTERN ALLOWED... : as `check`, over the files of FOLDER only.
check_within() {
  local folder="$1"
  shift
  [ -d "$folder" ] || return 0
  local saved=("${folders[@]}")
  folders=("$folder")
  check "$@"
  folders=("${saved[@]}")
}

# A posting job stops at once when it is cancelled: every request, token renewal and wait of
# social publishing takes a cancel flag (the compiler holds the parameter). The waits go through
# the job's cancellable wait, never a plain sleep; and only the commands that answer at once
# (sign-in, revoke, statistics, creator info, the post check and the start before its job
# exists) send with `no_cancel()` or a flag of their own making, never the job's flows or the
# helpers they pass their flag through.
check_within src/social social-wait "a posting job's waits watch its cancel (use wait_delay)" \
  '(^|[^_[:alnum:]])(sleep_for|sleep_until|usleep|nanosleep)[[:space:]]*\('
check_within src/social social-cancel "the posting job's requests take the job's cancel (pass upload.cancel() or the caller's flag)" \
  '(^|[^_[:alnum:]])(no_cancel[[:space:]]*\(|CancelFlag[[:space:]]*(\(\)|\{\}))' \
  src/social/client/social_http.hpp src/social/accounts.cpp src/social/oauth/connect.cpp \
  src/social/tiktok/creator_info.cpp src/social/tiktok/tiktok_stats.cpp \
  src/social/youtube/youtube_stats.cpp src/social/posts.cpp src/social/tiktok/publish_status.cpp

# A failure passed up unchanged goes through TRY (core/try.hpp): `auto x = f(); if (!x) { return
# std::unexpected(x.error()); }` is `auto x = TRY(f());`, and the value is then used as itself,
# never through a `*x` that a later edit can leave pointing at an expected. Caught in the folders
# that carry their failures up through it (those swept to it, and those that never wrote the
# three lines): an `if` that checks one expected (`!x`, alone or after an init-statement) and
# holds nothing but the return of that expected's own error. A failure that goes up after a step
# of its own (a removal, a roll-back) or under a further condition is still written out, and so
# is one that is changed on its way (TRY passes it as it is).
try_folders=(src/files src/store src/animation src/storage src/media src/sample src/library
  src/cover src/cards src/analytics src/linkimport src/main src/secrets src/webassets)
check_try() {
  local rule=try hint="a failure passed up unchanged through TRY (use core/try.hpp)" folder hits
  for folder in "${try_folders[@]}"; do
    [ -d "$folder" ] || continue
    hits="$(find "$folder" -name '*.cpp' -o -name '*.hpp' | sort | xargs -r awk '
      FNR == 1 { before = ""; check = ""; check_line = 0 }
      {
        line = $0
        if (check != "" &&
            match(line, /^[[:space:]]*return std::unexpected\((std::move\()?[A-Za-z_][A-Za-z0-9_]*(\)?\.error\(\)\)?)\);$/)) {
          name = line
          sub(/^[[:space:]]*return std::unexpected\((std::move\()?/, "", name)
          sub(/[^A-Za-z0-9_].*$/, "", name)
          if (name == check) {
            print FILENAME ":" check_line ":" check_text
          }
        }
        check = ""
        if (match(line, /(^[[:space:]]*|[(]|; )![A-Za-z_][A-Za-z0-9_]*\)( \{)?$/)) {
          check = substr(line, RSTART, RLENGTH)
          sub(/^.*!/, "", check)
          sub(/\).*$/, "", check)
          check_line = FNR
          check_text = line
        }
      }' || true)"
    while IFS= read -r line; do
      [ -n "$line" ] || continue
      echo "lint: [$rule] $hint: $line"
      failed=1
    done <<<"$hits"
  done
}
check_try
# Each folder its own namespace: a file under src/X/ opens `zorvik::X` (or one nested in it), so
# a name's folder is read from its namespace (`web::find_browser` lives in src/web/). Other
# namespaces open only for blocks that forward-declare another folder's types (`struct Table;`
# in `zorvik::core::record`, `class Client;` in `zorvik::core::http`), as a header names what it
# does not include. The exceptions, each for its reason:
# - src/export/ is `zorvik::exports`: `export` is a C++ keyword.
# - src/commands/ is the top: each subsystem's commands are declared in that subsystem's
#   namespace, beside the names they wire (`screenrec::register_screenrec_commands`).
namespace_hits=""
if [ -d src ]; then
  namespace_hits="$(find src -mindepth 2 \( -name '*.cpp' -o -name '*.hpp' \) -print0 | sort -z |
    xargs -0 -r awk '
      function opened(line) { sub(/^namespace zorvik::/, "", line); sub(/[:[:space:]{].*/, "", line); return line }
      function forward_only(body) {
        gsub(/(class|struct)[[:space:]]+[A-Za-z_][A-Za-z_0-9]*[[:space:]]*;/, "", body)
        return body ~ /^[[:space:]]*$/
      }
      function flag() { printf "%s:%d:%s\n", start_file, start_line, start_text }
      FNR == 1 {
        if (pending) flag()
        pending = 0
        folder = FILENAME; sub(/^src\//, "", folder); sub(/\/.*/, "", folder)
        own = (folder == "export") ? "exports" : folder
      }
      folder == "commands" { next }
      pending {
        if ($0 ~ /^}/) { if (!ok) flag(); pending = 0; next }
        text = $0; sub(/\/\/.*/, "", text)
        if (!forward_only(text)) ok = 0
        next
      }
      /^namespace zorvik::[a-z_]+(::[a-z_]+)*[[:space:]]*\{/ {
        if (opened($0) == own) next
        start_file = FILENAME; start_line = FNR; start_text = $0
        rest = $0; sub(/^[^{]*\{/, "", rest)
        if (rest ~ /}/) {
          sub(/}.*/, "", rest)
          if (!forward_only(rest)) flag()
          next
        }
        pending = 1; ok = 1
      }
      END { if (pending) flag() }
    ' || true)"
fi
while IFS= read -r line; do
  [ -n "$line" ] || continue
  echo "lint: [namespaces] a file under src/X/ opens namespace zorvik::X (forward declarations aside): $line"
  failed=1
done <<<"$namespace_hits"
# A command hands its feature the request it decoded, whole: the arguments struct extends the
# feature's request (`struct BeginArgs : CardEncodeRequest`, an optional argument over a plain
# member through `arg::defaulted`), so no handler copies a request together from its arguments.
check_within src/commands request-whole "extend the feature's request in the arguments struct and pass it on (see src/commands/README.md)" \
  'Request( [a-z_]+)?\{\.[a-z_]+ = (std::move\()?args\.'

# A step's part of the job's bar is one record, core::ProgressShare (base, span), so a progress
# window is never two loose numbers a caller may swap.
check progress-share "take a core::ProgressShare" \
  'double [a-z_]+, double span([^_[:alnum:]]|$)' \
  'tests/*' 'bench/*'

# Layers. Every folder of src/ stands on one of three tiers; an include names its own folder, a
# lower tier, or a pair of features listed below:
# - the floors, libraries any feature may build on. Each includes only the floors listed beside
#   it, so the floors keep an order of their own: core, then platform, secrets and webassets (the
#   embedded page, which only the shell and the app serve), then projects and storage (storage,
#   store, files, sample), then media, then the pieces several features share: edl (the edit
#   decision list: its records and readers, its checks, the named grades, the kinds of sound
#   effect and the merged speech spans, which the render, the editor exports and the sound
#   library all read), aicore (the AI's errors, settings, Rorov addresses and provider
#   exchanges), web (the browser, its DevTools client, the web address guard and the guarded
#   fetch) and catalogue (the open-licence catalogues' licence rules, texts, records and pacing).
#   When a floor needs a piece an upper layer holds, that piece moves down (the open card
#   encodes, which the storage move counts and the project deletion stops, are core's open
#   sessions; the edit list left the render for a floor of its own).
# - the features, one folder each (every folder not named here is one): they include the floors,
#   their own folder and only the pairs listed below, each with why the piece stays upstairs.
#   mcp, analytics and crash are features like the others (each a part of its own that only the
#   top includes), and so is fontlib (the font library beside the brand kit).
# - the top: commands, app, shell and main wire the features together and may include any folder.
# A piece two features need moves down into a floor; a floor that includes a feature, or a
# feature the top, is an arrow back up.
declare -A layer_floors=(
  [core]="core"
  [platform]="core platform"
  [secrets]="core secrets"
  [webassets]="core webassets"
  [storage]="core storage store files sample"
  [store]="core storage store files sample"
  [files]="core storage store files sample"
  [sample]="core storage store files sample"
  [media]="core storage store files sample media"
  [edl]="core storage store files sample media edl"
  [aicore]="core secrets storage store files sample aicore"
  [web]="core storage store files sample media web"
  [catalogue]="core catalogue"
)
layer_top=" commands app shell main "
# "from to": the feature pairs that stay, each for its reason.
layer_pairs=(
  "rorov ai"            # the relay carries the AI's own requests and answers in the providers' forms
  "voice rorov"         # relayed speech goes through the Rorov relay on the signed-in session
  "analytics rorov"     # the pseudonymous user id is the signed-in Rorov account's
  "export render"       # the editor exports place a logo on its canvas as the render's layers do
  "export sound"        # the exports resolve the edit's sound references and take a video's sound
  "render sound"        # the mix resolves the edit's sound references
  "render matte"        # cut-out speakers are composed from the matting job and its model
  "render stt"          # the timeline's words come from the transcript
  "reference stt"       # the speaking rate transcribes the reference clip
  "animation matte"     # the photo cut-out (animation/cutout) mattes one still picture
  "animation brandkit"  # the mascot and photo cut-outs read the brand kit's pictures
)
layer_hits=""
if [ -d src ]; then
  layer_hits="$(grep -rnE --include='*.cpp' --include='*.hpp' '^#include "[a-z_]+/' src || true)"
fi
while IFS= read -r line; do
  [ -n "$line" ] || continue
  file="${line%%:*}"
  case "$file" in
    src/*/*) ;;
    *) continue ;;
  esac
  from="${file#src/}"
  from="${from%%/*}"
  to="${line#*#include \"}"
  to="${to%%/*}"
  [ "$from" = "$to" ] && continue
  case "$layer_top" in *" $from "*) continue ;; esac
  if [ -n "${layer_floors[$from]+set}" ]; then
    case " ${layer_floors[$from]} " in *" $to "*) continue ;; esac
    if [ -n "${layer_floors[$to]+set}" ]; then
      echo "lint: [layers] $from includes only the floors ${layer_floors[$from]// /, } (move the piece down): $line"
    else
      echo "lint: [layers] a floor never includes a feature or the top (move the piece down): $line"
    fi
    failed=1
    continue
  fi
  [ -n "${layer_floors[$to]+set}" ] && continue
  case "$layer_top" in
    *" $to "*)
      echo "lint: [layers] a feature never includes the top (receive what it needs through core): $line"
      failed=1
      continue
      ;;
  esac
  listed=0
  for pair in "${layer_pairs[@]}"; do
    [ "$pair" = "$from $to" ] && listed=1
  done
  if [ "$listed" = 0 ]; then
    echo "lint: [layers] no feature includes another unless the pair is listed with its reason (move the shared piece into a floor): $line"
    failed=1
  fi
done <<<"$layer_hits"

exit "$failed"
