/*
 * Turns raw RGBA frames into a card video in a project's cards folder, with one ffmpeg process for
 * each session. cards_encode_begin checks the request and either reports a card that is already
 * there or starts the encoder and enters the session in CardSessionRegistry. cards_encode_push
 * finds the session by its id and, under its lock, writes new frames or repeats the last one.
 * cards_encode_finish takes the session out of the registry, ends ffmpeg's input and moves the
 * temporary file over the card. The number of frames is fixed at the start, and a session that
 * ends with fewer leaves no card.
 */
#include "cards/card_encode.hpp"

#include "cards/card_sessions.hpp"
#include "core/app_error.hpp"
#include "core/clock.hpp"
#include "core/subprocess.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "files/beneath.hpp"
#include "files/path_guard.hpp"
#include "files/project_files.hpp"
#include "media/colour_space.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/tool_location.hpp"
#include "storage/storage_errors.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

namespace zorvik::cards {
namespace fs = std::filesystem;
using storage::TextResult;

namespace {

constexpr std::uint32_t kMaxCardSide = 4096;
constexpr std::uint32_t kMaxCardFps = 120;
// The limit is on frames, not on time: 3600 frames last two minutes at 30 fps and 30 seconds at
// 120 fps.
constexpr std::uint32_t kMaxCardFrames = 3600;

constexpr std::string_view kNotInCards = "ไฟล์การ์ดต้องอยู่ในโฟลเดอร์ cards/";
constexpr std::string_view kTempLikeName =
    "ไฟล์การ์ดต้องไม่ตั้งชื่อลงท้ายด้วย .part (ชื่อแบบนี้ใช้กับไฟล์การ์ดที่กำลังสร้าง)";
constexpr std::string_view kOutputBusy = "การ์ดนี้กำลังสร้างอยู่ในอีกงานหนึ่ง รอให้เสร็จหรือยกเลิกก่อน";
constexpr std::string_view kPushUnknown = "ไม่พบงานสร้างการ์ดนี้ (อาจถูกยกเลิกแล้ว)";
constexpr std::string_view kFinishUnknown = "ไม่พบงานสร้างการ์ดนี้";
constexpr std::string_view kSessionEnded = "งานสร้างการ์ดนี้จบไปแล้ว";
constexpr std::string_view kNoFrameToRepeat = "ยังไม่มีเฟรมให้ทำซ้ำ";
constexpr std::string_view kTooManyFrames = "ส่งเฟรมเกินจำนวนที่กำหนด";
constexpr std::string_view kEncoderClosed = "การ์ดนี้ปิดไปแล้ว";

std::atomic<std::uint64_t> g_card_session_counter{0};

std::string os_text(const std::error_code& error) {
  return error.message();
}

std::vector<std::string> encoder_args(const CardEncodeRequest& state, const fs::path& part) {
  std::vector<std::string> args = media::ffmpeg_base_args();
  // Raw frames have no header, so ffmpeg has to be told their pixel format, size and rate. It
  // applies options to the next file named, so these must stand before the input and the codec
  // options after it.
  args.insert(args.end(),
              {"-pix_fmt", "rgba", "-s", fmt::format("{}x{}", state.width, state.height),
               "-framerate", std::to_string(state.fps)});
  const auto frames = media::stdin_input("rawvideo");
  args.insert(args.end(), frames.begin(), frames.end());
  args.emplace_back("-an");
  // Both kinds are BT.709 in limited range and say so, as HD video is read: an overlay card
  // then matches its opaque twin and the brand colour it was drawn in.
  // The ProRes encoder takes its tags from the frames, so the frames carry them.
  args.insert(args.end(),
              {"-vf", fmt::format("{},{}",
                                  media::bt709_yuv_filter(state.alpha ? "yuva444p10le" : "yuv420p"),
                                  media::bt709_frame_tags())});
  // Transparency needs a codec and container that carry it, hence ProRes 4444 in MOV, while opaque
  // cards become H.264 in MP4. card_rel_path demands the matching extension, so the two choices
  // have to change together.
  if (state.alpha) {
    args.insert(args.end(), {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le",
                             "-alpha_bits", "8", "-vendor", "apl0", "-f", "mov"});
  } else {
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-tune",
                             "animation", "-pix_fmt", "yuv420p"});
    const auto tags = media::bt709_tag_args();
    args.insert(args.end(), tags.begin(), tags.end());
    args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4"});
  }
  args.push_back(media::ffmpeg_file_arg(part));
  return args;
}

// The encoder of a new session, writing a temporary file beside `output` in `folder` (made when
// missing) and held on `claim`.
TextResult<CardSessionState> card_start_encoder(const CardEncodeRequest& request,
                                                const fs::path& ffmpeg, const fs::path& project,
                                                const fs::path& rel, OutputClaim claim) {
  TRY(card_check_params(request.width, request.height, request.fps, request.frames));
  auto folder = TRY(files::folder_beneath_or_text(project, rel.parent_path(), true));
  const fs::path output = folder.path() / rel.filename();
  // Created afresh (never through a link, numbered when a file that is not ours holds the name)
  // and removed unless moved over the card.
  const std::string extension = rel.extension().string().substr(1);
  // "cards/intro.mp4" is written as "intro.part.mp4" beside it. `extension` is the card's
  // extension without its dot; card_rel_path has already required one, and without it the substr
  // above would throw.
  auto part = core::TempOutput::create(output, "part." + extension, core::TempNaming::fixed, 0644);
  if (!part) {
    return std::unexpected(fmt::format("เปิด ffmpeg ไม่ได้: {}", os_text(part.error())));
  }
  // Shared because the output callback and the session state both hold it: the callback fills it
  // while ffmpeg runs, and cards_encode_finish reads it when the encode has failed.
  auto errors = std::make_shared<EncoderErrors>();
  core::SubprocessOptions options;
  options.program = ffmpeg.string();
  options.args = encoder_args(request, part->path());
  options.stdin_mode = core::StdinMode::pipe;
  options.stderr_options =
      core::OutputOptions::chunks([errors](std::string_view chunk) { errors->append(chunk); });
  options.kill_grace = std::chrono::milliseconds(0);
  auto started = core::Subprocess::start(std::move(options));
  if (!started) {
    return std::unexpected(fmt::format("เปิด ffmpeg ไม่ได้: {}", started.error().message()));
  }
  // Taken before `part` is moved into the state, after which it can no longer be asked for its
  // path.
  fs::path part_path = part->path();
  CardSessionState state{.encoder = std::move(*started),
                         .part_path = std::move(part_path),
                         .part = std::move(*part),
                         .out_path = output,
                         .claim = std::move(claim),
                         .errors = std::move(errors),
                         .width = request.width,
                         .height = request.height,
                         .fps = request.fps,
                         .frames = request.frames,
                         .alpha = request.alpha};
  return state;
}

// Writes `bytes` into the encoder's input `times` times; the state changes only on success.
storage::TextStatus card_write_frames(CardSessionState& state, std::string_view bytes,
                                      std::uint32_t times) {
  if (!state.stdin_open) {
    return std::unexpected(std::string(kEncoderClosed));
  }
  // A failure part of the way may leave earlier copies in ffmpeg's input. The callers add to
  // `received` only after this returns without error, so frames of a failed call are not counted.
  // With `times` at 0 nothing is written and the call succeeds.
  for (std::uint32_t i = 0; i < times; ++i) {
    if (!state.encoder.write_stdin(bytes)) {
      // The one way a write to a live pipe fails: ffmpeg has closed its end.
      return std::unexpected(fmt::format("ส่งภาพให้ ffmpeg ไม่ได้: {}", std::strerror(EPIPE)));
    }
  }
  return {};
}

// Used only for the size reported at the end, so a failed lookup gives 0 and does not turn a
// finished card into an error.
std::uint64_t file_size_or_zero(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The card file counts as done when it is a regular file of its own (no link) with content.
bool card_file_done(const fs::path& project, const fs::path& rel) {
  // The folder is opened without being created, so asking about a card leaves nothing behind, and
  // a folder that cannot be opened means the card is not done. The file is then looked up relative
  // to the open folder, not by its full path again.
  auto folder = files::open_folder_beneath(project, rel.parent_path(), false);
  if (!folder) {
    return false;
  }
  struct stat info {};
  return ::fstatat(folder->fd(), rel.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode) && info.st_size > 0;
}

// Stops an encoder that will not finish and drops what it wrote.
void discard_encode(CardSessionState& state) {
  state.encoder.close_stdin();
  // ffmpeg is stopped and waited for before the temporary file is removed, so it is no longer
  // writing to that file when it goes.
  state.encoder.kill_group(core::KillMode::immediate);
  state.encoder.wait();
  if (state.part) {
    state.part->remove();
  }
}

}  // namespace

const core::record::Table& CardEncodeStart::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&CardEncodeStart::session>("session"),
      record::written<&CardEncodeStart::path>("path"),
      record::written<&CardEncodeStart::cached>("cached"),
  };
  static constexpr record::Table kTable{"CardEncodeStart", kFields};
  return kTable;
}

const core::record::Table& CardEncodeDone::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&CardEncodeDone::path>("path"),
      record::written<&CardEncodeDone::frames>("frames"),
      record::written<&CardEncodeDone::size>("size"),
  };
  static constexpr record::Table kTable{"CardEncodeDone", kFields};
  return kTable;
}

storage::TextStatus card_check_params(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                      std::uint32_t frames) {
  const auto side_ok = [](std::uint32_t side) {
    // Sides must be even because yuv420p stores colour at half the width and half the height: 1920
    // passes, 1921 does not. The lower bound is what refuses 0, which is even too.
    return side >= 1 && side <= kMaxCardSide && side % 2 == 0;
  };
  if (!side_ok(width) || !side_ok(height)) {
    return std::unexpected(fmt::format("ขนาดการ์ดไม่ถูกต้อง: {}x{}", width, height));
  }
  if (fps < 1 || fps > kMaxCardFps) {
    return std::unexpected(fmt::format("fps ไม่ถูกต้อง: {}", fps));
  }
  if (frames < 1 || frames > kMaxCardFrames) {
    return std::unexpected(fmt::format("จำนวนเฟรมไม่ถูกต้อง: {}", frames));
  }
  return {};
}

TextResult<fs::path> card_rel_path(std::string_view rel_path, bool alpha) {
  auto rel = files::validate_rel_path(rel_path);
  if (!rel) {
    return rel;
  }
  auto names = rel->begin();
  // The tests run from left to right, so an empty path is caught before its first name is read.
  // "cards" alone is refused for having no file name after it, and "clips/a.mp4" for its folder.
  if (names == rel->end() || *names != "cards" || std::next(names) == rel->end()) {
    return std::unexpected(std::string(kNotInCards));
  }
  const std::string_view wanted = alpha ? "mov" : "mp4";
  if (files::path_ext_lower(*rel) != wanted) {
    return std::unexpected(fmt::format("ไฟล์การ์ดต้องลงท้ายด้วย .{}", wanted));
  }
  // Cards being encoded are written as "<stem>.part.<ext>" (or numbered): a card of such a name,
  // once finished, would take another card's temporary file, and that card would then finish
  // with its frames.
  if (core::is_fixed_part_name(*rel)) {
    return std::unexpected(std::string(kTempLikeName));
  }
  return rel;
}

// The counter keeps two sessions begun in the same millisecond apart, and the time keeps ids from
// an earlier run of the program from coming up again when the counter restarts at 1.
std::string new_card_session_id() {
  return fmt::format("card-{}-{}", core::unix_millis_now(),
                     g_card_session_counter.fetch_add(1) + 1);
}

TextResult<CardEncodeStart> cards_encode_begin(const CardEncodeRequest& request) {
  auto project = TRY(files::resolve_in_project(core::trim_unicode(request.project_dir)));
  const auto ffmpeg = media::ffmpeg_path();
  if (!ffmpeg) {
    return std::unexpected(ffmpeg.error().message);
  }
  TRY(card_check_params(request.width, request.height, request.fps, request.frames));
  auto rel = TRY(card_rel_path(request.rel_path, request.alpha));
  const fs::path output = project.folder / rel;
  // Only the file is looked at, not how it was made. A request with another size, rate or frame
  // count for the same path gets the existing card back unless `force` is set. A cached answer has
  // no session, so there is nothing to push or finish.
  if (!request.force && card_file_done(project.folder, rel)) {
    return CardEncodeStart{.session = std::nullopt, .path = output.string(), .cached = true};
  }
  // Two sessions writing one card would corrupt it: the second is refused before it starts.
  auto claim = CardSessionRegistry::instance().claim_output(output);
  if (!claim) {
    return std::unexpected(std::string(kOutputBusy));
  }
  // The claim moves on into the session state and lives as long as the encode does. The session is
  // registered only once ffmpeg has started, so a failed start leaves no id behind.
  auto state = TRY(card_start_encoder(request, *ffmpeg, project.folder, rel, std::move(*claim)));
  std::string id = new_card_session_id();
  CardSessionRegistry::instance().add(id, std::make_shared<CardSession>(std::move(state)));
  return CardEncodeStart{.session = std::move(id), .path = output.string(), .cached = false};
}

TextResult<std::uint32_t> cards_encode_push(
    std::string_view session, std::optional<std::uint32_t> repeat,
    const std::expected<std::string_view, std::string>& body) {
  auto found = CardSessionRegistry::instance().find(session);
  if (!found) {
    return std::unexpected(std::string(kPushUnknown));
  }
  SessionStep step(std::move(found));
  auto locked = step->lock();
  // The session can end between the lookup and the lock, for instance when cards_encode_finish
  // takes its state, so finding it is not enough.
  if (!locked.state) {
    return std::unexpected(std::string(kSessionEnded));
  }
  auto& state = *locked.state;
  // A repeat does not look at `body` at all, not even at an error in it; the body is unwrapped
  // only when new pixels are expected.
  if (repeat) {
    if (state.last_frame.empty()) {
      return std::unexpected(std::string(kNoFrameToRepeat));
    }
    // Added in 64 bits so that a huge repeat cannot wrap round: 10 frames plus 4294967290 would
    // come out as 4 in 32 bits and pass.
    if (std::uint64_t{state.received} + *repeat > state.frames) {
      return std::unexpected(std::string(kTooManyFrames));
    }
    TRY(card_write_frames(state, state.last_frame, *repeat));
    state.received += *repeat;
    return state.received;
  }
  const std::string_view pixels = TRY(body);
  // Four bytes a pixel, so a 1920 x 1080 frame takes 8294400 bytes. One body may hold several
  // frames, 24883200 bytes being three, but a partial frame would shift every later one and is
  // refused.
  const std::uint64_t frame_bytes = std::uint64_t{state.width} * state.height * 4;
  if (pixels.empty() || pixels.size() % frame_bytes != 0) {
    return std::unexpected(
        fmt::format("ขนาดข้อมูลภาพไม่ตรงกับเฟรม ({} ไบต์, เฟรมละ {})", pixels.size(), frame_bytes));
  }
  const std::uint64_t count = pixels.size() / frame_bytes;
  if (state.received + count > state.frames) {
    return std::unexpected(std::string(kTooManyFrames));
  }
  TRY(card_write_frames(state, pixels, 1));
  // Only the last frame of the body is kept, as that is the one a repeat shows again, and only
  // after the write has succeeded. The cast below cannot lose anything, since the count was just
  // held against `frames`.
  state.last_frame.assign(pixels.substr(pixels.size() - frame_bytes));
  state.received += static_cast<std::uint32_t>(count);
  return state.received;
}

TextResult<CardEncodeDone> cards_encode_finish(std::string_view session) {
  // Removal comes first, so later calls with this id no longer find the session. After take_state
  // the encode belongs to this call alone, and every way out has to deal with its temporary file.
  const auto taken = CardSessionRegistry::instance().remove(session);
  if (!taken) {
    return std::unexpected(std::string(kFinishUnknown));
  }
  auto state = taken->take_state();
  if (!state) {
    return std::unexpected(std::string(kSessionEnded));
  }
  // The count must match exactly: with 299 of 300 frames the encode is thrown away, since ffmpeg
  // itself would close a shorter video without complaint.
  if (state->received != state->frames) {
    discard_encode(*state);
    return std::unexpected(fmt::format("เฟรมไม่ครบ ({}/{})", state->received, state->frames));
  }
  // The end of its input makes ffmpeg write the file's trailer.
  state->encoder.close_stdin();
  state->stdin_open = false;
  const auto& result = state->encoder.wait();
  if (!result.success()) {
    const std::string errors = state->errors ? state->errors->text() : std::string();
    if (state->part) {
      state->part->remove();
    }
    return std::unexpected(
        fmt::format("ffmpeg สร้างวิดีโอการ์ดไม่สำเร็จ: {}", core::trim_unicode(errors)));
  }
  if (state->part) {
    // The card's own name is touched only here, after ffmpeg has reported success, so a failed
    // encode leaves an earlier card as it was. The size is read after the move, from the final
    // path.
    if (const auto error = state->part->commit(); error) {
      state->part->remove();
      return std::unexpected(fmt::format("บันทึกไฟล์การ์ดไม่ได้: {}", os_text(error)));
    }
  }
  return CardEncodeDone{.path = state->out_path.string(),
                        .frames = state->received,
                        .size = file_size_or_zero(state->out_path)};
}

}  // namespace zorvik::cards
