/*
 * Cuts out one still picture on the CPU by running a video matting model several times over the
 * same frame. The first function finds or downloads the model file, and its result is the input of
 * the second, which builds a session for that call alone and feeds the hidden states of each pass
 * into the next. The buffers are declared outside the loop and reused by the passes, and the last
 * pass supplies the pixels returned.
 */
#include "matte/still_matte.hpp"

#include "matte/frame_tensors.hpp"
#include "matte/model_files.hpp"
#include "matte/rvm_step.hpp"
#include "matte/session.hpp"

#include <fmt/format.h>

#include <cstring>
#include <span>
#include <utility>

namespace zorvik::matte {

core::Result<StillModel> still_matte_model(const std::function<void(double fraction)>& on_fraction,
                                           const core::CancelFlag& cancel) {
  matte_init_model_dir();
  const auto& spec = matte_model_for_gpu(false);
  auto path = matte_model_path(spec);
  if (!path) {
    return std::unexpected(std::move(path.error()));
  }
  // The record's size decides whether the file counts as installed, so a download happens only
  // when this check fails.
  if (!matte_model_installed(*path, spec.size)) {
    auto fetched = fetch_matte_model(spec, *path, on_fraction, cancel);
    if (!fetched) {
      return std::unexpected(std::move(fetched.error()));
    }
  }
  return StillModel{*path, matte_model_is_fp16(*path, spec.fp16)};
}

std::expected<std::vector<std::uint8_t>, std::string> matte_still_rgba(const StillModel& model,
                                                                       std::string_view frame,
                                                                       std::uint32_t width,
                                                                       std::uint32_t height,
                                                                       float ratio, int passes) {
  auto session = matte_build_session(model.path, DeviceMode::cpu, model.fp16);
  if (!session) {
    return std::unexpected(std::move(session.error()));
  }
  // Widened before multiplying, since 32 bits would overflow for large pictures: 40000×40000×3 is
  // 4.8 billion. A 1920×1080 frame has 6,220,800 values, one per byte.
  const std::size_t values = std::size_t{width} * height * 3;
  auto states = rvm_initial_states(**session);
  if (!states) {
    return std::unexpected(std::move(states.error()));
  }
  FrameTensorBuffer input;
  OutputPair outputs;
  std::vector<std::uint8_t> rgba;
  for (int pass = 0; pass < passes; ++pass) {
    // Checked inside the loop, so with zero passes nothing is checked or run and the result is an
    // empty vector.
    if (frame.size() != values) {
      return std::unexpected(fmt::format("frame is {} bytes, expected {}", frame.size(), values));
    }
    auto slot = rvm_frame_tensor(**session, width, height);
    if (!slot) {
      return std::unexpected(std::move(slot.error()));
    }
    // The copy below trusts this count: a smaller tensor would be written past its end.
    if (slot->count != values) {
      return std::unexpected(
          fmt::format("input buffer holds {} values, expected {}", slot->count, values));
    }
    // Takes the tensor's own element type, so the byte count copied below fits the slot for 16-bit
    // and 32-bit floats alike.
    input.assign(slot->f16, values);
    rgb24_to_planar(std::span(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()),
                    input);
    std::memcpy(slot->data, input.data(), input.bytes());
    // The views are valid only during the callback, so it copies both tensors into `outputs`
    // before the step returns.
    auto next =
        rvm_step(**session, *states, ratio, [&](const TensorView& fgr, const TensorView& pha) {
          return copy_outputs(fgr, pha, width, height, outputs);
        });
    if (!next) {
      return std::unexpected(std::move(next.error()));
    }
    // Replaced only after a successful step; the old states had to stay alive as its input until
    // then.
    states = std::move(*next);
    planar_to_rgba(outputs.fgr, outputs.pha, rgba);
  }
  return rgba;
}

}  // namespace zorvik::matte
