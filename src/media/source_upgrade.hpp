// Bringing a source record older than version 3 up to date the first time a command touches it:
// an upright still when the photo needs one, a fresh probe, previews remade under "-v3" names
// when the picture changed, photo defaults, and the record written back. Upgrades run one at a
// time in the whole process; current records return at once without waiting.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "media/source_lock.hpp"
#include "media/source_manifest.hpp"

#include <filesystem>
#include <optional>

namespace zorvik::media {

struct UpgradedSource {
  Manifest manifest;
  bool picture_changed = false;  // a still was made or the picture's size changed
};

// Nothing when the folder has no readable record; the record (unchanged) when it is current or
// when the new probe fails; the upgraded record otherwise. Errors: `cancelled`, a preview
// failure, or the record's write failure. Takes the folder's lock, then the upgrade lock.
core::Result<std::optional<UpgradedSource>> upgrade_source_manifest(
    const std::filesystem::path& source_folder, const core::CancelFlag& cancel);

// The same for a caller that already holds the folder's lock.
core::Result<std::optional<UpgradedSource>> upgrade_source_manifest(
    const std::filesystem::path& source_folder, const core::CancelFlag& cancel,
    const SourceFolderLock& held);

}  // namespace zorvik::media
