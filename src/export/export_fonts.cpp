/*
 * Turns each font of a timeline into one font file in the fonts folder and records its path and
 * names under the font's id. A font comes either from a file path, where its names are read out of
 * the font's own tables, or from text parts, where prepare_export_font supplies them; both ways
 * end in the same Decoded value, which is then named, written and recorded. A font that fails
 * becomes a warning and the loop goes on to the next. In every outcome timeline.fonts ends up
 * empty, so later steps have only installed_fonts to go by.
 */
#include "export/export_fonts.hpp"

#include "core/app_error.hpp"
#include "core/atomic_file.hpp"
#include "core/read_file.hpp"
#include "core/utf8.hpp"
#include "export/export_texts.hpp"

#include <fmt/format.h>

#include <array>
#include <map>
#include <set>
#include <system_error>

namespace zorvik::exports {

namespace {

// Mac OS Roman, 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kMacRoman = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// UTF-16 big-endian; an odd last byte dropped, a lone surrogate replaced.
std::string decode_utf16be(std::string_view bytes) {
  std::string out;
  const std::size_t units = bytes.size() / 2;
  const auto unit = [&bytes](std::size_t i) {
    // The casts matter where char is signed: a byte of 0x80 or more would otherwise become
    // negative and set all the higher bits of the unit.
    return static_cast<char32_t>((static_cast<unsigned char>(bytes[2 * i]) << 8) |
                                 static_cast<unsigned char>(bytes[2 * i + 1]));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = unit(i);
    // A high surrogate directly followed by a low one makes one code point. D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra ++i steps over the second unit.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      core::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      core::append_utf8(out, 0xFFFD);
    } else {
      core::append_utf8(out, u);
    }
  }
  return out;
}

std::string decode_mac_roman(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes below 0x80 are ASCII and stand for themselves; the table starts at 0x80, so byte 0x8A
    // reads entry 10, U+00E4.
    core::append_utf8(out, b < 0x80 ? char32_t{b} : char32_t{kMacRoman[b - 0x80]});
  }
  return out;
}

// A font ready to be written, whichever way it came in. The extension has no dot, and notes holds
// warnings about a font that is still installed.
struct Decoded {
  FontBytes data;
  std::string family;
  std::string style;
  std::string extension;
  std::vector<std::string> notes;
};

std::expected<Decoded, std::string> decode_path_font(const std::string& path) {
  auto bytes = core::read_file(path, kMaxUserFontBytes, core::LastLink::follow);
  if (!bytes) {
    return std::unexpected(fmt::format(texts::kReadFileFailed, bytes.error().message()));
  }
  auto sfnt = unwrap_font_container(*bytes);
  if (!sfnt) {
    return std::unexpected(std::move(sfnt.error()));
  }
  auto tables = read_font_tables(*sfnt);
  if (!tables) {
    return std::unexpected(std::move(tables.error()));
  }
  auto names = read_font_names(*tables);
  if (!names) {
    return std::unexpected(std::move(names.error()));
  }
  return Decoded{std::move(*sfnt),
                 std::move(names->family),
                 std::move(names->style),
                 tables->version == kSfntOtto ? "otf" : "ttf",
                 {}};
}

std::expected<Decoded, std::string> decode_data_font(const ExportFont& font) {
  std::vector<std::string> trimmed;
  trimmed.reserve(font.data.size());
  for (const std::string& part : font.data) {
    trimmed.push_back(core::trim_unicode(part));
  }
  auto parts = decode_font_parts(trimmed);
  if (!parts) {
    return std::unexpected(std::move(parts.error()));
  }
  auto prepared = prepare_export_font(font.family, font.weight, std::move(*parts));
  if (!prepared) {
    return std::unexpected(std::move(prepared.error()));
  }
  Decoded decoded{std::move(prepared->data),
                  std::move(prepared->family),
                  std::move(prepared->style),
                  std::move(prepared->extension),
                  {}};
  if (prepared->warning) {
    decoded.notes.push_back(std::move(*prepared->warning));
  }
  return decoded;
}

// "{F}-{S}.{ext}", or with "-2", "-3", ... before the extension when this run wrote that name.
std::string unique_font_file_name(const Decoded& font, std::set<std::string>& used) {
  std::string family = font_file_stem(font.family);
  if (family.empty()) {
    family = "Font";
  }
  const std::string base = fmt::format("{}-{}", family, font_file_stem(font.style));
  std::string name = fmt::format("{}.{}", base, font.extension);
  // With "Abc-Bold.ttf" already used, the next font of that name becomes "Abc-Bold-2.ttf" and the
  // one after "Abc-Bold-3.ttf". The name is taken before the file is written, so it stays reserved
  // even if the write fails.
  for (int n = 2; used.contains(name); ++n) {
    name = fmt::format("{}-{}.{}", base, n, font.extension);
  }
  used.insert(name);
  return name;
}

}  // namespace

std::expected<FontNames, std::string> read_font_names(const FontTables& font) {
  const auto table = font.tables.find(font_tag("name"));
  if (table == font.tables.end()) {
    return std::unexpected(std::string(texts::kFontNamesUnreadable));
  }
  const std::string_view name = table->second;
  const auto count = read_be_u16(name, 2);
  const auto storage = read_be_u16(name, 4);
  if (!count || !storage) {
    return std::unexpected(std::string(texts::kFontNamesUnreadable));
  }
  std::map<std::uint16_t, std::string> kept;
  for (std::size_t i = 0; i < *count; ++i) {
    std::array<std::uint16_t, 6> field{};
    bool whole = true;
    // Records of six 16-bit fields, 12 bytes each, follow the 6-byte header: the name id (k = 3)
    // of record 2 is at 6 + 24 + 6 = 36.
    for (std::size_t k = 0; k < field.size() && whole; ++k) {
      const auto value = read_be_u16(name, 6 + 12 * i + 2 * k);
      whole = value.has_value();
      field[k] = value.value_or(0);
    }
    if (!whole) {
      // A record cut off by the table's end means all later ones lie beyond it too, so reading
      // stops and the names found so far are used.
      break;
    }
    const auto [platform, encoding, language, id, length, offset] = field;
    const std::size_t start = std::size_t{*storage} + offset;
    // Text reaching past the table spoils only its own record, so the loop carries on with the
    // next.
    if (start + length > name.size()) {
      continue;
    }
    const std::string_view raw = name.substr(start, length);
    std::string text;
    if (platform == 0 || platform == 3) {
      text = decode_utf16be(raw);
    } else if (platform == 1 && encoding == 0) {
      text = decode_mac_roman(raw);
    } else {
      continue;
    }
    // English (0x0409 on Windows, 0 on Macintosh) and any Unicode-platform record replace what is
    // kept for their id, so the last of them wins. Any other language only fills an id still
    // empty: French then English keeps English, and so does English then French.
    const bool preferred =
        platform == 0 || (platform == 3 && language == 0x0409) || (platform == 1 && language == 0);
    if (preferred) {
      kept.insert_or_assign(id, std::move(text));
    } else {
      kept.try_emplace(id, std::move(text));
    }
  }
  const auto pick = [&kept](std::uint16_t first, std::uint16_t second) -> const std::string* {
    if (const auto found = kept.find(first); found != kept.end()) {
      return &found->second;
    }
    if (const auto found = kept.find(second); found != kept.end()) {
      return &found->second;
    }
    return nullptr;
  };
  // Names 1 and 2 may fold a weight into the family, such as "Abc Light" with "Regular", where 16
  // and 17 give "Abc" with "Light"; hence 16 and 17 are tried first.
  const std::string* family = pick(16, 1);
  if (family == nullptr) {
    return std::unexpected(std::string(texts::kFontNamesUnreadable));
  }
  const std::string* style = pick(17, 2);
  return FontNames{*family, style != nullptr ? *style : "Regular"};
}

std::vector<std::string> install_export_fonts(const std::filesystem::path& assets_folder,
                                              ExportTimeline& timeline) {
  if (timeline.fonts.empty()) {
    return {};
  }
  auto folder = AssetsFolder::make(assets_folder);
  if (!folder) {
    // Cleared here as well, so that a failed folder leaves the timeline in the same state as the
    // other ways out.
    timeline.fonts.clear();
    return {fmt::format(texts::kFontFolderFailed, folder.error().message())};
  }
  return install_export_fonts(*folder, timeline);
}

std::vector<std::string> install_export_fonts(const AssetsFolder& assets_folder,
                                              ExportTimeline& timeline) {
  std::vector<std::string> warnings;
  if (timeline.fonts.empty()) {
    return warnings;
  }
  const auto folder = assets_folder.subfolder("fonts");
  if (!folder) {
    warnings.push_back(fmt::format(texts::kFontFolderFailed, folder.error().message()));
    timeline.fonts.clear();
    return warnings;
  }
  std::vector<ExportFont> fonts = std::move(timeline.fonts);
  timeline.fonts.clear();
  std::set<std::string> used_names;
  for (const ExportFont& font : fonts) {
    // When a font has both a path and data, the path is used.
    auto decoded = font.path ? decode_path_font(*font.path) : decode_data_font(font);
    if (!decoded) {
      warnings.push_back(fmt::format(texts::kFontNotEmbedded, font.family, decoded.error()));
      continue;
    }
    const std::string name = unique_font_file_name(*decoded, used_names);
    if (const std::error_code error = folder->write(name, decoded->data)) {
      warnings.push_back(fmt::format(texts::kSaveFontFailed, font.family, error.message()));
      continue;
    }
    // Recorded only after the write succeeded, so an entry never names a file that was not
    // written. If two fonts share an id, the later one written replaces the earlier entry.
    timeline.installed_fonts.insert_or_assign(
        font.id, InstalledFont{(folder->path() / name).string(), std::move(decoded->family),
                               std::move(decoded->style)});
    // Notes are added last, so a font whose write failed leaves only the save warning.
    std::ranges::move(decoded->notes, std::back_inserter(warnings));
  }
  return warnings;
}

}  // namespace zorvik::exports
