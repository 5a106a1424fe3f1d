/*
 * Spells the two framing enums and describes the three framing records to core's record tables.
 * The enum lookups index the word arrays by enumerator value, so enumerators and words must change
 * together and keep the same order.
 */
#include "media/framing.hpp"

#include "core/record.hpp"

namespace zorvik::media {

std::string_view word(FitMode value) {
  // `at` throws std::out_of_range for a value cast from outside the enum instead of reading past
  // the words.
  return kFitModeWords.at(static_cast<std::size_t>(value));
}

std::string_view word(MotionKind value) {
  return kMotionKindWords.at(static_cast<std::size_t>(value));
}

// The enumerators count from 0, in the order of their words.
core::record::Words record_words(FitMode) {
  return {kFitModeWords, 0};
}

core::record::Words record_words(MotionKind) {
  return {kMotionKindWords, 0};
}

const core::record::Table& Focus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&Focus::x>("x"),
      record::required<&Focus::y>("y"),
  };
  // Static, since the caller gets a reference that must outlive the call.
  static constexpr record::Table kTable{"Focus", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& ZoomKey::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&ZoomKey::t>("t"),
      record::required<&ZoomKey::z>("z"),
      record::defaulted<&ZoomKey::linear>("linear"),
      record::optional<&ZoomKey::x>("x"),
      record::optional<&ZoomKey::y>("y"),
  };
  static constexpr record::Table kTable{"ZoomKey", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& RangeZoom::fields() {
  namespace record = core::record;
  // `x` and `y` stay optional because 0 is a real centre, the left or top edge, and cannot stand
  // for "not given".
  static constexpr record::Field kFields[] = {
      record::required<&RangeZoom::keys>("keys"),
      record::optional<&RangeZoom::x>("x"),
      record::optional<&RangeZoom::y>("y"),
  };
  static constexpr record::Table kTable{"RangeZoom", kFields, record::Form::object_or_list};
  return kTable;
}

}  // namespace zorvik::media
