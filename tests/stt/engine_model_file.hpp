// A speech model in the real engine's own file format (the "ggml" model file whisper-cli loads),
// as small as the engine and its "tiny" token-timing preset accept: 4 audio and 4 text layers of
// 6 heads over 48 values, the multilingual vocabulary size, and weights the test chooses.
//
// The words are noise by design, but not random: the text decoder's first block maps each of a
// ring of text tokens to the next one, so whatever the engine hears it writes the ring's pieces
// in order. The pieces are consecutive byte slices of a Thai sentence cut across characters (a
// piece may end inside a character), which is what real Thai output looks like to the reader.
#pragma once

#include <string>
#include <string_view>

namespace zorvik::stt::testing {

// The sentence whose bytes the token ring spells, over and over.
inline constexpr std::string_view kRingText = "สวัสดีครับ ทดสอบ";

// The whole model file.
std::string engine_model_bytes();

}  // namespace zorvik::stt::testing
