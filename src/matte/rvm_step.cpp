/*
 * Runs the matting network one frame at a time through the engine's C API. A clip starts with
 * rvm_initial_states; for each frame, rvm_frame_tensor hands out the session's input buffer to be
 * filled, and rvm_step runs the model on it with the current recurrent states. The step shows
 * foreground and alpha to a callback as views into engine memory, then returns the new states,
 * which the caller passes to the next step. Frames therefore have to go in order. copy_outputs
 * checks the two views against the frame size and copies them into buffers that outlive the step.
 */
#include "matte/rvm_step.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace zorvik::matte {
namespace {

// Paired by position with the inputs array in rvm_step; reordering one without the other feeds
// tensors to the wrong inputs.
constexpr std::array<const char*, 6> kInputNames = {"src", "r1i", "r2i",
                                                    "r3i", "r4i", "downsample_ratio"};
// The position here is the index in the outputs array: foreground 0, alpha 1, and the recurrent
// states 2 to 5.
constexpr std::array<const char*, 6> kOutputNames = {"fgr", "pha", "r1o", "r2o", "r3o", "r4o"};
constexpr int kArenaAllocator = 1;
constexpr int kMemoryDefault = 0;

int element_type(bool f16) {
  return f16 ? onnx::kElementFloat16 : onnx::kElementFloat;
}

// The shape, element type and length of a tensor value.
struct TensorFacts {
  std::vector<std::int64_t> shape;
  int element = 0;
  // Number of elements, not bytes: a shape of [1,3,2,4] has 24.
  std::size_t count = 0;
};

std::expected<TensorFacts, std::string> tensor_facts(const onnx::Api& api,
                                                     const onnx::Value* value) {
  onnx::TensorInfo* raw = nullptr;
  if (auto failed = onnx::take_error(api, api.tensor_type_and_shape(value, &raw));
      !failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  // Takes ownership straight after the call that made the object, so each return below releases
  // it.
  const onnx::Owned<onnx::TensorInfo> info(raw, {api.release_tensor_info});
  TensorFacts facts;
  std::size_t dims = 0;
  // Each query runs only if the ones before it succeeded, so the first error is the one reported.
  std::string failed = onnx::take_error(api, api.tensor_element_type(raw, &facts.element));
  if (failed.empty()) {
    failed = onnx::take_error(api, api.dimensions_count(raw, &dims));
  }
  if (failed.empty()) {
    // The engine writes the dimensions into this storage, so it must have its full length before
    // the call.
    facts.shape.resize(dims);
    failed = onnx::take_error(api, api.dimensions(raw, facts.shape.data(), dims));
  }
  if (failed.empty()) {
    failed = onnx::take_error(api, api.shape_element_count(raw, &facts.count));
  }
  if (!failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  return facts;
}

// Whether `value` is a tensor, and its facts when it is.
std::expected<std::optional<TensorFacts>, std::string> tensor_or_none(const onnx::Api& api,
                                                                      const onnx::Value* value) {
  int kind = 0;
  if (auto failed = onnx::take_error(api, api.value_type(value, &kind)); !failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  if (kind != onnx::kValueTensor) {
    // An empty optional inside a successful result: "not a tensor" is an answer, while the error
    // side is kept for failed engine calls.
    return std::optional<TensorFacts>();
  }
  auto facts = tensor_facts(api, value);
  if (!facts) {
    return std::unexpected(std::move(facts.error()));
  }
  return std::optional<TensorFacts>(std::move(*facts));
}

// Names the engine's value kinds for error messages; the numbers are those of its ONNXType.
std::string value_kind_name(int kind) {
  switch (kind) {
    case 1:
      return "tensor";
    case 2:
      return "sequence";
    case 3:
      return "map";
    case 4:
      return "opaque";
    case 5:
      return "sparse tensor";
    case 6:
      return "optional";
    default:
      return "unknown";
  }
}

// The view borrows the value's memory and must not be used once that value is released.
std::expected<TensorView, std::string> view_of(const onnx::Api& api, onnx::Value* value) {
  auto facts = tensor_or_none(api, value);
  if (!facts) {
    return std::unexpected(std::move(facts.error()));
  }
  TensorView view;
  if (!*facts) {
    return view;  // not a tensor: no shape, which the shape check refuses
  }
  void* data = nullptr;
  if (auto failed = onnx::take_error(api, api.tensor_mutable_data(value, &data)); !failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  view.shape = (*facts)->shape;
  view.f16 = (*facts)->element == onnx::kElementFloat16;
  view.data = data;
  // With no data the count is 0 whatever the shape says, so shape_is refuses the view and
  // copy_view reads nothing.
  view.count = data != nullptr ? (*facts)->count : 0;
  return view;
}

bool shape_is(const TensorView& view, std::initializer_list<std::int64_t> expected,
              std::size_t count) {
  // Both tests are needed: the shape alone would accept a tensor whose data pointer is null.
  return std::ranges::equal(view.shape, expected) && view.count == count;
}

void copy_view(const TensorView& view, FrameTensorBuffer& out) {
  out.assign(view.f16, view.count);
  // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (view.count > 0) {
    std::memcpy(out.data(), view.data, out.bytes());
  }
}

}  // namespace

// Writes a shape as [1,3,1080,1920]; a scalar, having no dimensions, gives [].
std::string shape_text(const std::vector<std::int64_t>& shape) {
  return fmt::format("[{}]", fmt::join(shape, ","));
}

// Makes the states for the first frame, when nothing has been remembered yet: four tensors of a
// single zero each. Later states come from rvm_step with the sizes the model chooses.
std::expected<HiddenState, std::string> rvm_initial_states(const MatteSession& session) {
  const auto api = onnx::api();
  if (!api) {
    return std::unexpected(api.error());
  }
  onnx::Allocator* allocator = nullptr;
  if (auto failed = onnx::take_error(**api, (*api)->default_allocator(&allocator));
      !failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  constexpr std::array<std::int64_t, 4> kShape = {1, 1, 1, 1};
  HiddenState states;
  for (int k = 0; k < 4; ++k) {
    onnx::Value* raw = nullptr;
    if (auto failed =
            onnx::take_error(**api, (*api)->create_tensor(allocator, kShape.data(), kShape.size(),
                                                          element_type(session.fp16), &raw));
        !failed.empty()) {
      return std::unexpected(std::move(failed));
    }
    // Owned before the next engine call, so a failure there releases this tensor along with the
    // states already collected.
    auto owned = onnx::own(**api, raw);
    void* data = nullptr;
    if (auto failed = onnx::take_error(**api, (*api)->tensor_mutable_data(raw, &data));
        !failed.empty()) {
      return std::unexpected(std::move(failed));
    }
    if (data != nullptr) {
      // One element, so one element's size is the whole tensor. All-zero bytes mean 0.0 in both
      // half and single precision.
      std::memset(data, 0, session.fp16 ? sizeof(std::uint16_t) : sizeof(float));
    }
    states.push_back(std::move(owned));
  }
  return states;
}

std::expected<FrameSlot, std::string> rvm_frame_tensor(MatteSession& session, std::uint32_t width,
                                                       std::uint32_t height) {
  const auto api = onnx::api();
  if (!api) {
    return std::unexpected(api.error());
  }
  // Batch, channels, height, width: height comes before width, so a 1920x1080 frame is
  // [1,3,1080,1920].
  const std::vector<std::int64_t> shape = {1, 3, height, width};
  bool reuse = false;
  if (session.source_tensor) {
    auto facts = tensor_facts(**api, session.source_tensor.get());
    // If the facts cannot be read, the tensor is simply replaced instead of failing the frame.
    reuse = facts && facts->shape == shape;
  }
  // Starting from a size_t makes the whole product that wide; two 32-bit factors multiplied first
  // could wrap. A 1920x1080 frame gives 6,220,800.
  const std::size_t count = std::size_t{3} * width * height;
  if (!reuse) {
    // The old tensor goes before the new one is requested, so the two are not held together. If
    // creation then fails, the session is left without a source tensor and rvm_step refuses to
    // run.
    session.source_tensor.reset();
    onnx::Allocator* allocator = nullptr;
    if (auto failed = onnx::take_error(**api, (*api)->default_allocator(&allocator));
        !failed.empty()) {
      return std::unexpected(std::move(failed));
    }
    onnx::Value* raw = nullptr;
    if (auto failed =
            onnx::take_error(**api, (*api)->create_tensor(allocator, shape.data(), shape.size(),
                                                          element_type(session.fp16), &raw));
        !failed.empty()) {
      return std::unexpected(std::move(failed));
    }
    session.source_tensor = onnx::own(**api, raw);
  }
  void* data = nullptr;
  if (auto failed =
          onnx::take_error(**api, (*api)->tensor_mutable_data(session.source_tensor.get(), &data));
      !failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  if (data == nullptr) {
    return std::unexpected("input tensor has no data");
  }
  // Only a fresh tensor is cleared. A reused one still holds the previous frame, so the caller
  // must write every element.
  if (!reuse) {
    std::memset(data, 0, count * (session.fp16 ? sizeof(std::uint16_t) : sizeof(float)));
  }
  // The slot points into the tensor the session owns; it is no longer valid once a different frame
  // size replaces that tensor.
  return FrameSlot{.f16 = session.fp16, .data = data, .count = count};
}

// The states passed in are only read and remain the caller's, also when the step fails. New states
// are returned only after the callback has accepted the picture and all four have passed their
// checks.
std::expected<HiddenState, std::string> rvm_step(MatteSession& session, const HiddenState& states,
                                                 float downsample_ratio,
                                                 const OnOutputs& on_outputs) {
  if (!session.source_tensor) {
    return std::unexpected("input() was not called");
  }
  // Must come before states[0] to states[3] are used below.
  if (states.size() != 4) {
    return std::unexpected(fmt::format("{} recurrent states, expected 4", states.size()));
  }
  const auto api = onnx::api();
  if (!api) {
    return std::unexpected(api.error());
  }
  // Asking the engine for an output the model lacks fails the whole call with its own words;
  // the model's list says which one is missing.
  for (const char* name : kOutputNames) {
    if (std::ranges::find(session.output_names, name) == session.output_names.end()) {
      return std::unexpected(fmt::format("model has no output {}", name));
    }
  }
  onnx::MemoryInfo* memory_raw = nullptr;
  if (auto failed = onnx::take_error(
          **api, (*api)->create_cpu_memory_info(kArenaAllocator, kMemoryDefault, &memory_raw));
      !failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  const onnx::Owned<onnx::MemoryInfo> memory(memory_raw, {(*api)->release_memory_info});
  // The tensor made from this variable uses its memory in place and does not copy it, so the
  // variable has to live until the run has finished. The ratio is single precision even when the
  // frames are half precision.
  float ratio = downsample_ratio;
  constexpr std::int64_t kRatioShape[] = {1};
  onnx::Value* ratio_raw = nullptr;
  if (auto failed = onnx::take_error(
          **api, (*api)->create_tensor_with_data(memory_raw, &ratio, sizeof ratio, kRatioShape, 1,
                                                 onnx::kElementFloat, &ratio_raw));
      !failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  const auto ratio_value = onnx::own(**api, ratio_raw);

  // Same order as kInputNames: the frame, the four states, the ratio.
  const std::array<const onnx::Value*, 6> inputs = {session.source_tensor.get(),
                                                    states[0].get(),
                                                    states[1].get(),
                                                    states[2].get(),
                                                    states[3].get(),
                                                    ratio_value.get()};
  // Null entries ask the engine to allocate the outputs itself.
  std::array<onnx::Value*, 6> outputs{};
  const std::string failed = onnx::take_error(
      **api, (*api)->run(session.session.get(), nullptr, kInputNames.data(), inputs.data(),
                         inputs.size(), kOutputNames.data(), outputs.size(), outputs.data()));
  // Ownership is taken before the failure is looked at, so outputs that a failed run did fill in
  // are released as well. Null entries are harmless, because the deleter is not run for them.
  std::vector<onnx::Owned<onnx::Value>> owned;
  for (onnx::Value* output : outputs) {
    owned.push_back(onnx::own(**api, output));
  }
  if (!failed.empty()) {
    return std::unexpected(failed);
  }

  auto fgr = view_of(**api, outputs[0]);
  if (!fgr) {
    return std::unexpected(std::move(fgr.error()));
  }
  auto pha = view_of(**api, outputs[1]);
  if (!pha) {
    return std::unexpected(std::move(pha.error()));
  }
  // A text from the callback means it refused the outputs, and the step ends with that text as its
  // error. The views die with this function, so the callback must copy what it wants to keep.
  if (auto refused = on_outputs(*fgr, *pha)) {
    return std::unexpected(std::move(*refused));
  }

  // State k sits at output k + 1, after foreground and alpha: r1o is outputs[2] and r4o is
  // outputs[5].
  HiddenState next;
  for (std::size_t k = 1; k <= 4; ++k) {
    onnx::Value* value = outputs[k + 1];
    if (value == nullptr) {
      return std::unexpected(fmt::format("model has no output r{}o", k));
    }
    int kind = 0;
    if (auto kind_failed = onnx::take_error(**api, (*api)->value_type(value, &kind));
        !kind_failed.empty()) {
      return std::unexpected(std::move(kind_failed));
    }
    // Tested before tensor_facts, which asks for a tensor's shape; this way the message can name
    // the kind found.
    if (kind != onnx::kValueTensor) {
      return std::unexpected(fmt::format("r{}o has type {}", k, value_kind_name(kind)));
    }
    auto facts = tensor_facts(**api, value);
    if (!facts) {
      return std::unexpected(std::move(facts.error()));
    }
    // Only the number of dimensions is checked; their sizes depend on the frame and the ratio.
    if (facts->shape.size() != 4) {
      return std::unexpected(
          fmt::format("r{}o has type tensor of shape {}", k, shape_text(facts->shape)));
    }
    // Moves the tensor out of the vector so it survives this function. The next step can take it
    // as input without copying; foreground and alpha stay behind and are released.
    next.push_back(std::move(owned[k + 1]));
  }
  return next;
}

// Returns nothing on success and the reason as text otherwise. Both shapes are checked before
// either copy, so a refusal leaves the output pair as it was.
std::optional<std::string> copy_outputs(const TensorView& fgr, const TensorView& pha,
                                        std::uint32_t width, std::uint32_t height,
                                        OutputPair& out) {
  const std::size_t pixels = std::size_t{width} * height;
  // Widened to the type of the engine's dimensions, so the lists below compare without a narrowing
  // conversion.
  const std::int64_t w = width;
  const std::int64_t h = height;
  // Three colour planes against one for alpha: at 1920x1080 that is 6,220,800 elements here and
  // 2,073,600 below.
  if (!shape_is(fgr, {1, 3, h, w}, 3 * pixels)) {
    return fmt::format("fgr shape {}, expected [1,3,{},{}]", shape_text(fgr.shape), height, width);
  }
  if (!shape_is(pha, {1, 1, h, w}, pixels)) {
    return fmt::format("pha shape {}, expected [1,1,{},{}]", shape_text(pha.shape), height, width);
  }
  copy_view(fgr, out.fgr);
  copy_view(pha, out.pha);
  return std::nullopt;
}

}  // namespace zorvik::matte
