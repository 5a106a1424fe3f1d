// The readers of the picture records of the edit decision list: ranges and their zoom, overlays
// and their bubbles, transitions and freezes.
#include "render/edl_fields.hpp"

#include "media/framing_read.hpp"

namespace zorvik::render {

namespace edl_fields {
namespace {

// A field table names its reader as a template argument that is called with the value alone, so
// the type, its error name and its word list are bound here in a one-argument function. The other
// choice readers exist for the same reason.
Read<OverlayKind> read_overlay_kind(const json& v) {
  return read_choice<OverlayKind>(v, "OverlayKind", kOverlayKindWords);
}

Read<OverlaySpeed> read_speed(const json& v) {
  return read_choice<OverlaySpeed>(v, "OverlaySpeed", kSpeedWords);
}

Read<BubbleCorner> read_corner(const json& v) {
  return read_choice<BubbleCorner>(v, "BubbleCorner", kCornerWords);
}

Read<BubbleShape> read_shape(const json& v) {
  return read_choice<BubbleShape>(v, "BubbleShape", kShapeWords);
}

Read<TransitionKind> read_transition_kind(const json& v) {
  return read_choice<TransitionKind>(v, "TransitionKind", kTransitionWords);
}

Read<TransitionStrength> read_strength(const json& v) {
  return read_choice<TransitionStrength>(v, "TransitionStrength", kStrengthWords);
}

// Both coordinates are required in either form: [0.5, 0.3] gives x = 0.5 and y = 0.3, while [0.5]
// fails with "invalid length 1, expected struct Focus with 2 elements".
Read<Focus> read_focus(const json& v) {
  static constexpr Field<Focus> fields[] = {
      required<&Focus::x, read_number>("x"),
      required<&Focus::y, read_number>("y"),
  };
  // The record type must be spelled out, because a template argument cannot be deduced from a
  // plain array through std::span.
  return read_record<Focus>(v, "Focus", fields);
}

// The order of the entries is the meaning of the positional form: [10, 20, 300, 400] is x, y, w,
// h. Swapping two entries would still compile and would silently change how such arrays are read.
Read<PxRect> read_px_rect(const json& v) {
  static constexpr Field<PxRect> fields[] = {
      required<&PxRect::x, read_number>("x"),
      required<&PxRect::y, read_number>("y"),
      required<&PxRect::w, read_number>("w"),
      required<&PxRect::h, read_number>("h"),
  };
  return read_record<PxRect>(v, "PxRect", fields);
}

// [1.5, 2] is already a complete key. A later slot can be reached only by filling those before it,
// as in [1.5, 2, false, 0.4] for x = 0.4; the null that skips an optional field is not skipped for
// `linear`, where it goes to `read_bool`.
Read<ZoomKey> read_zoom_key(const json& v) {
  static constexpr Field<ZoomKey> fields[] = {
      required<&ZoomKey::t, read_number>("t"),          required<&ZoomKey::z, read_number>("z"),
      defaulted<&ZoomKey::linear, read_bool>("linear"), optional<&ZoomKey::x, read_number>("x"),
      optional<&ZoomKey::y, read_number>("y"),
  };
  return read_record<ZoomKey>(v, "ZoomKey", fields);
}

// A fault inside the rectangle gathers its path on the way out: `read_field` wraps it with "w",
// then "screen", and then "frame" when the record sits in a range.
Read<RangeFrame> read_range_frame(const json& v) {
  static constexpr Field<RangeFrame> fields[] = {
      required<&RangeFrame::image, read_text>("image"),
      required<&RangeFrame::screen, read_px_rect>("screen"),
  };
  return read_record<RangeFrame>(v, "RangeFrame", fields);
}

Read<MatteRef> read_matte_ref(const json& v) {
  static constexpr Field<MatteRef> fields[] = {
      required<&MatteRef::source, read_text>("source"),
      required<&MatteRef::start, read_number>("start"),
      required<&MatteRef::end, read_number>("end"),
  };
  return read_record<MatteRef>(v, "MatteRef", fields);
}

// No field is required, so {} and [] are both accepted and leave the record's own defaults. A
// positional focus without a size needs a null in the third slot.
Read<FaceBubble> read_face_bubble(const json& v) {
  static constexpr Field<FaceBubble> fields[] = {
      defaulted<&FaceBubble::corner, read_corner>("corner"),
      defaulted<&FaceBubble::shape, read_shape>("shape"),
      optional<&FaceBubble::size, read_number>("size"),
      optional<&FaceBubble::focus, read_focus>("focus"),
  };
  return read_record<FaceBubble>(v, "FaceBubble", fields);
}

}  // namespace

// The `motion` entry of `read_range` and `decode_motion_kind` both come through here, so a motion
// is judged alike inside a range and alone.
Read<MotionKind> read_motion(const json& v) {
  return media::read_motion_kind(v);
}

// In positional form [[[0, 1], [2, 1.5]], 0.5] gives two keys, (t 0, z 1) and (t 2, z 1.5), with x
// = 0.5 and y left empty.
Read<RangeZoom> read_range_zoom(const json& v) {
  static constexpr Field<RangeZoom> fields[] = {
      required<&RangeZoom::keys, list_of<ZoomKey, read_zoom_key>>("keys"),
      optional<&RangeZoom::x, read_number>("x"),
      optional<&RangeZoom::y, read_number>("y"),
  };
  return read_record<RangeZoom>(v, "RangeZoom", fields);
}

// Only names in the table are looked up, so an unknown key is ignored: "motionzoom" instead of
// "motionZoom" raises no fault and leaves the member empty. An array may hold at most eleven
// items. A new field belongs at the end and must not be required, or existing arrays would shift
// or become too short.
Read<Range> read_range(const json& v) {
  static constexpr Field<Range> fields[] = {
      required<&Range::source, read_text>("source"),
      required<&Range::start, read_number>("start"),
      required<&Range::end, read_number>("end"),
      defaulted<&Range::mute, read_bool>("mute"),
      optional<&Range::gain, read_number>("gain"),
      optional<&Range::motion, read_motion>("motion"),
      optional<&Range::focus, read_focus>("focus"),
      optional<&Range::motion_zoom, read_number>("motionZoom"),
      optional<&Range::zoom, read_range_zoom>("zoom"),
      optional<&Range::crop, read_px_rect>("crop"),
      optional<&Range::frame, read_range_frame>("frame"),
  };
  return read_record<Range>(v, "Range", fields);
}

// [2.5, "whip"] is enough and keeps the record's default strength. An explicit null strength does
// not mean the default, as it is passed on to `read_strength`.
Read<Transition> read_transition(const json& v) {
  static constexpr Field<Transition> fields[] = {
      required<&Transition::at, read_number>("at"),
      required<&Transition::kind, read_transition_kind>("kind"),
      defaulted<&Transition::strength, read_strength>("strength"),
  };
  return read_record<Transition>(v, "Transition", fields);
}

// Setting only `flash` by position takes nulls for the optional fields and a real value for
// `punch`: [4, 1.5, null, null, false, true].
Read<Freeze> read_freeze(const json& v) {
  static constexpr Field<Freeze> fields[] = {
      required<&Freeze::at, read_number>("at"),
      required<&Freeze::duration, read_number>("duration"),
      optional<&Freeze::image, read_text>("image"),
      optional<&Freeze::focus, read_focus>("focus"),
      defaulted<&Freeze::punch, read_bool>("punch"),
      defaulted<&Freeze::flash, read_bool>("flash"),
  };
  return read_record<Freeze>(v, "Freeze", fields);
}

// Positions go through the signed reader and sizes through the unsigned one, so x and y can be
// negative while w and h cannot. The four required fields come first, which lets an array stop
// after `kind`.
Read<Overlay> read_overlay(const json& v) {
  static constexpr Field<Overlay> fields[] = {
      required<&Overlay::file, read_text>("file"),
      required<&Overlay::start_in_output, read_number>("startInOutput"),
      required<&Overlay::duration, read_number>("duration"),
      required<&Overlay::kind, read_overlay_kind>("kind"),
      optional<&Overlay::x, read_i32>("x"),
      optional<&Overlay::y, read_i32>("y"),
      optional<&Overlay::w, read_u32>("w"),
      optional<&Overlay::h, read_u32>("h"),
      optional<&Overlay::matte_of, read_matte_ref>("matteOf"),
      optional<&Overlay::zoom, read_number>("zoom"),
      optional<&Overlay::file_start, read_number>("fileStart"),
      optional<&Overlay::bubble, read_face_bubble>("bubble"),
      optional<&Overlay::speed, read_speed>("speed"),
  };
  return read_record<Overlay>(v, "Overlay", fields);
}

}  // namespace edl_fields

// Uses the same reader as a range's `zoom`, so both accept the same input. Since no outer field
// wraps the fault here, its text has no "zoom" step in the path.
std::expected<RangeZoom, std::string> decode_range_zoom(const nlohmann::json& value) {
  return edl_fields::message_of(edl_fields::read_range_zoom(value));
}

std::expected<MotionKind, std::string> decode_motion_kind(const nlohmann::json& value) {
  return edl_fields::message_of(edl_fields::read_motion(value));
}

}  // namespace zorvik::render
