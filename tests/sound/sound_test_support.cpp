/*
 * Supplies the sound tests with jobs whose progress can be read back, Openverse items to serve and
 * small media files made by ffmpeg. Progress events are appended to a shared list under a shared
 * mutex, and reports() copies that list under the same mutex, so a test may read it while a job
 * still runs. The jobs of one fixture share its cancel source and its list: a cancel reaches all
 * of them, and their reports accumulate.
 */
#include "sound/sound_test_support.hpp"

#include "core/subprocess.hpp"

namespace zorvik::sound::testing {

core::JobContext SoundTest::job() {
  // The callback holds its own shared pointers and not `this`, so an event that arrives after the
  // fixture is gone still has a valid list and mutex.
  auto reports = reports_;
  auto mutex = reports_mutex_;
  return {core::job_progress_new("sound-test",
                                 [reports, mutex](const core::ProgressEvent& event) {
                                   std::lock_guard lock(*mutex);
                                   reports->push_back({event.phase, event.pct, event.message});
                                 }),
          cancel_.flag()};
}

std::vector<Report> SoundTest::reports() const {
  std::lock_guard lock(*reports_mutex_);
  return *reports_;
}

nlohmann::json audio_item(const nlohmann::json& changes) {
  nlohmann::json item = {
      {"id", kTrackId},
      {"title", "Calm Morning"},
      {"foreign_landing_url", "https://www.jamendo.com/track/1"},
      {"url", fakes::FakeMediaHost::url("prod-1.storage.jamendo.com", "/track/1.mp3")},
      {"creator", "Ann"},
      {"creator_url", "https://www.jamendo.com/artist/ann"},
      {"license", "by"},
      {"license_version", "4.0"},
      {"license_url", "https://creativecommons.org/licenses/by/4.0/"},
      {"source", "jamendo"},
      {"category", "music"},
      {"filetype", "mp3"},
      {"duration", 2000},
      {"attribution", "\"Calm Morning\" by Ann is licensed under CC BY 4.0."},
      {"mature", false},
      {"tags", {{{"name", "calm"}}}}};
  // Members are replaced whole, not merged deeper: new "tags" take the place of the old list.
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      item.erase(key);
    } else {
      item[key] = value;
    }
  }
  return item;
}

bool make_media(const std::filesystem::path& file, const std::string& source,
                const std::vector<std::string>& output_args) {
  core::SubprocessOptions options;
  // If ffmpeg is not on the path, the bare name is still tried, and a failed start comes back as
  // false.
  options.program = core::find_on_path("ffmpeg").value_or("ffmpeg").string();
  options.args = {"-hide_banner", "-nostdin", "-y", "-loglevel", "error",
                  "-f",           "lavfi",    "-i", source};
  options.args.insert(options.args.end(), output_args.begin(), output_args.end());
  // The file goes last, since ffmpeg applies output options to the output named after them.
  options.args.push_back(file.string());
  options.stderr_options = core::OutputOptions::captured(64 * 1024);
  auto ran = core::run(std::move(options));
  // False covers both a process that could not be run and one that ended in failure.
  return ran && ran->success();
}

}  // namespace zorvik::sound::testing
