/*
 * Turns one source's speech audio into a saved transcript by running a whisper.cpp command-line
 * engine as a child process. transcribe_local leads the way: it tries the cached transcript,
 * checks memory and the model file, runs the engine or its fallback, then parses the JSON, trims
 * words at silences and saves the result with the run's figures. While the child runs, its stderr
 * lines give the progress, the backend's name and a bounded tail for error details. Digest checks
 * of models and engine packs share one process-wide, mutex-guarded map of answers, and compare
 * against records that the marker functions write.
 */
#include "stt/local_run.hpp"

#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/breadcrumbs.hpp"
#include "core/json.hpp"
#include "core/number_text.hpp"
#include "core/read_file.hpp"
#include "core/sha256.hpp"
#include "core/subprocess.hpp"
#include "core/try.hpp"
#include "core/write_atomic.hpp"
#include "media/analysis_source.hpp"
#include "media/source_entry.hpp"
#include "media/source_manifest.hpp"
#include "stt/memory_check.hpp"
#include "stt/transcript_cache.hpp"
#include "stt/whisper_output.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <sstream>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;

// One byte past 48 KiB (49,152 + 1), so a tail is cut only once it has outgrown 48 KiB. The
// distance down to kTailKeep spares a cut at every further line.
constexpr std::size_t kTailLimit = 49'153;
constexpr std::size_t kTailKeep = 32'768;
constexpr std::string_view kModelMarkerSuffix = ".sha256";
// The engine's JSON of hours of speech, every token with its times and probability.
constexpr std::uint64_t kMaxWhisperOutputBytes = 512ull * 1024 * 1024;
// The run's figures, a digest marker, a pack's list of digests.
constexpr std::uint64_t kMaxSttRecordBytes = 1024 * 1024;

// round_to(12.3456, 0.01) rounds 1234.56 to 1235 and gives 12.35; the step must not be 0.
double round_to(double value, double step) {
  return std::round(value / step) * step;
}

// Keeps the last 32 KiB once the tail reaches 48 KiB, cut forward to a character boundary.
void append_tail(std::string& tail, std::string_view line) {
  tail.append(line);
  tail.push_back('\n');
  if (tail.size() >= kTailLimit) {
    // With 50,000 bytes the cut starts at 17,232 and leaves 32,768. Bytes of the form 10xxxxxx
    // continue a UTF-8 character, so the cut moves past them and the tail does not begin in the
    // middle of one.
    std::size_t cut = tail.size() - kTailKeep;
    while (cut < tail.size() && (static_cast<unsigned char>(tail[cut]) & 0xC0) == 0x80) {
      ++cut;
    }
    tail.erase(0, cut);
  }
}

// Reads the figure out of a line such as "progress =  42%": blanks after the label are skipped,
// digits and dots are taken up to the "%", and 42 comes back. A line without the label, or a
// figure that does not parse or lies outside 0 to 100, gives none.
std::optional<double> progress_percent(std::string_view line) {
  constexpr std::string_view kLabel = "progress =";
  const auto at = line.find(kLabel);
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = line.substr(at + kLabel.size());
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
    rest.remove_prefix(1);
  }
  std::size_t n = 0;
  while (n < rest.size() && ((rest[n] >= '0' && rest[n] <= '9') || rest[n] == '.')) {
    ++n;
  }
  const auto value = core::parse_whole_double(rest.substr(0, n));
  if (!value || *value < 0 || *value > 100) {
    return std::nullopt;
  }
  return value;
}

// Takes the word after "using " when " backend" follows somewhere behind it: "using CUDA0 backend"
// gives "CUDA0". A line with "using " but no " backend" gives none.
std::optional<std::string> backend_candidate(std::string_view line) {
  if (line.find("no GPU found") != std::string_view::npos) {
    return "CPU";
  }
  constexpr std::string_view kUsing = "using ";
  const auto at = line.find(kUsing);
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view rest = line.substr(at + kUsing.size());
  if (rest.find(" backend") == std::string_view::npos) {
    return std::nullopt;
  }
  const auto begin = rest.find_first_not_of(" \t");
  if (begin == std::string_view::npos) {
    return std::nullopt;
  }
  const auto end = rest.find_first_of(" \t", begin);
  return std::string(rest.substr(begin, end == std::string_view::npos ? end : end - begin));
}

// Sorts a failed run by phrases in the engine's stderr, compared in lower case. The model phrases
// come first, so a tail with both kinds becomes model_corrupt, the code that keeps
// run_local_engine from trying the fallback; the other two codes let it go on.
core::AppError failed_run_error(int exit_code, const std::string& tail) {
  const std::string lower = core::ascii_lower(tail);
  const std::string detail = fmt::format("exit Some({})\n{}", exit_code, tail);
  if (lower.find("failed to load model") != std::string::npos ||
      lower.find("invalid model") != std::string::npos ||
      lower.find("bad magic") != std::string::npos) {
    return model_corrupt_error(detail);
  }
  if (lower.find("out of memory") != std::string::npos ||
      lower.find("failed to allocate") != std::string::npos) {
    return core::error_with_detail(
        core::app_error_new("out_of_memory",
                            "หน่วยความจำไม่พอสำหรับโมเดลนี้ ลองใช้โมเดลที่เล็กกว่า หรือปิดโปรแกรมอื่นก่อน"),
        detail);
  }
  return core::error_with_detail(
      core::app_error_new("whisper_failed", "ถอดเสียงด้วย Whisper ไม่สำเร็จ"), detail);
}

// Files already checked in this process, by path, size and modification time.
struct VerifiedKey {
  std::string path;
  std::uintmax_t size = 0;
  std::int64_t mtime = 0;
  // The ordering makes the struct usable as a map key. A changed size or time makes a different
  // key, so the file is hashed anew and the old entry is no longer found.
  auto operator<=>(const VerifiedKey&) const = default;
};

// None when the size or time cannot be read, as for a missing file; digest_matches answers false
// then and stores nothing.
std::optional<VerifiedKey> key_of(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) {
    return std::nullopt;
  }
  const auto mtime = fs::last_write_time(path, error);
  if (error) {
    return std::nullopt;
  }
  return VerifiedKey{path.string(), size,
                     static_cast<std::int64_t>(mtime.time_since_epoch().count())};
}

std::mutex& verified_lock() {
  static std::mutex lock;
  return lock;
}
std::map<VerifiedKey, bool>& verified_files() {
  static std::map<VerifiedKey, bool> files;
  return files;
}

// True when the file's digest is `expected`, hashed at most once per process and file state;
// nothing when `cancel` stopped the hashing (and nothing is remembered then).
std::optional<bool> digest_matches(const fs::path& path, std::string_view expected,
                                   const core::CancelFlag& cancel = core::CancelFlag()) {
  // Taken before the hashing, so if the file is rewritten meanwhile, the answer is stored under
  // the old state and the new size or time asks for a fresh hash.
  const auto key = key_of(path);
  if (!key) {
    return false;
  }
  {
    // The lock covers just the lookup and is released before the slow hashing. Two threads may
    // therefore hash the same file at once, and each stores its answer.
    const std::lock_guard lock(verified_lock());
    if (const auto found = verified_files().find(*key); found != verified_files().end()) {
      return found->second;
    }
  }
  const auto digest = core::sha256_file_hex(path, cancel);
  // Asked before the digest is looked at, as a stopped hash could otherwise pass for a mismatch
  // and be remembered as one for the rest of the process.
  if (cancel.is_set()) {
    return std::nullopt;
  }
  const bool ok = digest && core::ascii_equal_nocase(*digest, expected);
  const std::lock_guard lock(verified_lock());
  verified_files()[*key] = ok;
  return ok;
}

// A failed read gives the same empty text as an empty file; verify_model_file takes both as "no
// record".
std::string trimmed_file(const fs::path& path) {
  return std::string(
      core::trim_ascii_space(core::read_file(path, kMaxSttRecordBytes).value_or("")));
}

// A speed of 2.5 is told as 2.5 times faster than the clip's length, while 0.5 is turned over into
// 1 / 0.5 = 2.0 times that length. A speed of 0, used when no time was measured, gives an empty
// text.
std::string speed_text(double speed) {
  if (speed >= 1) {
    return fmt::format("เร็วกว่าความยาวคลิป {:.1f} เท่า", speed);
  }
  if (speed > 0) {
    return fmt::format("ใช้เวลาประมาณ {:.1f} เท่าของความยาวคลิป", 1.0 / speed);
  }
  return "";
}

// A key the run always writes, as a text or null.
core::record::Read<std::optional<std::string>> read_text_or_null(const nlohmann::json& value) {
  if (value.is_null()) {
    return std::nullopt;
  }
  return TRY(core::record::read_string(value));
}

}  // namespace

// run_local_engine compares this code by its text, so renaming it here alone would make the
// fallback engine run with the same corrupt model.
core::AppError model_corrupt_error(std::string detail) {
  return core::error_with_detail(
      core::app_error_new("model_corrupt", "ไฟล์โมเดล Whisper เสียหาย ลบแล้วดาวน์โหลดใหม่ที่หน้าตั้งค่า"),
      std::move(detail));
}

// Also returned when a pack fails its digest check, so a changed pack leads the user to the same
// download as a missing one.
core::AppError whisper_missing_error(std::string detail) {
  return core::error_with_detail(
      core::app_error_new("whisper_missing",
                          "ไม่พบตัวถอดเสียง Whisper ในเครื่อง ดาวน์โหลดตัวถอดเสียงที่หน้าตั้งค่า "
                          "หรือติดตั้งแอปใหม่อีกครั้ง"),
      std::move(detail));
}

core::AppError no_model_error() {
  return core::app_error_new("no_model", "ยังไม่ได้ดาวน์โหลดโมเดล Whisper ดาวน์โหลดได้ที่หน้าตั้งค่า");
}

// None stands for automatic detection, which whisper_arguments passes on as "auto". " TH " gives
// "th"; "Auto" and blank text give none.
std::optional<std::string> normalize_language(const std::optional<std::string>& language) {
  if (!language) {
    return "th";
  }
  std::string value = core::ascii_lower(core::trim_unicode(*language));
  if (value.empty() || value == "auto") {
    return std::nullopt;
  }
  return value;
}

// -of takes the path without its extension, as the engine adds ".json" itself, and -pp makes it
// print the progress lines that progress_percent reads. A thread count of 0 becomes 1.
std::vector<std::string> whisper_arguments(const WhisperRun& run) {
  std::vector<std::string> args = {"-m",
                                   run.model.string(),
                                   "-f",
                                   run.audio.string(),
                                   "-l",
                                   run.language.value_or("auto"),
                                   "-t",
                                   std::to_string(std::max(1u, run.threads)),
                                   "-ojf",
                                   "-of",
                                   run.output_base.string(),
                                   "-pp"};
  // -nfa turns flash attention off, because whisper.cpp does not support DTW token timestamps
  // together with it.
  if (run.dtw_preset) {
    args.insert(args.end(), {"-nfa", "-dtw", *run.dtw_preset});
  }
  if (run.no_gpu) {
    args.emplace_back("-ng");
  }
  if (run.prompt && !run.prompt->empty()) {
    args.insert(args.end(), {"--prompt", *run.prompt});
  }
  return args;
}

core::Result<WhisperOutput> run_whisper_cli(const WhisperRun& run, const core::JobContext& job) {
  // Appending keeps a base name with a dot whole: "a.b" becomes "a.b.json", the name the engine
  // writes, where replacing the extension would give "a.json".
  fs::path output = run.output_base;
  output += ".json";
  std::error_code ignored;
  // A result left by an earlier run would otherwise be read as this one's if the engine ended with
  // code 0 but wrote nothing.
  fs::remove(output, ignored);

  // The stderr callback refers to tail and backend, so both are declared before the child and
  // outlive it.
  std::string tail;
  std::optional<std::string> backend;
  core::SubprocessOptions options;
  options.program = run.engine.string();
  options.args = whisper_arguments(run);
  options.working_folder = run.engine.parent_path();
  options.background_priority = true;
  options.cancel = job.cancel;
  options.kill_grace = std::chrono::milliseconds(0);
  options.stderr_options = core::OutputOptions::lines([&](std::string_view line) {
    // The engine's percentage is laid over 5 to 95 of the job: 42% reports 5 + 90 * 0.42 = 42.8.
    // The prepare step reports 2 before it and the parse step 96 after it.
    if (const auto pct = progress_percent(line)) {
      job.progress.report("transcribe", 5 + 90 * std::min(1.0, *pct / 100),
                          fmt::format("กำลังถอดเสียงในเครื่อง {:.0f}%", *pct));
    }
    // The first name other than "CPU" stays, while "CPU" gives way to a later one: "no GPU found"
    // followed by "using BLAS backend" ends as "BLAS".
    if (auto candidate = backend_candidate(line); candidate && (!backend || *backend == "CPU")) {
      backend = std::move(candidate);
    }
    append_tail(tail, line);
  });
  // The clock runs from before the start until the output has been read, so wall_secs includes the
  // engine's loading of the model.
  const auto started = std::chrono::steady_clock::now();
  auto child = core::Subprocess::start(std::move(options));
  if (!child) {
    return std::unexpected(whisper_missing_error(
        fmt::format("{}: {}", run.engine.string(), child.error().error.message())));
  }
  const auto& result = child->wait();
  // Looked at before the exit code, as a child stopped by a cancel would otherwise be reported as
  // a failed run. The flag itself is asked too, for a cancel that arrives while the child is
  // ending by itself.
  if (result.cancelled || job.cancel.is_set()) {
    fs::remove(output, ignored);
    return std::unexpected(core::cancelled_error());
  }
  if (result.exit_code != 0 || result.killed) {
    fs::remove(output, ignored);
    return std::unexpected(failed_run_error(result.exit_code, tail));
  }
  auto bytes = core::read_file(output, kMaxWhisperOutputBytes);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // An exit code of 0 is not enough: without a readable JSON file the run still fails, with the
  // tail as its detail.
  if (!bytes) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("whisper_failed", "Whisper ไม่ได้ส่งผลถอดเสียงกลับมา"),
        fmt::format("{}\n{}", bytes.error().message(), tail)));
  }
  return WhisperOutput{std::move(*bytes), std::move(backend), wall};
}

void trim_words_at_silences(std::vector<Word>& words, const std::vector<SilenceSpan>& silences) {
  for (auto& word : words) {
    if (word.type == "spacing") {
      continue;
    }
    for (const auto& silence : silences) {
      const double s = silence.start;
      const double e = silence.end;
      // Passes over empty and reversed spans; written as a negation, the test also drops a span
      // with a NaN edge.
      if (!(s < e)) {
        continue;
      }
      // A silence at 1.80-2.50 cuts a word at 1.00-2.00 down to 1.00-1.80, and moves a word at
      // 2.30-3.00, which begins inside it, to 2.50-3.00. Either move is made only when at least
      // 0.05 s of the word remains, so no word is trimmed away. Edges are rounded to milliseconds,
      // and the next silence is compared with the edges already moved.
      if (word.start < s && s - word.start >= 0.05 && s < word.end) {
        word.end = std::round(s * 1000) / 1000;
      } else if (s <= word.start && word.start < e && e < word.end && word.end - e >= 0.05) {
        word.start = std::round(e * 1000) / 1000;
      }
    }
  }
}

const core::record::Table& RunStats::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&RunStats::model>("model"),
      record::required<&RunStats::audio_secs>("audioSecs"),
      record::required<&RunStats::wall_secs>("wallSecs"),
      record::required<&RunStats::speed>("speed"),
      record::required<&RunStats::backend, read_text_or_null>("backend"),
      record::required<&RunStats::threads>("threads"),
      record::required<&RunStats::engine_source>("engineSource"),
  };
  // Static, as the caller gets a reference that must stay valid after the return.
  static constexpr record::Table kTable{"SttRunStats", kFields};
  return kTable;
}

std::optional<RunStats> read_run_stats(const fs::path& stt_folder) {
  const auto text = core::read_file(stt_folder / "last-run.json", kMaxSttRecordBytes);
  if (!text) {
    return std::nullopt;
  }
  auto stats = core::record::read_text<RunStats>(*text);
  if (!stats) {
    return std::nullopt;
  }
  return std::move(*stats);
}

// The suffix goes after the whole name: "model.bin" gets "model.bin.sha256". A failed write is
// ignored, since verify_model_file then finds no record and writes one after its next successful
// check.
void write_model_marker(const fs::path& model_path, std::string_view sha256) {
  fs::path marker = model_path;
  marker += kModelMarkerSuffix;
  (void)core::write_atomic(marker, core::ascii_lower(sha256));
}

core::Status verify_model_file(const fs::path& model_path, const ModelSpec& model,
                               const core::CancelFlag& cancel) {
  fs::path marker = model_path;
  marker += kModelMarkerSuffix;
  const std::string recorded = trimmed_file(marker);
  // A record that names another digest than the pinned one is no record of ours.
  if (!recorded.empty() && !core::ascii_equal_nocase(recorded, model.sha256)) {
    return std::unexpected(model_corrupt_error("install record differs from the pinned digest"));
  }
  const auto matches = digest_matches(model_path, model.sha256, cancel);
  // None must stay apart from false: a cancel reported as model_corrupt would tell the user to
  // delete a model that was never found to differ.
  if (!matches) {
    return std::unexpected(core::cancelled_error());
  }
  if (!*matches) {
    return std::unexpected(model_corrupt_error(
        fmt::format("{}: sha256 differs from {}", model_path.string(), model.sha256)));
  }
  // Reached only after the digest has matched, so the record written here describes a checked
  // file.
  if (recorded.empty()) {
    write_model_marker(model_path, model.sha256);
  }
  return {};
}

core::Status write_engine_marker(const fs::path& pack_folder) {
  std::string lines;
  std::error_code error;
  std::vector<fs::path> files;
  // Opening the folder and stepping through it report into `error` instead of throwing, and the
  // test after the loop catches both. Subfolders are not entered, and the record is left out
  // because it cannot contain its own digest.
  for (fs::directory_iterator it(pack_folder, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file() && it->path().filename() != kEngineRecordName) {
      files.push_back(it->path());
    }
  }
  if (error) {
    return std::unexpected(core::app_error_io("ติดตั้งตัวถอดเสียง", error));
  }
  // Directory order is unspecified; sorting gives the same record for the same files.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // One unreadable file fails the whole call before anything is written, so no partial record
    // replaces an earlier one.
    const auto digest = core::sha256_file_hex(file);
    if (!digest) {
      return std::unexpected(core::app_error_io("ติดตั้งตัวถอดเสียง", "cannot read " + file.string()));
    }
    // Digest, two spaces, bare file name: verify_engine splits its lines at exactly this gap, so
    // the two must change together.
    lines += *digest + "  " + file.filename().string() + "\n";
  }
  return core::write_atomic(pack_folder / kEngineRecordName, lines);
}

core::Status verify_engine(const WhisperLocation& location) {
  if (location.source != "cpu-pack" && location.source != "gpu-pack") {
    return {};
  }
  const fs::path folder = location.path.parent_path();
  const auto text = core::read_file(folder / kEngineRecordName, kMaxSttRecordBytes);
  if (!text) {
    return std::unexpected(whisper_missing_error("the engine pack has no install record"));
  }
  std::istringstream lines(*text);
  std::string line;
  bool engine_listed = false;
  while (std::getline(lines, line)) {
    // "ab12  main.exe" splits into "ab12" and "main.exe". The first pair of spaces is the
    // separator, so a name may itself contain spaces; a line without a pair is passed over.
    const auto gap = line.find("  ");
    if (gap == std::string::npos) {
      continue;
    }
    const std::string digest = line.substr(0, gap);
    const std::string name = line.substr(gap + 2);
    // write_engine_marker records bare names from the pack folder itself, so an empty name or one
    // with a "/" is not an entry of its making.
    if (name.empty() || name.find('/') != std::string::npos) {
      continue;
    }
    // Matching digests alone do not suffice: a record that leaves out the engine's own file would
    // pass without that file having been compared, so its name has to turn up too.
    engine_listed = engine_listed || name == location.path.filename().string();
    // A listed file that is gone gives false as well, so a pack that has lost one of its recorded
    // files is refused.
    if (!digest_matches(folder / name, digest).value_or(false)) {
      return std::unexpected(
          whisper_missing_error(fmt::format("{} changed since it was installed", name)));
    }
  }
  if (!engine_listed) {
    return std::unexpected(whisper_missing_error("the engine is not in the pack's install record"));
  }
  return {};
}

namespace {

// Refuses a run the machine cannot make: no model file, too little memory, a model that is not
// the one installed.
core::Status check_local_run(const LocalPlan& plan, const core::JobContext& job) {
  std::error_code error;
  if (!fs::is_regular_file(plan.model_path, error)) {
    return std::unexpected(no_model_error());
  }
  // Comes before the digest check, so a model too large for the memory is refused without being
  // hashed first.
  TRY(check_memory_for_model(plan.model.size_bytes, read_memory_status()));
  // Before the model check: the first run of a process hashes the whole model, which takes a
  // while for a file of a gigabyte or more.
  job.progress.report("prepare", 2, "กำลังโหลดโมเดล Whisper");
  TRY(verify_model_file(plan.model_path, plan.model, job.cancel));
  return {};
}

// The engine's output, and which engine made it.
struct LocalEngineRun {
  WhisperOutput output;
  // Points into the plan, at its location or the fallback, and is valid only as long as that
  // LocalPlan lives.
  const WhisperLocation* used = nullptr;
};

// Runs the chosen engine and, when it fails, its fall-back; a corrupt model or a cancel ends the
// run at once, as neither engine could do better.
core::Result<LocalEngineRun> run_local_engine(const LocalPlan& plan,
                                              const media::ImportedSource& source,
                                              const fs::path& output_base,
                                              const std::optional<std::string>& language,
                                              const core::JobContext& job) {
  std::vector<const WhisperLocation*> attempts = {&plan.location};
  // A fallback at the same path would only repeat the attempt that just failed.
  if (plan.location.fallback && plan.location.fallback->path != plan.location.path) {
    attempts.push_back(plan.location.fallback.get());
  }
  core::AppError last_error;
  for (const auto* attempt : attempts) {
    core::add_breadcrumb(fmt::format("stt local: model {} useGpu {} engine {}", plan.model.id,
                                     plan.use_gpu, attempt->source));
    WhisperRun run{.engine = attempt->path,
                   .source = attempt->source,
                   .backend = attempt->backend,
                   .model = plan.model_path,
                   .audio = source.audio,
                   .output_base = output_base,
                   .dtw_preset = plan.model.dtw_preset,
                   .language = language,
                   .prompt = plan.prompt,
                   .threads = plan.threads,
                   .no_gpu = !plan.use_gpu};
    core::Result<WhisperOutput> result;
    // Asked again before each attempt, so a cancel between two engines does not start the second.
    // An engine that fails its digest check is not run, but its error code lets the loop go on to
    // the fallback.
    if (auto cancelled = core::check_cancelled(job.cancel); !cancelled) {
      result = std::unexpected(cancelled.error());
    } else if (auto engine_ok = verify_engine(*attempt); !engine_ok) {
      result = std::unexpected(engine_ok.error());
    } else {
      result = run_whisper_cli(run, job);
    }
    if (result) {
      return LocalEngineRun{.output = std::move(*result), .used = attempt};
    }
    const std::string_view code = result.error().code;
    if (code == "model_corrupt" || code == "cancelled") {
      return std::unexpected(result.error());
    }
    // When both attempts fail, the caller gets the fallback's error, as the first one is
    // overwritten here.
    last_error = std::move(result.error());
  }
  return std::unexpected(last_error);
}

// The engine's words, their ends held back from the silences that follow them.
core::Result<Transcript> transcript_from_output(const LocalPlan& plan,
                                                const media::ImportedSource& source,
                                                const WhisperOutput& output,
                                                const std::optional<std::string>& language,
                                                const std::string& label,
                                                const core::JobContext& job) {
  const double duration = source.manifest.info.duration;
  job.progress.report("parse", 96, "กำลังแบ่งคำ");
  WhisperParse parsed = TRY(parse_whisper_output(output.json_bytes, duration));
  const auto silences = detect_silences(source.audio, job.cancel);
  // Trimming skips the entries of type "spacing", so fit_spacing_words must run after it, once the
  // edges of the spoken words are final.
  trim_words_at_silences(parsed.words, silences);
  fit_spacing_words(parsed.words);

  Transcript transcript;
  transcript.words = std::move(parsed.words);
  // The language in the engine's output wins over the requested one; both may be none.
  transcript.language = parsed.language ? parsed.language : language;
  transcript.duration = duration;
  transcript.text = std::move(parsed.text);
  transcript.model = label;
  transcript.chunks = 1;
  transcript.prompt = plan.prompt;
  return transcript;
}

// The run's figures for the settings screen; a failed write is not the run's failure.
void write_run_stats(const LocalPlan& plan, const LocalEngineRun& engine, const std::string& label,
                     double duration) {
  // 600 s of audio in 240 s gives a speed of 2.5, kept to one decimal, and a wall time of 0 gives
  // 0 instead of a division by zero. The recorded source is that of the engine which made the
  // output, so it shows when the fallback was used.
  const double wall = engine.output.wall_secs;
  RunStats stats{.model = label,
                 .audio_secs = duration,
                 .wall_secs = round_to(wall, 0.01),
                 .speed = wall > 0 ? std::round(duration / wall * 10) / 10 : 0,
                 .backend = engine.output.backend,
                 .threads = plan.threads,
                 .engine_source = engine.used->source};
  (void)core::write_file_replace(plan.stt_folder / "last-run.json",
                                 core::to_pretty(core::record::write(stats)));
}

}  // namespace

core::Result<Transcript> transcribe_local(const LocalPlan& plan, const fs::path& project_folder,
                                          std::string_view hash,
                                          const std::optional<std::string>& language, bool force,
                                          const core::JobContext& job) {
  // Everything of the run is written into the source's folder (the engine's output, the
  // transcript and its archive), so it must not lead out of the project.
  const fs::path folder = TRY(media::analysis_source_folder(project_folder, hash));
  // The same text goes to the cache lookup and into transcript.model, so both must keep one form.
  const std::string label = "whisper-" + plan.model.id;
  if (!force) {
    // Keeps two cases apart for the lookup: none when no_prompt_argument is set, otherwise the
    // plan's prompt, with "" when it has none.
    const std::optional<std::string> cache_prompt =
        plan.no_prompt_argument ? std::nullopt
                                : std::optional<std::string>(plan.prompt.value_or(""));
    // A hit returns before the audio, the model or the engine is looked at, so a cached transcript
    // needs none of them.
    if (auto cached = restore_cached_transcript(folder, label, cache_prompt)) {
      job.progress.report("done", 100);
      return std::move(*cached);
    }
  }
  const media::ImportedSource source = TRY(media::load_imported_source(folder));
  TRY(check_local_run(plan, job));
  const auto normalized_language = normalize_language(language);
  const double duration = source.manifest.info.duration;
  const LocalEngineRun engine =
      TRY(run_local_engine(plan, source, folder / "whisper_raw", normalized_language, job));
  Transcript transcript =
      TRY(transcript_from_output(plan, source, engine.output, normalized_language, label, job));
  // A failed save ends the run with its error, so "done" is reported and the figures are written
  // only after the transcript was saved.
  TRY(save_transcript(folder, transcript));

  const double wall = engine.output.wall_secs;
  const double speed = wall > 0 ? std::round(duration / wall * 10) / 10 : 0;
  job.progress.report("done", 100, fmt::format("ถอดเสียงเสร็จแล้ว {}", speed_text(speed)));
  write_run_stats(plan, engine, label, duration);
  return transcript;
}

}  // namespace zorvik::stt
