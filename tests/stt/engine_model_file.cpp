#include "stt/engine_model_file.hpp"

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace zorvik::stt::testing {
namespace {

// The loader's sizes (its hyper-parameters, in file order).
constexpr std::int32_t kVocab = 51865;  // multilingual, so a language can be named
constexpr std::int32_t kAudioContext = 1500;
constexpr std::int32_t kState = 48;
constexpr std::int32_t kHeads = 6;  // the "tiny" preset's alignment heads sit in text layers 2-3
constexpr std::int32_t kAudioLayers = 4;
constexpr std::int32_t kTextContext = 64;  // at most 32 tokens a window: a short run
constexpr std::int32_t kTextLayers = 4;
constexpr std::int32_t kMels = 80;
constexpr std::int32_t kFftBins = 201;
constexpr std::int32_t kHalfWeights = 1;  // the big matrices in 16-bit floats, as published
// Text tokens stored in the file; the loader adds the special ones up to kVocab.
constexpr std::int32_t kStoredTokens = 50257;
constexpr std::int32_t kRingFirst = 1000;
constexpr std::int32_t kRingLength = 40;  // one dimension of the state each, below kState

class ModelWriter {
 public:
  void u32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
      bytes_.push_back(static_cast<char>((value >> shift) & 0xff));
    }
  }
  void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
  void f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }
  void f16(float value) {
    const std::uint16_t half = to_half(value);
    bytes_.push_back(static_cast<char>(half & 0xff));
    bytes_.push_back(static_cast<char>(half >> 8));
  }
  void text(std::string_view value) { bytes_.append(value); }

  // One tensor: its dimensions (innermost first), name and values.
  void tensor(std::string_view name, std::vector<std::int32_t> shape,
              const std::vector<float>& values, bool half = false) {
    i32(static_cast<std::int32_t>(shape.size()));
    i32(static_cast<std::int32_t>(name.size()));
    i32(half ? 1 : 0);
    for (const auto dimension : shape) {
      i32(dimension);
    }
    text(name);
    for (const float value : values) {
      half ? f16(value) : f32(value);
    }
  }

  std::string take() { return std::move(bytes_); }

 private:
  // Round toward zero is enough for weights the test makes up; tiny values go to zero.
  static std::uint16_t to_half(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000);
    const int exponent = static_cast<int>((bits >> 23) & 0xff) - 127 + 15;
    if (exponent <= 0) {
      return sign;
    }
    if (exponent >= 31) {
      return static_cast<std::uint16_t>(sign | 0x7c00);
    }
    return static_cast<std::uint16_t>(sign | (exponent << 10) | ((bits & 0x7fffff) >> 13));
  }

  std::string bytes_;
};

class Values {
 public:
  std::vector<float> random(std::size_t count, float spread) {
    std::uniform_real_distribution<float> pick(-spread, spread);
    std::vector<float> out(count);
    for (auto& value : out) {
      value = pick(engine_);
    }
    return out;
  }
  static std::vector<float> filled(std::size_t count, float value) {
    return std::vector<float>(count, value);
  }

 private:
  std::mt19937 engine_{20261228};
};

// The ring's pieces: consecutive slices of the sentence's bytes, 1 to 4 bytes long, so most of
// them begin or end inside a three-byte Thai character.
std::vector<std::string> ring_pieces() {
  constexpr int kLengths[] = {1, 2, 4, 3, 2, 1, 3, 4};
  std::vector<std::string> pieces;
  std::size_t at = 0;
  for (int k = 0; k < kRingLength; ++k) {
    std::string piece;
    for (int i = 0; i < kLengths[k % 8]; ++i) {
      piece += kRingText[at++ % kRingText.size()];
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// One transformer block: layer norms of ones, zero biases; the attention and the feed-forward
// weights as given (empty: all zero, so the block passes its input on unchanged).
struct BlockWeights {
  bool cross = false;
  std::vector<float> attention;  // every attention matrix alike; empty for zero
  std::vector<float> cross_query_key;
  std::vector<float> feed_in;   // [4 × state] rows of [state]
  std::vector<float> feed_out;  // [state] rows of [4 × state]
};

void write_block(ModelWriter& out, const std::string& prefix, const BlockWeights& weights) {
  const auto state = static_cast<std::size_t>(kState);
  const auto zeros = [](std::size_t count) { return Values::filled(count, 0); };
  const auto or_zero = [&](const std::vector<float>& values, std::size_t count) {
    return values.empty() ? zeros(count) : values;
  };
  out.tensor(prefix + "mlp_ln.weight", {kState}, Values::filled(state, 1));
  out.tensor(prefix + "mlp_ln.bias", {kState}, zeros(state));
  out.tensor(prefix + "mlp.0.weight", {kState, 4 * kState},
             or_zero(weights.feed_in, 4 * state * state), true);
  out.tensor(prefix + "mlp.0.bias", {4 * kState}, zeros(4 * state));
  out.tensor(prefix + "mlp.2.weight", {4 * kState, kState},
             or_zero(weights.feed_out, 4 * state * state), true);
  out.tensor(prefix + "mlp.2.bias", {kState}, zeros(state));
  for (const std::string kind : {"attn", "cross_attn"}) {
    if (kind == "cross_attn" && !weights.cross) {
      continue;
    }
    const bool cross = kind == "cross_attn";
    const auto& query_key = cross ? weights.cross_query_key : weights.attention;
    const auto& rest = cross ? std::vector<float>{} : weights.attention;
    out.tensor(prefix + kind + "_ln.weight", {kState}, Values::filled(state, 1));
    out.tensor(prefix + kind + "_ln.bias", {kState}, zeros(state));
    out.tensor(prefix + kind + ".query.weight", {kState, kState}, or_zero(query_key, state * state),
               true);
    out.tensor(prefix + kind + ".query.bias", {kState}, zeros(state));
    out.tensor(prefix + kind + ".key.weight", {kState, kState}, or_zero(query_key, state * state),
               true);
    out.tensor(prefix + kind + ".value.weight", {kState, kState}, or_zero(rest, state * state),
               true);
    out.tensor(prefix + kind + ".value.bias", {kState}, zeros(state));
    out.tensor(prefix + kind + ".out.weight", {kState, kState}, or_zero(rest, state * state), true);
    out.tensor(prefix + kind + ".out.bias", {kState}, zeros(state));
  }
}

}  // namespace

std::string engine_model_bytes() {
  ModelWriter out;
  Values values;
  const auto state = static_cast<std::size_t>(kState);
  out.u32(0x67676d6c);  // "ggml"
  for (const auto value : {kVocab, kAudioContext, kState, kHeads, kAudioLayers, kTextContext,
                           kState, kHeads, kTextLayers, kMels, kHalfWeights}) {
    out.i32(value);
  }
  out.i32(kMels);
  out.i32(kFftBins);
  for (const float value : values.random(static_cast<std::size_t>(kMels * kFftBins), 0.01f)) {
    out.f32(value < 0 ? -value : value);
  }

  const auto pieces = ring_pieces();
  out.i32(kStoredTokens);
  for (std::int32_t id = 0; id < kStoredTokens; ++id) {
    std::string piece = "x" + std::to_string(id);
    if (id >= kRingFirst && id < kRingFirst + kRingLength) {
      piece = pieces[static_cast<std::size_t>(id - kRingFirst)];
    } else if (id == 220) {
      piece = " ";  // the engine looks the blank token up by its text
    }
    out.i32(static_cast<std::int32_t>(piece.size()));
    out.text(piece);
  }

  // The encoder: random, since nothing downstream listens to it.
  out.tensor("encoder.positional_embedding", {kState, kAudioContext},
             values.random(state * kAudioContext, 0.1f));
  out.tensor("encoder.conv1.weight", {3, kMels, kState}, values.random(3 * kMels * state, 0.1f),
             true);
  out.tensor("encoder.conv1.bias", {1, kState}, Values::filled(state, 0));
  out.tensor("encoder.conv2.weight", {3, kState, kState}, values.random(3 * state * state, 0.1f),
             true);
  out.tensor("encoder.conv2.bias", {1, kState}, Values::filled(state, 0));
  out.tensor("encoder.ln_post.weight", {kState}, Values::filled(state, 1));
  out.tensor("encoder.ln_post.bias", {kState}, Values::filled(state, 0));
  for (int layer = 0; layer < kAudioLayers; ++layer) {
    BlockWeights block;
    block.attention = values.random(state * state, 0.1f);
    block.feed_in = values.random(4 * state * state, 0.1f);
    block.feed_out = values.random(4 * state * state, 0.1f);
    write_block(out, "encoder.blocks." + std::to_string(layer) + ".", block);
  }

  // The decoder. Ring token k is 8 along dimension k (every other token is zero, so its score is
  // zero); the first block's feed-forward moves dimension k to k + 1, so after token k the
  // strongest score is token k + 1's.
  out.tensor("decoder.positional_embedding", {kState, kTextContext},
             values.random(state * kTextContext, 0.05f));
  std::vector<float> embedding(state * kVocab, 0);
  for (int k = 0; k < kRingLength; ++k) {
    embedding[static_cast<std::size_t>(kRingFirst + k) * state + static_cast<std::size_t>(k)] = 8;
  }
  out.tensor("decoder.token_embedding.weight", {kState, kVocab}, embedding, true);
  out.tensor("decoder.ln.weight", {kState}, Values::filled(state, 1));
  out.tensor("decoder.ln.bias", {kState}, Values::filled(state, 0));
  std::vector<float> feed_in(4 * state * state, 0);
  std::vector<float> feed_out(4 * state * state, 0);
  for (int k = 0; k < kRingLength; ++k) {
    const auto unit = static_cast<std::size_t>(k);
    const auto next = static_cast<std::size_t>((k + 1) % kRingLength);
    feed_in[unit * state + unit] = 1;        // hidden unit k reads dimension k
    feed_out[next * 4 * state + unit] += 3;  // and writes dimension k + 1
    feed_out[unit * 4 * state + unit] -= 3;  // taking dimension k away
  }
  for (int layer = 0; layer < kTextLayers; ++layer) {
    BlockWeights block;
    block.cross = true;
    block.cross_query_key = values.random(state * state, 0.1f);
    if (layer == 0) {
      block.feed_in = feed_in;
      block.feed_out = feed_out;
    }
    write_block(out, "decoder.blocks." + std::to_string(layer) + ".", block);
  }
  return out.take();
}

}  // namespace zorvik::stt::testing
