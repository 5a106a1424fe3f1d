/*
 * Maps JSON keys to the members of a work and its tags for core's record reader. Every field is
 * optional, so a result lacking some keys is still read, and callers must test each member before
 * use.
 */
#include "catalogue/openverse_result.hpp"

namespace zorvik::catalogue {

const core::record::Table& OpenverseTag::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {record::optional<&OpenverseTag::name>("name")};
  // Static, because the function returns a reference that must outlive the call.
  static constexpr record::Table kTable{"OpenverseTag", kFields};
  return kTable;
}

const core::record::Table& OpenverseWork::fields() {
  namespace record = core::record;
  // The quoted names are the keys looked up in the reply and must stay as the service spells them.
  // `tags` is a list whose items are read through `OpenverseTag`'s own table.
  static constexpr record::Field kFields[] = {
      record::optional<&OpenverseWork::id>("id"),
      record::optional<&OpenverseWork::title>("title"),
      record::optional<&OpenverseWork::foreign_landing_url>("foreign_landing_url"),
      record::optional<&OpenverseWork::url>("url"),
      record::optional<&OpenverseWork::creator>("creator"),
      record::optional<&OpenverseWork::creator_url>("creator_url"),
      record::optional<&OpenverseWork::license>("license"),
      record::optional<&OpenverseWork::license_version>("license_version"),
      record::optional<&OpenverseWork::license_url>("license_url"),
      record::optional<&OpenverseWork::source>("source"),
      record::optional<&OpenverseWork::filetype>("filetype"),
      record::optional<&OpenverseWork::tags>("tags"),
  };
  static constexpr record::Table kTable{"OpenverseWork", kFields};
  return kTable;
}

}  // namespace zorvik::catalogue
