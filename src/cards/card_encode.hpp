// Title cards drawn by the page, encoded by one ffmpeg per session: the page begins a session
// for a file in the project's `cards` folder, pushes raw RGBA frames (or repeats the last one),
// then finishes it (the file is moved into place) or cancels it. Every failure is one Thai text.
#pragma once

#include "core/record.hpp"
#include "storage/text_result.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::cards {

struct CardEncodeRequest {
  std::string project_dir;
  std::string rel_path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t frames = 0;
  bool alpha = false;
  bool force = false;
};

// The answer of a begin: a session to push to, or a finished file already there.
struct CardEncodeStart {
  std::optional<std::string> session;  // null when nothing is to be encoded
  std::string path;                    // the card file
  bool cached = false;                 // the file existed and no session was started
  static const core::record::Table& fields();
};

struct CardEncodeDone {
  std::string path;
  std::uint32_t frames = 0;
  std::uint64_t size = 0;  // 0 when it cannot be read
  static const core::record::Table& fields();
};

// "ขนาดการ์ดไม่ถูกต้อง: {w}x{h}", "fps ไม่ถูกต้อง: {fps}" or "จำนวนเฟรมไม่ถูกต้อง: {frames}".
storage::TextStatus card_check_params(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                      std::uint32_t frames);

// The cleaned relative path of a card: below `cards/`, ending in ".mov" with alpha and ".mp4"
// without (any case).
storage::TextResult<std::filesystem::path> card_rel_path(std::string_view rel_path, bool alpha);

// "card-" + milliseconds since 1970 + "-" + a counter of the process (from 1).
std::string new_card_session_id();

storage::TextResult<CardEncodeStart> cards_encode_begin(const CardEncodeRequest& request);

// One push to a session: `repeat` writes the last frame that many times again; without it the
// frames are the raw body (or the refusal the command layer found when the call carried JSON).
// Answers the frames received so far.
storage::TextResult<std::uint32_t> cards_encode_push(
    std::string_view session, std::optional<std::uint32_t> repeat,
    const std::expected<std::string_view, std::string>& body);

storage::TextResult<CardEncodeDone> cards_encode_finish(std::string_view session);

}  // namespace zorvik::cards
