// The picture side of a render around its composition pass: the overlays planned and checked
// (files present, b-roll probed), the speaker cut out for b-roll that asks for it, the caption,
// hook and keyword layers built, and the composition's arguments: the body, the sound side's
// inputs, every picture input in its fixed order, the overlay graph, the maps and the encoders.
// The sound of the output is the sound side's (`ComposeSound`, final_encode.hpp): this pass only
// places it.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/job_context.hpp"
#include "core/jobs.hpp"
#include "matte/matte_job.hpp"
#include "render/edl_names.hpp"
#include "render/encoder_args.hpp"
#include "render/final_encode.hpp"
#include "render/looks.hpp"
#include "render/loudnorm.hpp"
#include "render/segments.hpp"
#include "render/timeline.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::render {

// A b-roll overlay as the render draws it.
struct BrollEntry {
  const Overlay* overlay = nullptr;
  std::filesystem::path file;  // resolved
  bool still = false;
  // The probed size when the file's pixels are not square.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pre_scale;
  std::optional<matte::MatteResult> matte;  // the speaker cut out of `matteOf`, once run
  // The probed container (`MediaInfo::format_name`): how its seek to `fileStart` is made.
  std::optional<std::string> format_name;
};

// The picture side of the render plan.
struct PicturePlan {
  ColourChains colour;
  std::vector<TransitionCut> transitions;
  std::vector<FreezeSpan> freezes;
  std::uint64_t body_frames = 0;
  std::vector<BrollEntry> broll;  // sorted by start, equal starts in list order
  std::vector<const Overlay*> captions;
  std::vector<const Overlay*> hooks;
  std::vector<const Overlay*> logos;
  std::vector<const Overlay*> keywords;

  std::size_t matte_count() const;
  // Whether the composition draws anything over the body (the bumpers aside).
  bool draws_over_body() const;
};

// Planning steps 8 to 10: every freeze card and overlay file present ("ไม่พบไฟล์ข้อความของจุดหยุด
// ภาพ: …", "ไม่พบไฟล์ของ overlay ที่ …: …", `invalid_edl`), overlays sorted by kind, each b-roll
// video probed (a failed probe only loses its pre-scale; a cancelled one ends the render).
// `cuts` and `total_frames` place the transitions and freezes.
core::Status plan_picture(const Edl& edl, const std::filesystem::path& project_dir,
                          const std::vector<std::uint64_t>& cuts, std::uint64_t total_frames,
                          const core::CancelFlag& cancel, PicturePlan& plan);

// Pass 4: the speaker matte of every b-roll with `matteOf`, in order, through the matting
// library, reporting "matte" into `share` of the job's bar ("กำลังตัดพื้นหลังผู้พูด k/m").
core::Status run_speaker_mattes(const Edl& edl, const std::filesystem::path& project_dir,
                                const core::JobContext& job, core::ProgressShare share,
                                PicturePlan& plan);

// The picture pad the composition's own graph leaves, "[vout]", when it draws anything over the
// body or joins bumpers to it (`bumpers`); none while the picture is the body's "0:v:0". The
// sound side (`ComposeSound`) is made for it.
std::optional<std::string> composed_picture_pad(const PicturePlan& picture, bool bumpers);

// Whether the composition copies the body's picture as it is: nothing drawn over it, no
// bumpers joined to it (`bumpers`) and neither an output quality nor a codec asked for.
// Otherwise the composition encodes the picture, and the cuts hand it theirs without loss.
bool composition_copies_picture(const PicturePlan& picture, bool bumpers, const OutputSpec& output);

// Everything else the composition's arguments depend on.
struct ComposeContext {
  const Edl* edl = nullptr;
  std::filesystem::path project_dir;
  std::filesystem::path work_dir;
  std::filesystem::path out;  // "picture.mp4" with a separate mix, else the temporary output
  EncoderSettings encoder;
  // The body's own sound (`ComposeSoundMode::body`): normalised when asked.
  bool loudnorm = true;
  std::optional<LoudnormMeasure> measure;
  core::CancelFlag cancel;
  // When set, the body's picture is drawn in the composition's own graph from the segments'
  // sources (inputs numbered from the one given, after every other input) and "base.mov" holds
  // only the body's sound.
  std::function<core::Result<BodyPicture>(std::size_t first_input)> body_picture;
};

// Builds the image layers (hook, keyword, caption, each a run of its own) and answers the
// composition's arguments: the body, the sound's inputs (numbered from 1, one input each), the
// picture inputs after them, the overlay graph and then the sound's statements, the maps, the
// encoders. With `ZV_RENDER_DEBUG` set, writes "COMPOSE ARGS: " and them as a JSON array to the
// standard error.
core::Result<std::vector<std::string>> compose_pass_args(const PicturePlan& picture,
                                                         const ComposeSound& sound,
                                                         const ComposeContext& context);

}  // namespace zorvik::render
