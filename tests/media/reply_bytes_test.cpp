// The exact bytes of every reply and file record the media subsystem writes, one fixture per
// kind (with its optional members set and unset), so that a change in how records are written
// cannot change what the page or a later run reads.
#include "fixtures/reply_bytes.hpp"
#include "core/app_error.hpp"
#include "core/json.hpp"
#include "media/audio_stats.hpp"
#include "media/capabilities.hpp"
#include "media/media_info.hpp"
#include "media/project_sources.hpp"
#include "media/proxy_files.hpp"
#include "media/proxy_store.hpp"
#include "media/range_snap.hpp"
#include "media/source_entry.hpp"
#include "media/source_import.hpp"
#include "media/source_manifest.hpp"
#include "media/speech_energy.hpp"
#include "media/visual_scan.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace zorvik::media {
namespace {

using fixtures::reply_bytes;

// How a record becomes the compact text of a reply or a cache file.
template <typename T>
std::string bytes(const T& record) {
  // Members must come out in the order the expected texts have them, so the writer has to return
  // an ordered JSON value. dump() without arguments adds no spaces and leaves Thai text as UTF-8.
  return core::record::write(record).dump();
}

std::string engine_bytes(const Capabilities& capabilities) {
  return core::record::write(capabilities).dump();
}

// The values need not fit together, as nothing here computes one from another. The size does not
// fit in 32 bits, and the path holds non-ASCII text. Designated initializers must keep the order
// in which the struct declares its members.
MediaInfo full_info() {
  return MediaInfo{.path = "/media/คลิป.mov",
                   .duration = 12.345,
                   .width = 1080,
                   .height = 1920,
                   .coded_width = 1920,
                   .coded_height = 1080,
                   .sar = {4, 3},
                   .rotation = 270,
                   .orientation = Orientation::portrait,
                   .fps = 29.97,
                   .has_video = true,
                   .has_audio = true,
                   .video_codec = "hevc",
                   .audio_codec = "aac",
                   .pix_fmt = "yuv420p10le",
                   .color_transfer = "arib-std-b67",
                   .hdr = true,
                   .audio_sample_rate = 48000,
                   .audio_channels = 2,
                   .format_name = "mov,mp4,m4a,3gp,3g2,mj2",
                   .size = 123456789012,
                   .bit_rate = 8000000};
}

// Spliced into the compact manifest text below, which embeds the same object whole.
std::string full_info_bytes() {
  return reply_bytes("media", "MediaInfo", "full");
}

// Source entries, import items and source checks embed this text, so their tests fail together if
// the form of an unset MediaInfo changes.
std::string empty_info_bytes() {
  return reply_bytes("media", "MediaInfo", "empty");
}

// info stays at its defaults, so callers pair this entry with empty_info_bytes(). Both flags are
// true because a default entry writes false, which would not show that the record's own value is
// used.
SourceEntry full_entry() {
  return SourceEntry{.hash = "0123456789abcdef0123456789abcdef",
                     .path = "/p/media/0123/still.jpg",
                     .original_path = "/home/ผู้ใช้/a.jpg",
                     .dir = "/p/media/0123",
                     .info = MediaInfo{},
                     .poster = "/p/media/0123/poster.jpg",
                     .filmstrip = {"/p/media/0123/f0.jpg", "/p/media/0123/f1.jpg"},
                     .audio_wav = "/p/media/0123/audio.wav",
                     .transcribed = true,
                     .cached = true};
}

// Puts the given text in place without parsing it: info must be one complete JSON object, as it
// lands between a colon and a comma.
std::string entry_bytes(std::string_view info) {
  return std::string(
             R"({"hash":"0123456789abcdef0123456789abcdef","path":"/p/media/0123/still.jpg",)"
             R"("originalPath":"/home/ผู้ใช้/a.jpg","dir":"/p/media/0123","info":)") +
         std::string(info) +
         R"(,"poster":"/p/media/0123/poster.jpg","filmstrip":["/p/media/0123/f0.jpg",)"
         R"("/p/media/0123/f1.jpg"],"audioWav":"/p/media/0123/audio.wav","transcribed":true,)"
         R"("cached":true})";
}

TEST(MediaReplyBytes, MediaInfoWritesEveryMemberInOrder) {
  EXPECT_EQ(bytes(full_info()), reply_bytes("media", "MediaInfo", "full"));
  EXPECT_EQ(bytes(MediaInfo{}), reply_bytes("media", "MediaInfo", "empty"));
}

TEST(MediaReplyBytes, SourceEntries) {
  EXPECT_EQ(bytes(full_entry()), entry_bytes(empty_info_bytes()));
  // Unset paths are written as null and an empty filmstrip as [], so a reader finds the same ten
  // members whether or not they hold something.
  EXPECT_EQ(bytes(SourceEntry{}),
            std::string(R"({"hash":"","path":"","originalPath":"","dir":"","info":)") +
                empty_info_bytes() +
                R"(,"poster":null,"filmstrip":[],"audioWav":null,"transcribed":false,)"
                R"("cached":false})");
}

// An item holds either an entry or an error. The ok member is worked out from which of the two it
// is, and the value goes under media or error to match.
TEST(MediaReplyBytes, ImportItemsCarryTheEntryOrTheError) {
  EXPECT_EQ(bytes(ImportItem{"/a.jpg", full_entry()}),
            R"({"path":"/a.jpg","ok":true,"media":)" + entry_bytes(empty_info_bytes()) + "}");
  auto error = core::app_error_new("unsupported_format", "ไฟล์นี้เปิดไม่ได้");
  // The error is copied into the item, so the same object can be extended below. Here its detail,
  // hint and reason are still unset.
  EXPECT_EQ(bytes(ImportItem{"/b.xyz", std::unexpected(error)}),
            reply_bytes("media", "ImportItem", "error"));
  error.detail = "moov atom not found";
  error.hint = "ลองไฟล์อื่น";
  error.reason = "probe";
  EXPECT_EQ(bytes(ImportItem{"/b.xyz", std::unexpected(error)}),
            reply_bytes("media", "ImportItem", "error with detail"));
}

// Without an entry the media member is left out, unlike the poster of a source entry, which is
// written as null.
TEST(MediaReplyBytes, SourceChecksOmitAnUnchangedEntry) {
  EXPECT_EQ(bytes(SourceCheck{"h", "/a.mp4", SourceStatus::changed, std::nullopt}),
            reply_bytes("media", "SourceCheck", "changed"));
  // A status of ok can still carry an entry: a check that rebuilt a source hands back the new one.
  EXPECT_EQ(bytes(SourceCheck{"h", "/a.mp4", SourceStatus::ok, full_entry()}),
            R"({"hash":"h","path":"/a.mp4","status":"ok","media":)" +
                entry_bytes(empty_info_bytes()) + "}");
  EXPECT_EQ(bytes(SourceCheck{"h", "/a.mp4", SourceStatus::missing, std::nullopt}),
            reply_bytes("media", "SourceCheck", "missing"));
}

TEST(MediaReplyBytes, ProxyRepliesAndUsage) {
  // The third value tells a cached proxy from one made now. The sixth is optional: vaapi here,
  // unset in the next reply.
  EXPECT_EQ(
      bytes(ProxyReply{"/p/proxy360.mp4", ProxyTier::quick, true, 640, 360, "vaapi", 1.5, 98765}),
      reply_bytes("media", "ProxyReply", "quick, cached"));
  EXPECT_EQ(bytes(ProxyReply{"/p/proxy.mp4", ProxyTier::full, false, 960, 540, std::nullopt, 0, 0}),
            reply_bytes("media", "ProxyReply", "full, made now"));
  // 5368709121 is 5 * 2^30 + 1, too large for 32 bits, so a narrower integer on the way would
  // change the text.
  EXPECT_EQ(bytes(ProxyUsage{3, 5368709121}), reply_bytes("media", "ProxyUsage", "usage"));
}

TEST(MediaReplyBytes, AnalysisRecords) {
  EXPECT_EQ(bytes(SpeechEnergy{1, "h", 0.01, 3, "AAEC", "AwIB"}),
            reply_bytes("media", "SpeechEnergy", "three frames"));
  EXPECT_EQ(bytes(VisualScan{1, "h", 2.5, "source", {}}),
            reply_bytes("media", "VisualScan", "no samples"));
  // The second sample leaves its optional last value unset, and the first one's 1e-7 is small
  // enough for the JSON library to write it with an exponent.
  EXPECT_EQ(bytes(VisualScan{2, "h", 0.1, "proxy", {{0, 0.5, 1e-7}, {0.25, 3, std::nullopt}}}),
            reply_bytes("media", "VisualScan", "samples"));
  EXPECT_EQ(bytes(AudioStats{}), reply_bytes("media", "AudioStats", "empty"));
  // An unset measurement stands next to a measured 0.0, since the two must not be written alike.
  EXPECT_EQ(bytes(AudioStats{-14.2, -1.0, std::nullopt, 0.0}),
            reply_bytes("media", "AudioStats", "measured"));
  EXPECT_EQ(bytes(SnappedRange{0.95, 2.38}), reply_bytes("media", "SnappedRange", "range"));
}

TEST(MediaReplyBytes, EngineInfo) {
  // Tools and version are null until found, while the three flags are plain false and so need no
  // null check by the reader.
  EXPECT_EQ(engine_bytes(Capabilities{}),
            R"({"ffmpeg":null,"ffprobe":null,"version":null,"hasZscale":false,)"
            R"("hasLibx264":false,"hasLibx265":false})");
  // The two tools have different sources, so a source written with the wrong tool would show.
  const Capabilities found{
      .ffmpeg = ToolLocation{"/usr/bin/ffmpeg", ToolSource::path},
      .ffprobe = ToolLocation{"/opt/z/ffprobe", ToolSource::sidecar},
      .version = "ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers",
      .has_zscale = true,
      .has_libx264 = true,
      .has_libx265 = false,
      .hwaccel = HwAccel{"vaapi", "/dev/dri/renderD128"}};
  // hwaccel is set in the record but has no member in the reply, whose text ends with hasLibx265.
  // Adding it to the written members would break this comparison.
  EXPECT_EQ(engine_bytes(found),
            R"({"ffmpeg":{"path":"/usr/bin/ffmpeg","source":"path"},)"
            R"("ffprobe":{"path":"/opt/z/ffprobe","source":"sidecar"},)"
            R"("version":"ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg )"
            R"(developers","hasZscale":true,"hasLibx264":true,"hasLibx265":false})");
  EXPECT_EQ(bytes(ToolLocation{"/x/ffmpeg", ToolSource::env}),
            reply_bytes("media", "ToolLocation", "from the environment"));
}

TEST(MediaFileBytes, SourceRecordAndProxyMetadata) {
  // version is not set here, so the expected 3 is the default of a new Manifest. fps gets 25 to
  // show that a whole number in a floating-point member is written as 25.0.
  Manifest manifest;
  manifest.hash = "0123456789abcdef0123456789abcdef";
  manifest.original_path = "/a.mp4";
  manifest.size = 3;
  manifest.mtime_ms = 1700000000123;
  manifest.imported_at = 1700000000456;
  manifest.info.fps = 25;
  // The file form is indented by two spaces, puts the two sar values on lines of their own and
  // ends without a newline. poster and audio are null when unset, while still and middleHash are
  // left out altogether.
  EXPECT_EQ(core::to_pretty(core::record::write(manifest)),
            "{\n  \"version\": 3,\n  \"hash\": \"0123456789abcdef0123456789abcdef\",\n"
            "  \"originalPath\": \"/a.mp4\",\n  \"size\": 3,\n  \"mtimeMs\": 1700000000123,\n"
            "  \"importedAt\": 1700000000456,\n  \"info\": {\n    \"path\": \"\",\n"
            "    \"duration\": 0.0,\n    \"width\": 0,\n    \"height\": 0,\n"
            "    \"codedWidth\": 0,\n    \"codedHeight\": 0,\n    \"sar\": [\n      1,\n      1\n"
            "    ],\n    \"rotation\": 0,\n    \"orientation\": \"square\",\n    \"fps\": 25.0,\n"
            "    \"hasVideo\": false,\n    \"hasAudio\": false,\n    \"videoCodec\": null,\n"
            "    \"audioCodec\": null,\n    \"pixFmt\": null,\n    \"colorTransfer\": null,\n"
            "    \"colorSpace\": null,\n    \"colorRange\": null,\n"
            "    \"hdr\": false,\n    \"audioSampleRate\": null,\n    \"audioChannels\": null,\n"
            "    \"formatName\": null,\n    \"size\": 0,\n    \"bitRate\": null\n  },\n"
            "  \"poster\": null,\n  \"filmstrip\": [],\n  \"audio\": null\n}");
  // The record is reused, so the hash, path, size and times carry over from above. Version 1 is
  // written as given and not raised to the default of 3.
  manifest.version = 1;
  manifest.info = full_info();
  manifest.poster = "poster.jpg";
  manifest.filmstrip = {"f0.jpg"};
  manifest.audio = "audio.wav";
  manifest.still = "still.jpg";
  manifest.middle_hash = "fedcba9876543210fedcba9876543210";
  // Both members that were left out before now follow audio. The compact form is used because the
  // MediaInfo text is spliced in as it stands, which would not match an indented record.
  EXPECT_EQ(core::record::write(manifest).dump(),
            R"({"version":1,"hash":"0123456789abcdef0123456789abcdef","originalPath":"/a.mp4",)"
            R"("size":3,"mtimeMs":1700000000123,"importedAt":1700000000456,"info":)" +
                full_info_bytes() +
                R"(,"poster":"poster.jpg","filmstrip":["f0.jpg"],"audio":"audio.wav",)"
                R"("still":"still.jpg","middleHash":"fedcba9876543210fedcba9876543210"})");

  // proxy_meta_text returns the finished file text, so no dump() follows; its indentation is the
  // same as the manifest's.
  EXPECT_EQ(proxy_meta_text(ProxyMeta{2, "k", 960, 540, 29.97, "vaapi", 12.5, 1234, 1000, 2000}),
            "{\n  \"profile\": 2,\n  \"key\": \"k\",\n  \"width\": 960,\n  \"height\": 540,\n"
            "  \"fps\": 29.97,\n  \"hwaccel\": \"vaapi\",\n  \"elapsedSec\": 12.5,\n"
            "  \"size\": 1234,\n  \"createdAt\": 1000,\n  \"usedAt\": 2000\n}");
  // A default ProxyMeta already carries profile 2, the number the record above sets by hand. An
  // unset hwaccel stays in the file as null.
  EXPECT_EQ(proxy_meta_text(ProxyMeta{}),
            "{\n  \"profile\": 2,\n  \"key\": \"\",\n  \"width\": 0,\n  \"height\": 0,\n"
            "  \"fps\": 0.0,\n  \"hwaccel\": null,\n  \"elapsedSec\": 0.0,\n  \"size\": 0,\n"
            "  \"createdAt\": 0,\n  \"usedAt\": 0\n}");
}

}  // namespace
}  // namespace zorvik::media
