// The body of a render: each range cut by its own ffmpeg run into a picture file and a sound
// file exact to the frame and the sample ("seg_0000.mp4", "seg_0000.wav", ...), then the two
// series joined without re-encoding into "base.mov" through two concat lists.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "media/media_info.hpp"
#include "media/source_seek.hpp"
#include "render/edl_names.hpp"
#include "render/segment_outputs.hpp"
#include "storage/paths.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::render {

struct StabData;

// One range as the render cuts it.
struct Segment {
  std::size_t index = 0;
  const Range* range = nullptr;            // the list's range; the list outlives the render
  std::filesystem::path source;            // resolved
  const media::MediaInfo* info = nullptr;  // the probe of `source`, kept by the plan
  bool still = false;
  double start = 0;  // source seconds; 0 for a still image
  std::uint32_t frames = 0;
  std::uint64_t samples = 0;
  double length = 0;  // frames ÷ the snapped output rate
  double reach = 0;   // length + 0.5: how long the silence, a frame image and stabilisation last
};

// "seg_" + index (at least four digits) + extension (".mp4", ".wav").
std::string segment_file_name(std::size_t index, std::string_view extension);

// A crop rectangle fitted to a source of `width`×`height`: even, inside the picture, at least
// 16×16; none when it cannot be (a side under 16, a value that is not finite).
struct PixelBox {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  bool operator==(const PixelBox&) const = default;
};
std::optional<PixelBox> fit_crop(const PxRect& crop, std::uint32_t width, std::uint32_t height);

// The screen rectangle of a range inside a frame image, on even pixels inside the output.
PixelBox fit_screen(const PxRect& screen, std::uint32_t width, std::uint32_t height);

// The seek of a video segment's source (`media::source_seek` of its start and container); none
// for a still image.
media::SourceSeek segment_seek(const Segment& segment);

// Whether the segment reads on to its source's end, where the last frame is held.
bool segment_holds_end(const Segment& segment);

// The sound input of a segment: "[1:a]" (a generated silence input) for a still image, a source
// without sound or a muted range; otherwise the source's sound from the start on (the input is
// read from the keyframe before it, or a lead earlier: "[0:a:0]atrim=start=<offset>,", the
// offset 0 written "0"), then "volume=<g>," for a gain below 1.
std::string segment_audio_label(const Segment& segment);

// The frames of a cut's picture file and the samples of its sound file, as written.
struct CutCounts {
  std::uint64_t frames = 0;
  std::uint64_t samples = 0;
};

// The sample count of a 16-bit stereo WAV file from its data chunk's header; none when the file
// cannot be read or holds no such chunk.
std::optional<std::uint64_t> wav_sample_count(const std::filesystem::path& file);

// Everything the cut of one segment depends on besides the segment itself.
struct SegmentCutContext {
  std::filesystem::path project_dir;
  std::filesystem::path work_dir;
  const Edl* edl = nullptr;
  RenderQuality quality = RenderQuality::final;
  std::string colour_chain;  // empty: none
  bool has_zscale = false;
  const StabData* stab = nullptr;     // the range's source's stabilisation track, when it has one
  std::uint32_t encoder_threads = 0;  // the picture encoder's threads; 0: ffmpeg's own choice
  CutPicture picture = CutPicture::encoded;
};

// How many cuts of a list of `segments` run at once on `cores` processors: one per processor,
// never more than there are segments, at least one.
std::size_t cut_children(std::size_t segments, std::size_t cores);

// The encoder threads of cut `index`: the cuts are taken as if in waves of one per processor,
// and each cut of a wave gets the processors of its wave shared out, those an even share leaves
// going to its first cuts so that none stays idle (and the last, smaller wave of a long list
// gets more each). A function of the list and the machine only, never of how
// many children happen to run: the same segment gets the same arguments, and so the same bytes,
// however its render is scheduled. 0 (ffmpeg's own choice) for a lone cut.
std::uint32_t cut_encoder_threads(std::size_t index, std::size_t segments, std::size_t cores);

// Whether the range's source picture is larger than 1080p (1920 x 1080 pixels): such a range
// drawn inside the composition decodes with more threads, and fewer of them fit its graph.
bool above_1080p(const Segment& segment);

// The arguments of the cut (after nothing: they begin with `ffmpeg_base_args`). A range in a
// frame image whose image is missing is `not_found`; a stabilisation command file that cannot be
// written is `io`.
core::Result<std::vector<std::string>> segment_cut_args(const Segment& segment,
                                                        const SegmentCutContext& context);

// After a cut has run: its files hold exactly the frames (when it wrote a picture) and the
// samples it was asked for, else the render fails with the counts found (`ffmpeg_failed`, named
// by the range's number): a source that decodes no picture for the range, or too little, is not
// joined as if it had.
core::Status check_cut_files(const Segment& segment, const SegmentCutContext& context,
                             const core::CancelFlag& cancel);

// The body's picture drawn inside the composition: per segment its source input (and its frame
// image), its picture chain exactly its frames long, and all of them joined on the frame grid
// into "[body_cuts]", as the cuts and their join would give it without loss. The inputs are
// numbered from `first_input`; `contexts` holds one context per segment. A missing frame image or a
// stabilisation command file that cannot be written fails as the segment's cut would.
struct BodyPicture {
  std::vector<std::string> inputs;  // each input's own options and its door, in order
  std::string graph;                // ending in "[body_cuts]"
  std::size_t input_count = 0;
};
core::Result<BodyPicture> body_picture_graph(const std::vector<Segment>& segments,
                                             const std::vector<SegmentCutContext>& contexts,
                                             std::size_t first_input);

// The join of the sound files alone into `base` (the picture drawn in the composition).
std::vector<std::string> sound_join_args(const std::filesystem::path& sound_list,
                                         const std::filesystem::path& base);

// The most bytes one picture of `width`×`height` written without loss can take: pure noise, the
// worst case, takes 1.57 times its raw 4:2:0 size at 1080p (1.61 at 160×90, where the headers
// weigh more), so 1.7 times.
std::uint64_t lossless_frame_bound(std::uint32_t width, std::uint32_t height);

// The work folder's bytes that cuts written without loss need at most: every picture once in
// "base.mov" (each cut's picture is removed once the join has passed it) with the two largest cuts
// still beside it, and the 16-bit stereo sound (`samples`) twice, in the cuts and in the join.
// `largest` is the frame count of the longest segment. Real footage takes a fraction of this
// (talking heads about a seventh, heavy noise most of it), so it is never asked for up front:
// the cuts are measured as they write (`CutRoom`).
std::uint64_t lossless_cut_bytes(std::uint64_t frames, std::uint64_t largest, std::uint32_t width,
                                 std::uint32_t height, std::uint64_t samples);

// What the side-by-side cuts without loss need free before they start: one cut of the `largest`
// frames at its worst, its sound, and the reserve the cuts stop at.
std::uint64_t lossless_start_bytes(std::uint64_t largest, std::uint32_t width, std::uint32_t height,
                                   std::uint64_t largest_samples);

// The volume's free bytes under which the cuts and their join stop rather than fill it: 512 MiB.
inline constexpr std::uint64_t kCutRoomReserveBytes = 512ULL << 20;

// The room the cuts without loss and their join take, measured while they write: each run's
// watch asks `check`, which, once the volume holds less than the reserve, stops the run with
// `disk_full` and the usual text, the need given as what has been used so far projected over the
// whole body and the free space as it was at the start. Thread-safe.
class CutRoom {
 public:
  using FreeReader = std::function<storage::FreeSpace()>;
  CutRoom(FreeReader free, double body_seconds);

  // The output seconds segment `index` has written so far (its progress).
  void written(std::size_t index, double seconds);
  std::optional<core::AppError> check();

 private:
  FreeReader free_;
  double body_seconds_;
  storage::FreeSpace start_;
  std::mutex mutex_;
  std::vector<double> seconds_;
};

// The memory one cut takes at most, from the sizes of its source and output pictures and the
// threads its decoder and encoder run: each thread holds a few frames (a 4K source decoded on one
// thread took 132 MB, with ffmpeg's own choice of threads on 15 processors 530 MB).
std::uint64_t cut_memory_bytes(std::uint32_t source_width, std::uint32_t source_height,
                               std::uint32_t width, std::uint32_t height, std::uint32_t threads);

// The memory the composition takes when it draws `segments` itself at an output of
// `width`×`height`: every range's decoder is open for the whole run (two threads each, four above
// 1080p), holding about 17 source pictures, its chain about 11 output pictures, and the encoder
// and the rest about 320 output pictures. Fitted to measured peaks at 1080×1920 output: 1080p
// sources 12 ranges 1,886-2,000 MiB, 24 ranges 2,904-2,974 MiB; 4K sources 12 ranges
// 3,687-3,793 MiB.
std::uint64_t composition_memory_bytes(const std::vector<Segment>& segments, std::uint32_t width,
                                       std::uint32_t height);

// The most the composition may take drawing the ranges itself: 1,900 MiB when no source is above
// 1080p, 2,900 MiB otherwise (under the 2 GB and 3 GB a laptop gives it); above that the ranges
// are cut side by side without loss first.
std::uint64_t composition_memory_goal(const std::vector<Segment>& segments);

// How many cuts run at once when `available` bytes of memory are free (none: unknown) and one
// takes `per_cut`: `cut_children`, and no more than three quarters of the memory hold, at least
// one.
std::size_t cut_children(std::size_t segments, std::size_t cores,
                         std::optional<std::uint64_t> available, std::uint64_t per_cut);

// Refuses, before anything is written, a work folder whose volume has fewer than `needed` bytes
// free: `disk_full`, "พื้นที่ว่างในเครื่องไม่พอสำหรับไฟล์ชั่วคราวของการตัดต่อ ..." (both figures in GiB). A
// volume whose free space cannot be read is let through (the passes report a full disk themselves).
core::Status require_work_space(const std::filesystem::path& work_dir, std::uint64_t needed);

// "segments.ffconcat": the header, then per segment its picture file and its length (six
// decimals), so the join keeps each segment's exact duration.
std::string picture_list_text(const std::vector<std::filesystem::path>& pictures,
                              const std::vector<double>& lengths);

// "sound.ffconcat": the header and the sound files.
std::string sound_list_text(const std::vector<std::filesystem::path>& sounds);

// The join run: both lists read by the concat demuxer, picture and sound copied into `base`.
std::vector<std::string> join_args(const std::filesystem::path& picture_list,
                                   const std::filesystem::path& sound_list,
                                   const std::filesystem::path& base);

}  // namespace zorvik::render
