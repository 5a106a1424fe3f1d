// The readers of the picture records of the edit decision list: ranges and their zoom, overlays
// and their bubbles, transitions and freezes.
#include "edl/edl_fields.hpp"

namespace zorvik::edl {

namespace edl_fields {
namespace {

// A value that is neither a string nor an object with one key, such as 3, is refused with a
// message naming "enum OverlayKind".
Read<OverlayKind> read_overlay_kind(const json& v) {
  return read_choice<OverlayKind>(v, "OverlayKind", kOverlayKindWords);
}

Read<OverlaySpeed> read_speed(const json& v) {
  return read_choice<OverlaySpeed>(v, "OverlaySpeed", kSpeedWords);
}

// The corner words carry a hyphen, as in "top-left", and are matched as whole words;
// "bottom-right" is index 3 and becomes the enumerator of that value.
Read<BubbleCorner> read_corner(const json& v) {
  return read_choice<BubbleCorner>(v, "BubbleCorner", kCornerWords);
}

Read<BubbleShape> read_shape(const json& v) {
  return read_choice<BubbleShape>(v, "BubbleShape", kShapeWords);
}

// Transition kinds are the longest list of words here, sixteen, from "punch" at 0 to "fadewhite"
// at 15; the cast in read_choice relies on TransitionKind counting the same way.
Read<TransitionKind> read_transition_kind(const json& v) {
  return read_choice<TransitionKind>(v, "TransitionKind", kTransitionWords);
}

Read<TransitionStrength> read_strength(const json& v) {
  return read_choice<TransitionStrength>(v, "TransitionStrength", kStrengthWords);
}

}  // namespace

// Shared through edl_fields.hpp, and used below both by the motion field of Range and by
// decode_motion_kind, so the two accept the same words. The words belong to media and have to
// follow the order of MotionKind.
Read<MotionKind> read_motion(const json& v) {
  return read_choice<MotionKind>(v, "MotionKind", media::kMotionKindWords);
}

}  // namespace edl_fields

// In the positional form [100, 50, 640, 360] gives x 100, y 50, w 640 and h 360. All four are
// required, so a rectangle is never half given.
const record::Table& PxRect::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&PxRect::x>("x"),
      record::required<&PxRect::y>("y"),
      record::required<&PxRect::w>("w"),
      record::required<&PxRect::h>("h"),
  };
  static constexpr record::Table kTable{"PxRect", kFields, record::Form::object_or_list};
  return kTable;
}

// The image is a path and goes through read_text, which refuses a NUL; the screen has to be given
// with it.
const record::Table& RangeFrame::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&RangeFrame::image, edl_fields::read_text>("image"),
      record::required<&RangeFrame::screen>("screen"),
  };
  static constexpr record::Table kTable{"RangeFrame", kFields, record::Form::object_or_list};
  return kTable;
}

// Begins with the same three required fields in the same order as Range: source, start, end. The
// table does not compare start with end.
const record::Table& MatteRef::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&MatteRef::source, edl_fields::read_text>("source"),
      record::required<&MatteRef::start>("start"),
      record::required<&MatteRef::end>("end"),
  };
  static constexpr record::Table kTable{"MatteRef", kFields, record::Form::object_or_list};
  return kTable;
}

// No field is required, so an empty object still reads as a bubble, with corner and shape at their
// defaults and size and focus unset.
const record::Table& FaceBubble::fields() {
  static constexpr record::Field kFields[] = {
      record::defaulted<&FaceBubble::corner, edl_fields::read_corner>("corner"),
      record::defaulted<&FaceBubble::shape, edl_fields::read_shape>("shape"),
      record::optional<&FaceBubble::size>("size"),
      record::optional<&FaceBubble::focus>("focus"),
  };
  static constexpr record::Table kTable{"FaceBubble", kFields, record::Form::object_or_list};
  return kTable;
}

// Three fields are enough for a range: source, start and end. The others come after them, so a
// short list such as ["a", 2, 5] fills just those. Crop is tenth and frame eleventh in a list; a
// new field goes behind them to leave the existing places alone. The source is read as text, and
// nothing in this table looks it up among the sources of the list.
const record::Table& Range::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Range::source, edl_fields::read_text>("source"),
      record::required<&Range::start>("start"),
      record::required<&Range::end>("end"),
      record::defaulted<&Range::mute>("mute"),
      record::optional<&Range::gain>("gain"),
      record::optional<&Range::motion, edl_fields::read_motion>("motion"),
      record::optional<&Range::focus>("focus"),
      record::optional<&Range::motion_zoom>("motionZoom"),
      record::optional<&Range::zoom>("zoom"),
      record::optional<&Range::crop>("crop"),
      record::optional<&Range::frame>("frame"),
  };
  static constexpr record::Table kTable{"Range", kFields, record::Form::object_or_list};
  return kTable;
}

// Strength may be left out, so {"at": 4, "kind": "whip"} is a whole transition. A strength that is
// given has to be "subtle" or "strong".
const record::Table& Transition::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Transition::at>("at"),
      record::required<&Transition::kind, edl_fields::read_transition_kind>("kind"),
      record::defaulted<&Transition::strength, edl_fields::read_strength>("strength"),
  };
  static constexpr record::Table kTable{"Transition", kFields, record::Form::object_or_list};
  return kTable;
}

// At and duration are required. The image is optional, and when given it is held to the NUL rule
// of read_text like other paths.
const record::Table& Freeze::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Freeze::at>("at"),
      record::required<&Freeze::duration>("duration"),
      record::optional<&Freeze::image, edl_fields::read_text>("image"),
      record::optional<&Freeze::focus>("focus"),
      record::defaulted<&Freeze::punch>("punch"),
      record::defaulted<&Freeze::flash>("flash"),
  };
  static constexpr record::Table kTable{"Freeze", kFields, record::Form::object_or_list};
  return kTable;
}

// The first four fields are required, the rest optional. x, y, w and h are optional one by one, so
// an overlay can arrive with some of them set and others not; code that places it has to handle
// each by itself. The key startInOutput fills start_in_output and fileStart fills file_start, so
// renaming a member leaves the input format as it is.
const record::Table& Overlay::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Overlay::file, edl_fields::read_text>("file"),
      record::required<&Overlay::start_in_output>("startInOutput"),
      record::required<&Overlay::duration>("duration"),
      record::required<&Overlay::kind, edl_fields::read_overlay_kind>("kind"),
      record::optional<&Overlay::x>("x"),
      record::optional<&Overlay::y>("y"),
      record::optional<&Overlay::w>("w"),
      record::optional<&Overlay::h>("h"),
      record::optional<&Overlay::matte_of>("matteOf"),
      record::optional<&Overlay::zoom>("zoom"),
      record::optional<&Overlay::file_start>("fileStart"),
      record::optional<&Overlay::bubble>("bubble"),
      record::optional<&Overlay::speed, edl_fields::read_speed>("speed"),
  };
  static constexpr record::Table kTable{"Overlay", kFields, record::Form::object_or_list};
  return kTable;
}

// Reads one zoom outside a whole list, through the record table of RangeZoom, and gives a fault
// back as text.
std::expected<RangeZoom, std::string> decode_range_zoom(const nlohmann::json& value) {
  return record::message_of(record::read<RangeZoom>(value));
}

// Goes straight to the choice reader, as a motion kind is a word and not a record with a table.
std::expected<MotionKind, std::string> decode_motion_kind(const nlohmann::json& value) {
  return record::message_of(edl_fields::read_motion(value));
}

}  // namespace zorvik::edl
