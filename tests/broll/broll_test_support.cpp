/*
 * Fills stock hits with fixed values so that a test states only what matters to it. The photo
 * builder starts from the clip builder and overwrites what differs, so a default changed for clips
 * reaches photos too. Each hit is returned by value for the test to adjust.
 */
#include "broll/broll_test_support.hpp"

namespace zorvik::broll::testing {

BrollResult pexels_clip(std::string id, std::vector<VideoFile> files) {
  BrollResult hit;
  hit.id = std::move(id);
  hit.provider = "pexels";
  hit.preview_url = files.empty() ? "" : files.front().link;
  hit.thumb_url = "https://images.pexels.com/thumb.jpg";
  hit.width = 1920;
  hit.height = 1080;
  hit.duration_sec = 1;
  hit.author = "Ann";
  hit.author_url = "https://www.pexels.com/@ann";
  hit.license = "Pexels License (free to use, attribution appreciated)";
  // Uses hit.id, since the parameter has been moved from.
  hit.page_url = "https://www.pexels.com/video/" + hit.id + "/";
  hit.files = std::move(files);
  hit.site = "Pexels";
  return hit;
}

BrollResult pexels_photo(std::string id, std::string link, std::string file_type) {
  BrollResult hit =
      pexels_clip(std::move(id),
                  {{std::move(link), 640, 480, std::nullopt, std::nullopt, std::move(file_type)}});
  // The clip builder has put the photo's link here as a clip preview.
  hit.preview_url.clear();
  hit.kind = MediaKind::image;
  hit.width = 640;
  hit.height = 480;
  hit.duration_sec = 0;
  return hit;
}

}  // namespace zorvik::broll::testing
