// One call of the recurrent matting model on a `MatteSession`: the frame in `src`, the four
// hidden-state tensors carried from the call before (zeros of shape [1,1,1,1] at the start) and
// the downsample ratio in; the foreground, the alpha and four new hidden-state tensors out.
#pragma once

#include "matte/frame_tensors.hpp"
#include "matte/onnx_api.hpp"
#include "matte/session.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::matte {

using HiddenState = std::vector<onnx::Owned<onnx::Value>>;

// The per-run state the frame pipeline keeps beside the session.
struct RvmState {
  std::optional<HiddenState> states;  // none until the first frame
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float downsample_ratio = 1.0f;
  double model_seconds = 0;
  double copy_seconds = 0;
};

// A read-only look at one output tensor of a step, valid during the callback.
struct TensorView {
  std::vector<std::int64_t> shape;
  bool f16 = false;
  const void* data = nullptr;
  std::size_t count = 0;  // values
};

// Where a frame goes: the session's source tensor's memory.
struct FrameSlot {
  bool f16 = false;
  void* data = nullptr;
  std::size_t count = 0;  // values: 3·W·H
};

using OnOutputs =
    std::function<std::optional<std::string>(const TensorView& fgr, const TensorView& pha)>;

// Four zero tensors of shape [1,1,1,1] in the session's element type.
std::expected<HiddenState, std::string> rvm_initial_states(const MatteSession& session);

// The session's source tensor for a W×H frame, made (zero-filled) when there is none of that
// shape yet and reused otherwise.
std::expected<FrameSlot, std::string> rvm_frame_tensor(MatteSession& session, std::uint32_t width,
                                                       std::uint32_t height);

// One model call (see the file comment): the four new hidden-state values, or the failure's text.
// `states` is left as it was when the step fails.
std::expected<HiddenState, std::string> rvm_step(MatteSession& session, const HiddenState& states,
                                                 float downsample_ratio,
                                                 const OnOutputs& on_outputs);

// Copies the two views into `out` (each buffer switched to its tensor's element type), after
// checking their shapes against W×H: the frame pipeline's callback.
std::optional<std::string> copy_outputs(const TensorView& fgr, const TensorView& pha,
                                        std::uint32_t width, std::uint32_t height, OutputPair& out);

// "[1,3,90,160]".
std::string shape_text(const std::vector<std::int64_t>& shape);

}  // namespace zorvik::matte
